// Runs the built vartel binary with given input and collects what it wrote.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace harness {

using Clock = std::chrono::steady_clock;

// Where the program's standard output goes. On a terminal, standard input
// is the same terminal, set raw so that bytes pass both ways unchanged.
enum class Output { pipe, file, terminal, full };

// Input sent once the output holds `after` (at once when `after` is empty);
// each wait looks only at output that came after the previous one matched.
struct Send {
    std::string after;
    std::string text;
};

// Output bytes as one read returned them, and when.
struct Piece {
    Clock::time_point at;
    std::string bytes;
};

struct Options {
    Output output = Output::pipe;
    std::vector<std::string> args{};
    // The program's whole environment; the test's own when unset.
    std::optional<std::vector<std::string>> env{};
    // A run still going then is killed and reported as timed out.
    std::chrono::milliseconds deadline{10000};
};

struct Result {
    std::string out;            // every byte of standard output
    std::string err;            // every byte of standard error
    std::vector<Piece> pieces;  // standard output as it arrived (pipe and terminal only)
    // When each Send started to go out, in order: the program cannot have read
    // any of it sooner, so a time measured from here is never too long.
    std::vector<Clock::time_point> sent;
    Clock::time_point started;
    Clock::time_point ended;
    int status = -1;  // exit status, or -1 when the process did not exit
    int signal = 0;   // the signal that ended the process, if one did
    bool timed_out = false;
};

// Sends each piece of input in turn; on a pipe, the input then ends.
Result run(const std::vector<Send>& input, const Options& options = {});

// Sends all of `input` at once, then ends it (on a pipe).
Result run(const std::string& input, const Options& options = {});

}  // namespace harness
