// When output shows: on a terminal each line shows as it is written and all of
// it before each read, so the menu, every animation frame and the speed prompt
// show in time; into a pipe it waits for a read or the end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "expect.hpp"
#include "harness.hpp"
#include "screens.hpp"

namespace {

using namespace std::chrono_literals;

constexpr auto frame_pause = 20ms;
// Seen from here, a pause looks shorter when this side reads the end of a
// frame late, as it may on busy cores, and such runs come in bursts: a few in
// a hundred, more under the sanitizers. A frame held back until the next one
// starts shows so in every run, so one run in ten that shows every pause
// whole tells the two apart.
constexpr int frame_runs = 10;

const harness::Options on_terminal{.output = harness::Output::terminal, .deadline = 5s};

struct ChoiceCase {
    std::string name;
    std::string typed;
    std::optional<screens::Choice> choice;  // none for a choice that is neither 1 nor 2
    std::string speed;
    std::string out;  // the whole run
    int status;

    [[nodiscard]] std::string label() const { return choice ? choice->finding_label : "error"; }
};

const std::vector<ChoiceCase> choices{
    {"FindMph", "1", screens::find_mph, "100", screens::conversion(screens::find_mph, "100", "62.14"), 0},
    {"FindKmph", "2", screens::find_kmph, "60", screens::conversion(screens::find_kmph, "60", "96.5606"), 0},
    {"InvalidChoice", "3", std::nullopt, "", screens::no_choice(), 1},
};

// The choice once the menu has shown, the speed once its prompt has.
std::vector<harness::Send> typed_as_asked(const ChoiceCase& c) {
    std::vector<harness::Send> sends{{screens::menu, c.typed + "\n"}};
    if (c.choice) {
        sends.push_back({c.choice->from.prompt, c.speed + "\n"});
    }
    return sends;
}

// The same lines typed all at once.
std::string typed_at_once(const ChoiceCase& c) {
    std::string text;
    for (const auto& send : typed_as_asked(c)) {
        text += send.text;
    }
    return text;
}

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << testing::PrintToString(typed_at_once(c)); }

// Everything that must have shown before each line is typed.
std::vector<std::string> shown_before_each_line(const ChoiceCase& c) {
    std::vector<std::string> shown{screens::menu};
    if (c.choice) {
        shown.push_back(screens::up_to_speed_prompt(*c.choice));
    }
    return shown;
}

std::string arrived_before(const harness::Result& run, harness::Clock::time_point time) {
    std::string bytes;
    for (const auto& piece : run.pieces) {
        if (piece.at < time) {
            bytes += piece.bytes;
        }
    }
    return bytes;
}

// The index of the piece that holds byte `offset` of the output.
std::size_t piece_holding(const harness::Result& run, std::size_t offset) {
    std::size_t index = 0;
    for (std::size_t end = run.pieces.at(0).bytes.size(); end <= offset; end += run.pieces.at(index).bytes.size()) {
        ++index;
    }
    return index;
}

std::string case_name(const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; }

class OnATerminal : public testing::TestWithParam<ChoiceCase> {
protected:
    // A run whose prompt never shows waits for its input until the deadline.
    harness::Result run_ = harness::run(typed_as_asked(GetParam()), on_terminal);
};

TEST_P(OnATerminal, ShowsAllBeforeEachRead) {
    const auto& c = GetParam();
    ASSERT_FALSE(run_.timed_out);
    const auto shown = shown_before_each_line(c);
    ASSERT_EQ(run_.sent.size(), shown.size());
    for (std::size_t line = 0; line < shown.size(); ++line) {
        EXPECT_EQ(arrived_before(run_, run_.sent[line]), shown[line]) << "before line " << line + 1 << " was typed";
    }
}

// What shows that a frame was not whole on the terminal a pause before the
// next one started, a line each; empty when nothing does.
std::string frames_not_shown_apart(const harness::Result& run, const std::string& label) {
    if (run.out.substr(screens::menu.size(), screens::frames(label).size()) != screens::frames(label)) {
        return "\n  the frames are not there: " + testing::PrintToString(run.out);
    }
    std::string found;
    auto frame_end = screens::menu.size();
    for (int frame = 1; frame < 4; ++frame) {
        frame_end += screens::frame(frame, label).size();
        const auto& last = run.pieces.at(piece_holding(run, frame_end - 1));
        const auto& next = run.pieces.at(piece_holding(run, frame_end));
        const auto apart = std::chrono::duration<double, std::milli>(next.at - last.at);
        if (&last == &next || apart < frame_pause) {
            found += "\n  frame " + std::to_string(frame + 1) + " started " + std::to_string(apart.count()) +
                     " ms after frame " + std::to_string(frame) + " showed whole";
        }
    }
    return found;
}

// The pause after a frame starts only once the whole frame has shown.
TEST_P(OnATerminal, ShowsEachFrameWholeBeforeItsPause) {
    const auto& c = GetParam();
    std::string found = frames_not_shown_apart(run_, c.label());
    for (int again = 1; again < frame_runs && !found.empty(); ++again) {
        found = frames_not_shown_apart(harness::run(typed_as_asked(c), on_terminal), c.label());
    }
    EXPECT_EQ(found, "") << "in each of " << frame_runs << " runs, the last one:";
}

TEST_P(OnATerminal, WritesTheBytesAPipeGets) {
    const auto& c = GetParam();
    const auto piped = harness::run(typed_at_once(c));
    expect_run(piped, c.out, c.status);
    expect_run(run_, piped.out, piped.status);
}

INSTANTIATE_TEST_SUITE_P(EachChoice, OnATerminal, testing::ValuesIn(choices), case_name);

class IntoAPipe : public testing::TestWithParam<ChoiceCase> {};

// The frames wait in the buffer through all three pauses and leave it at the
// next read or at the end of the run, all in one write.
TEST_P(IntoAPipe, FramesWaitForTheNextReadOrTheEnd) {
    const auto& c = GetParam();
    const auto run = harness::run(typed_as_asked(c), {.deadline = 5s});
    ASSERT_FALSE(run.timed_out);
    ASSERT_FALSE(run.sent.empty());
    const auto first = std::ranges::find_if(run.pieces, [&](const auto& piece) { return piece.at > run.sent[0]; });
    ASSERT_NE(first, run.pieces.end());
    EXPECT_GE(first->at - run.sent[0], 3 * frame_pause);
    EXPECT_TRUE(first->bytes.starts_with(screens::frames(c.label()))) << testing::PrintToString(first->bytes);
}

INSTANTIATE_TEST_SUITE_P(EachChoice, IntoAPipe, testing::ValuesIn(choices), case_name);

}  // namespace
