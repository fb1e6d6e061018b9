// Output that does not depend on the choice or the speed: the animation frames,
// where the output goes, the environment, write failures and the pace.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "expect.hpp"
#include "harness.hpp"
#include "screens.hpp"

namespace {

using namespace std::chrono_literals;

struct FrameCase {
    std::string name;
    std::string input;
    std::string after_frames;  // the text that follows frame 4
    std::vector<std::size_t> sizes;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class Frames : public testing::TestWithParam<FrameCase> {};

// Splits the frames at their clear sequences, so their sizes are counted
// from the program's own output, not from the expected text.
TEST_P(Frames, HaveTheirSizes) {
    const auto& c = GetParam();
    const auto run = harness::run(c.input);
    ASSERT_EQ(run.out.substr(0, screens::menu.size()), screens::menu);
    const auto end = run.out.find(c.after_frames, screens::menu.size());
    ASSERT_NE(end, std::string::npos);
    std::vector<std::size_t> sizes;
    for (auto start = screens::menu.size(); start < end;) {
        const auto next = std::min(run.out.find(screens::clear, start + 1), end);
        sizes.push_back(next - start);
        start = next;
    }
    EXPECT_EQ(sizes, c.sizes);
}

INSTANTIATE_TEST_SUITE_P(
    EachLabel, Frames,
    testing::Values(
        FrameCase{"FindMph", "1\n100\n", "Enter KMPH:\t", {130, 117, 105, 91}},
        FrameCase{"FindKmph", "2\n60\n", "Enter MPH:\t", {131, 118, 106, 92}},
        FrameCase{"Error", "7\n", screens::invalid_funct, {132, 119, 107, 93}}),
    [](const auto& info) { return info.param.name; });

const std::vector<std::string> inputs{"1\n100\n", "2\n60\n", "3\n", "1\nabc\n", ""};

TEST(Output, IntoAFileEqualsIntoAPipe) {
    for (const auto& input : inputs) {
        const auto piped = harness::run(input);
        expect_run(harness::run(input, {.output = harness::Output::file}), piped.out, piped.status);
    }
}

// A locale with a decimal comma and digit grouping, built for the test in a
// directory of its own that goes with it: a program that took its locale from
// the environment would show it.
class CommaLocale {
public:
    CommaLocale() {
        dir_ = testing::TempDir() + "vartel-locale-XXXXXX";
        if (mkdtemp(dir_.data()) == nullptr) {
            error_ = "could not make a directory for the locale: " + std::string(std::strerror(errno));
            dir_.clear();
            return;
        }
        const auto command = "localedef -i de_DE -f UTF-8 " + dir_ + "/de_DE.UTF-8 2>&1";
        FILE* localedef = popen(command.c_str(), "r");
        if (localedef == nullptr) {
            error_ = "could not run localedef: " + std::string(std::strerror(errno));
            return;
        }
        std::string said;
        std::array<char, 512> buffer{};
        while (const auto count = std::fread(buffer.data(), 1, buffer.size(), localedef)) {
            said.append(buffer.data(), count);
        }
        if (pclose(localedef) != 0) {
            error_ = "could not build a de_DE locale; localedef said:\n" + said +
                     "It reads the locale sources in /usr/share/i18n, which Debian's package locales provides "
                     "(apt-get install locales).";
        }
    }
    ~CommaLocale() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // The directory for LOCPATH, or empty when the locale could not be built.
    [[nodiscard]] std::string path() const { return error_.empty() ? dir_ : std::string(); }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    std::string dir_;
    std::string error_;
};

TEST(Output, ArgumentsAndEnvironmentChangeNoByte) {
    const CommaLocale locale;
    const auto locales = locale.path();
    ASSERT_FALSE(locales.empty()) << locale.error();
    const std::vector<harness::Options> variants{
        {.args = {"--help"}},
        {.args = {"2", "60", "-v"}},
        {.env = std::vector<std::string>{}},
        {.env = std::vector<std::string>{"TERM=dumb", "LOCPATH=" + locales, "LC_ALL=de_DE.UTF-8"}},
        {.env =
             std::vector<std::string>{"TERM=xterm-256color", "LOCPATH=" + locales, "LANG=de_DE.UTF-8", "COLUMNS=20"}},
    };
    for (const auto& input : {"2\n1234.5\n", "1\n1e6\n", "3\n"}) {
        const auto plain = harness::run(input);
        for (const auto& options : variants) {
            expect_run(harness::run(input, options), plain.out, plain.status);
        }
    }
}

TEST(Output, ThatCannotBeWrittenFailsTheRun) {
    for (const auto& input : inputs) {
        const auto run = harness::run(input, {.output = harness::Output::full});
        expect_run(run, "", 1);
    }
}

// A lower bound only: the three pauses between frames are never cut short.
TEST(Output, RunTakesAtLeastTheThreeFramePauses) {
    for (const auto& input : {"1\n100\n", "3\n"}) {
        const auto run = harness::run(input);
        EXPECT_GE(run.ended - run.started, 60ms);
    }
}

}  // namespace
