/*
 * Starts the program at VARTEL_BINARY with posix_spawn and gathers what it writes. Its standard
 * input and output go to pipes, to one raw pseudo-terminal, to an unlinked temporary file or to
 * /dev/full, and its standard error always goes to a pipe. After the spawn the parent closes its
 * copies of the child's ends and makes its own ends non-blocking. One poll loop then drains both
 * outputs, writes each Send once its awaited text has appeared, and kills the child at the
 * deadline. The loop stops only when both outputs report their end; then the child is reaped and
 * file output is read back from offset zero.
 */
#include "harness.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

extern char** environ;

namespace harness {
namespace {

// Reads errno at the throw, so it must be called right after the failing call, before anything
// else can change errno.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// A file descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    // A negative value, the error return of the calls wrapped here, throws at once, so an Fd built
    // from an int never holds a failed descriptor.
    explicit Fd(int fd) : fd_(fd) {
        if (fd_ < 0) {
            fail("open");
        }
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // Swapping hands the old descriptor to other, whose destructor then closes it.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool open() const { return fd_ >= 0; }
    // Resetting to -1 makes a second close, or the destructor, do nothing.
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

Pipe make_pipe() {
    std::array<int, 2> fds{};
    // O_CLOEXEC keeps every descriptor out of the spawned program except the copies the file
    // actions dup2 onto 0 to 2, since dup2 clears the flag on the copy.
    if (pipe2(fds.data(), O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    return {Fd(fds[0]), Fd(fds[1])};
}

struct Terminal {
    Fd master;
    Fd slave;
};

Terminal make_terminal() {
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal; a failed
    // open throws in the Fd constructor.
    Fd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) {
        fail("unlockpt");
    }
    std::array<char, 128> name{};
    if (ptsname_r(master.get(), name.data(), name.size()) != 0) {
        fail("ptsname_r");
    }
    // Opening the slave in the parent gives the child a ready descriptor and lets its settings be
    // made before the program starts.
    Fd slave(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios raw{};
    if (tcgetattr(slave.get(), &raw) != 0) {
        fail("tcgetattr");
    }
    // Raw mode turns off echo, line editing and newline translation, so bytes pass through the
    // master unchanged in both directions.
    cfmakeraw(&raw);
    if (tcsetattr(slave.get(), TCSANOW, &raw) != 0) {
        fail("tcsetattr");
    }
    return {std::move(master), std::move(slave)};
}

// An unnamed file: made under a unique name, which is removed at once.
Fd make_temporary_file() {
    std::string path = testing::TempDir() + "vartel-output-XXXXXX";
    // mkostemp fills in the X's inside path, which is why the buffer must be writable; once
    // unlinked, the file lives on only through this descriptor.
    Fd file(mkostemp(path.data(), O_CLOEXEC));
    if (unlink(path.c_str()) != 0) {
        fail("unlink");
    }
    return file;
}

std::string read_all(int fd) {
    std::string bytes;
    std::array<char, 4096> buffer{};
    ssize_t count = 0;
    // The explicit offset reads from the start whatever the shared file offset is; the child's
    // writes through its dup2 copy left that offset at the end.
    while ((count = pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(bytes.size()))) > 0) {
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return bytes;
}

void set_nonblocking(int fd) {
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        fail("fcntl");
    }
}

// Reads what is there; false at the end of the output. A terminal whose
// other side has closed reports EIO, which ends its output too.
bool drain(int fd, std::string& into, std::vector<Piece>* pieces) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count > 0) {
            into.append(buffer.data(), static_cast<std::size_t>(count));
            if (pieces != nullptr) {
                pieces->push_back({Clock::now(), std::string(buffer.data(), static_cast<std::size_t>(count))});
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // True only while the descriptor is merely empty for now; a count of 0, EIO or any other
        // error reports the end.
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// The spawned program runs with every signal at its default and none blocked,
// whatever this test process does with them.
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        // POSIX_SPAWN_SETSID also starts the program in a new session of its own.
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_{};
};

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    void dup2(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }
    [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

// Points into each string's own buffer, so the result is valid only while strings lives unchanged;
// the closing nullptr ends the array as exec requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (auto& string : strings) {
        result.push_back(string.data());
    }
    result.push_back(nullptr);
    return result;
}

void ignore_broken_pipes() {
    // Input the program never reads meets a closed pipe; that is no error here.
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

}  // namespace

Result run(const std::vector<Send>& input, const Options& options) {
    ignore_broken_pipes();
    const bool terminal = options.output == Output::terminal;

    // Default Fds hold -1, so whichever of these stays unused costs nothing and closing it does
    // nothing.
    Pipe in;
    Pipe out;
    Pipe err = make_pipe();
    Terminal tty;
    Fd file;
    FileActions actions;
    if (terminal) {
        // The terminal serves as both standard input and standard output; standard error still
        // goes to its pipe.
        tty = make_terminal();
        actions.dup2(tty.slave.get(), STDIN_FILENO);
        actions.dup2(tty.slave.get(), STDOUT_FILENO);
    } else {
        in = make_pipe();
        actions.dup2(in.read.get(), STDIN_FILENO);
        if (options.output == Output::pipe) {
            out = make_pipe();
            actions.dup2(out.write.get(), STDOUT_FILENO);
        } else {
            file =
                options.output == Output::file ? make_temporary_file() : Fd(::open("/dev/full", O_WRONLY | O_CLOEXEC));
            actions.dup2(file.get(), STDOUT_FILENO);
        }
    }
    actions.dup2(err.write.get(), STDERR_FILENO);

    std::vector<std::string> argv_strings{VARTEL_BINARY};
    argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
    auto argv = pointers(argv_strings);
    // When env is unset, environ is passed instead and this empty list goes unused.
    std::vector<std::string> env_strings = options.env.value_or(std::vector<std::string>{});
    auto envp = pointers(env_strings);

    Result result;
    const SpawnAttributes attributes;
    pid_t pid = 0;
    result.started = Clock::now();
    const int spawned = posix_spawn(
        &pid, VARTEL_BINARY, actions.get(), attributes.get(), argv.data(), options.env ? envp.data() : environ);
    if (spawned != 0) {
        // posix_spawn returns its error instead of setting errno, so it is copied there for fail.
        errno = spawned;
        fail("posix_spawn");
    }
    // The child now has its own copies; closing the parent's is what lets the reads below see the
    // end once the child's copies close.
    tty.slave.close();
    in.read.close();
    out.write.close();
    err.write.close();

    // For file and full output, out is never made, so from_program stays closed and only standard
    // error is watched.
    const Fd& to_program = terminal ? tty.master : in.write;
    const Fd& from_program = terminal ? tty.master : out.read;
    if (from_program.open()) {
        set_nonblocking(from_program.get());
    }
    set_nonblocking(err.read.get());
    set_nonblocking(to_program.get());

    bool out_open = from_program.open();
    bool err_open = true;
    bool input_open = true;
    std::size_t next_send = 0;
    std::size_t written = 0;  // of the text of input[next_send]
    // No byte of input[next_send] was there to read before this.
    Clock::time_point sending_since{};
    std::size_t searched_from = 0;  // where the next wait for `after` looks
    bool awaited = false;           // whether input[next_send] has seen its `after`
    const auto deadline = result.started + options.deadline;

    while (out_open || err_open) {
        // For example, with out "A:B:" and after "B:", found is 2 and searched_from becomes 4, so
        // the next Send's wait sees only text from index 4 on; an empty after matches at
        // searched_from at once.
        if (!awaited && next_send < input.size()) {
            const auto& after = input[next_send].after;
            const auto found = result.out.find(after, searched_from);
            if (found != std::string::npos) {
                awaited = true;
                searched_from = found + after.size();
            }
        }
        if (next_send == input.size() || !input_open) {
            in.write.close();  // the end of input on a pipe; a terminal has no such end
            input_open = false;
        }

        std::array<pollfd, 3> fds{};
        nfds_t count = 0;
        if (out_open) {
            fds[count++] = {from_program.get(), POLLIN, 0};
        }
        if (err_open) {
            fds[count++] = {err.read.get(), POLLIN, 0};
        }
        // A descriptor that can take bytes is nearly always ready, so it joins the poll only when
        // a Send is due.
        const bool sending = awaited && input_open && next_send < input.size();
        if (sending) {
            fds[count++] = {to_program.get(), POLLOUT, 0};
        }
        // duration_cast rounds toward zero, so 1.7 ms left becomes 1; the added 1 below makes poll
        // wake at or after the deadline rather than just before it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // timed_out makes the kill happen once; later passes skip it.
        if (left.count() <= 0 && !result.timed_out) {
            result.timed_out = true;
            kill(pid, SIGKILL);
        }
        // After the kill, the outputs end soon; wait for that without a limit.
        const int timeout = result.timed_out ? -1 : static_cast<int>(left.count()) + 1;
        if (poll(fds.data(), count, timeout) < 0 && errno != EINTR) {
            fail("poll");
        }
        // Both outputs are drained after every poll whether it flagged them or not; an empty
        // non-blocking read just returns EAGAIN.
        if (out_open) {
            out_open = drain(from_program.get(), result.out, &result.pieces);
        }
        if (err_open) {
            err_open = drain(err.read.get(), result.err, nullptr);
        }
        if (sending) {
            const auto& text = input[next_send].text;
            // Taken once per Send, just before its first byte goes out.
            if (written == 0) {
                sending_since = Clock::now();
            }
            const ssize_t sent = ::write(to_program.get(), text.data() + written, text.size() - written);
            if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                // The program has stopped reading: what it did not take stays unsent.
                input_open = false;
            }
            // A failed or interrupted write adds nothing; a partial one leaves the rest for later
            // passes.
            written += sent > 0 ? static_cast<std::size_t>(sent) : 0;
            if (written == text.size()) {
                result.sent.push_back(sending_since);
                ++next_send;
                written = 0;
                awaited = false;
            }
        }
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    result.ended = Clock::now();
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    if (options.output == Output::file) {
        result.out = read_all(file.get());
    }
    return result;
}

// The single Send has an empty after, so all of input goes out at once and the pipe closes after
// it.
Result run(const std::string& input, const Options& options) { return run(std::vector<Send>{{"", input}}, options); }

}  // namespace harness
