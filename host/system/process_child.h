// Child processes for `varns-roll serve`: run one program with an argument list, collect its
// standard output and error up to a bound, end it at a deadline, and end every child still
// running when the server stops. POSIX: posix_spawn, pipes read with poll. Windows:
// CreateProcessW with a command line quoted for CommandLineToArgvW, every child in one job
// object that ends its processes when the server closes it.
//
// A Children object is shared by the server's worker threads: Run blocks its calling thread for
// one child, any number of threads may call it at once, and Stop may be called from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host::process {

struct Limits {
    std::chrono::steady_clock::time_point deadline;  // the child is ended when it is reached
    std::size_t max_output = 0;                      // bytes of standard output kept
    std::size_t max_error = 0;                       // bytes of standard error kept
};

enum class End {
    exited,     // the child ended by itself: `status` is its exit status
    timed_out,  // the deadline came first; the child was ended
    too_large,  // its standard output passed max_output; the child was ended
    stopped,    // Stop was called; the child was ended (or never started)
    failed,     // it could not be started: `error` says why
};

struct Result {
    End end = End::failed;
    int status = -1;     // exit status for End::exited (a signal's number + 128 on POSIX)
    std::string output;  // standard output, whole for End::exited
    std::string error;   // standard error (at most max_error bytes), or why it failed to start
};

class Children {
public:
    Children();
    ~Children();  // ends every child still running (as Stop)
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;

    // Runs `arguments` (the program's path first, UTF-8), standard input empty, and waits
    // for it within `limits`. Inherits nothing from the server but its environment.
    Result Run(const std::vector<std::string>& arguments, const Limits& limits);

    // Ends every running child and makes later Run calls return End::stopped at once.
    void Stop();

    // How many children are running now.
    std::size_t Running() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// A private copy of a file's contents, so that every child reads the same bytes however the
// file on disk changes: a new folder in the temporary folder that only this user may enter,
// holding one read-only file called `name`. Both go when the object does. Main thread.
class PrivateCopy {
public:
    PrivateCopy() = default;
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    // False with `error` set when the folder or the file cannot be made.
    bool Make(std::string_view contents, const std::string& name, std::string& error);
    const std::string& path() const { return path_; }  // UTF-8

private:
    std::string folder_, path_;
};

// `argument` quoted so that CommandLineToArgvW (and the C runtime's own parser) read it back
// as the one argument it is: in quotes when it is empty or holds a space, tab or quote, with
// backslashes doubled only where a quote follows them. Pure; any thread, any system.
std::string QuoteWindowsArgument(std::string_view argument);

// The arguments joined into one Windows command line, each quoted as above.
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

}  // namespace host::process
