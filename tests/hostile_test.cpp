// Input no one types on purpose, made from a fixed seed so that every run of
// the tests sees the same: random bytes, near-numbers, huge numbers, long
// padding and valid input cut short. Whatever comes in, the program must end
// by itself, show the menu first and end on one of its endings with the exit
// status that goes with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harness.hpp"
#include "screens.hpp"

namespace {

constexpr std::uint32_t seed = 20240611;

// Runs mostly sleep between animation frames, so more of them than there are
// cores can go at once.
constexpr std::size_t workers = 16;

// A longer input is shown by its index and length, and how it begins and ends.
constexpr std::size_t longest_shown = 512;
constexpr std::size_t shown_end = 48;

constexpr std::size_t megabyte = std::size_t{1} << 20;

// The standard fixes what mt19937 yields but not what its distributions make
// of it: a plain remainder keeps an index naming the same input with any
// standard library.
class Source {
public:
    std::size_t below(std::size_t bound) { return engine_() % bound; }
    char byte() { return static_cast<char>(engine_() & 0xFFU); }
    char pick(std::string_view from) { return from[below(from.size())]; }
    std::string_view pick(const std::vector<std::string_view>& from) { return from[below(from.size())]; }
    std::string text(std::string_view from, std::size_t length) {
        std::string made(length, '\0');
        for (auto& c : made) {
            c = pick(from);
        }
        return made;
    }

private:
    std::mt19937 engine_{seed};
};

// What comes before the rest of an input: nothing, so that the choice read
// meets it, or a valid choice, so that the speed read does.
const std::vector<std::string_view> choices{"", "1\n", "2 ", "2\r\n"};

constexpr std::string_view digits = "0123456789";
constexpr std::string_view blanks = " \t\n\v\f\r";

// Quoted and escaped so that it can be pasted into a string literal.
std::string escaped(std::string_view bytes) { return testing::PrintToString(std::string(bytes)); }

std::string_view last(std::string_view bytes, std::size_t count) {
    return bytes.substr(bytes.size() - std::min(bytes.size(), count));
}

std::string described(std::size_t index, std::string_view input) {
    std::string text = "input " + std::to_string(index) + " (" + std::to_string(input.size()) + " bytes)";
    if (input.size() <= longest_shown) {
        return text + ": " + escaped(input);
    }
    return text + " beginning " + escaped(input.substr(0, shown_end)) + " and ending " +
           escaped(last(input, shown_end));
}

// What is wrong with a run, a line each; empty when nothing is.
std::string faults(const harness::Result& run) {
    std::string found;
    const auto fault = [&found](const std::string& what) { found += "\n  " + what; };
    const bool exited = !run.timed_out && run.signal == 0;
    if (run.timed_out) {
        fault("did not end by itself and was killed");
    } else if (run.signal != 0) {
        fault("ended by signal " + std::to_string(run.signal));
    } else if (run.status != 0 && run.status != 1) {
        fault("ended with exit status " + std::to_string(run.status));
    }
    if (!run.err.empty()) {
        fault("wrote to standard error: " + escaped(last(run.err, longest_shown)));
    }
    if (!run.out.starts_with(screens::menu)) {
        fault("output does not start with the menu screen: " + escaped(run.out.substr(0, screens::menu.size())));
    }
    const bool converted = run.out.ends_with(screens::rule + "\n");
    const bool refused = run.out.ends_with(screens::invalid_funct) || run.out.ends_with(screens::invalid_speed);
    const auto ending = escaped(last(run.out, shown_end));
    if (!converted && !refused) {
        fault("output ends neither with the closing rule line nor with an invalid message: ..." + ending);
    } else if (exited && run.status != (refused ? 1 : 0)) {
        fault("ended with exit status " + std::to_string(run.status) + " after output ending ..." + ending);
    }
    return found;
}

// Fails once for each input whose run shows a fault, naming the input.
void expect_every_run_sound(const std::vector<std::string>& inputs) {
    std::vector<std::string> found(inputs.size());
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::jthread> pool;
        for (std::size_t worker = 0; worker < workers; ++worker) {
            pool.emplace_back([&inputs, &found, &next] {
                for (auto index = next++; index < inputs.size(); index = next++) {
                    try {
                        found[index] = faults(harness::run(inputs[index]));
                    } catch (const std::exception& error) {
                        found[index] = std::string("\n  could not be run: ") + error.what();
                    }
                }
            });
        }
    }
    for (std::size_t index = 0; index < inputs.size(); ++index) {
        if (!found[index].empty()) {
            ADD_FAILURE() << described(index, inputs[index]) << found[index];
        }
    }
}

TEST(HostileInput, RandomBytes) {
    Source source;
    std::vector<std::string> inputs(120);
    for (auto& input : inputs) {
        input = source.pick(choices);
        for (auto length = source.below(81); length > 0; --length) {
            input += source.byte();
        }
    }
    expect_every_run_sound(inputs);
}

// Mostly what a number is made of, digits above all, now and then any byte.
TEST(HostileInput, NearNumbers) {
    constexpr std::string_view number_like = "01234567890123456789+-.eE \t\n\r";
    Source source;
    std::vector<std::string> inputs(180);
    for (auto& input : inputs) {
        input = source.pick(choices);
        for (auto length = source.below(41); length > 0; --length) {
            input += source.below(16) == 0 ? source.byte() : source.pick(number_like);
        }
    }
    expect_every_run_sound(inputs);
}

TEST(HostileInput, HugeNumbersAndLongPadding) {
    Source source;
    const std::string zeros(megabyte, '0');
    std::string crlf_lines;
    for (int line = 0; line < 4000; ++line) {
        crlf_lines += "\r\n";
    }
    const std::vector<std::string> inputs{
        source.text(digits, megabyte),
        zeros + "1\n100\n",
        "1\n" + source.text(digits, megabyte) + "\n",
        "2\n-" + zeros + "60\n",
        "1\n0." + source.text(digits, megabyte) + "\n",
        "2\n" + source.text(digits, megabyte) + "e-1048570\n",
        std::string(5000, '\n') + "1\n" + std::string(5000, '\n') + "100\n",
        crlf_lines + "2\r\n" + crlf_lines + "60.5\r\n",
        source.text(blanks, 20000) + "1" + source.text(blanks, 20000) + "-1e-3" + source.text(blanks, 100),
    };
    expect_every_run_sound(inputs);
}

TEST(HostileInput, ValidInputCutAtEveryLength) {
    std::vector<std::string> inputs;
    for (const std::string_view whole : {"1\n100\n", "2 60.5\n", "1\n-1e-3\n", "2\r\n60\r\n", "+1\r\n\r\n 1E3\r\n"}) {
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            inputs.emplace_back(whole.substr(0, length));
        }
    }
    expect_every_run_sound(inputs);
}

}  // namespace
