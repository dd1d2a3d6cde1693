// Child processes for `varns-roll serve`: a child kept for many requests (serve's workers), which
// the server talks to through one channel that is the child's standard input and output; its
// standard error is the server's. POSIX: posix_spawn with a socket pair, and a pidfd for each
// child so that ending it never names a reused process id. Windows: CreateProcessW with a
// command line quoted for CommandLineToArgvW and a named pipe of one instance, every child in
// one job object that ends them when the server ends, however it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host::process {

// The server's end of a child's channel: a descriptor (Linux) or a HANDLE (Windows).
using Channel = std::intptr_t;

// One child, whose standard input and output are one channel to the server, which reads and
// writes it asynchronously (host/system/child_stream.h). Its owner (one thread at a time) starts
// and reaps it; Kill may be called from any thread at any time. The destructor ends the child
// and waits for it.
class Process {
public:
    Process();
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `arguments` (the program's path first, UTF-8) with nothing of the server's but its
    // environment and standard error. With a `cpu` (a number of UsableCpuNumbers), the child
    // and every thread it makes run on that CPU alone (Linux: it starts with that affinity;
    // elsewhere `cpu` is not used). False with `error` set when it cannot start.
    bool Start(const std::vector<std::string>& arguments, std::string& error, int cpu = -1);

    // True from a successful Start until Reap.
    bool Started() const;

    // The server's end of the channel (Linux: a Unix stream socket; Windows: a named pipe open
    // for overlapped I/O), which the caller owns from then on: once after each Start. Closing it
    // is the child's end of input.
    Channel TakeChannel();

    // Windows: a new handle of the child's process, which the caller owns, for a wait on its end.
    // Elsewhere -1 (a child's channel ends whenever it does).
    Channel TakeExitHandle();

    // Ends the child at once; its channel then ends. Any thread.
    void Kill();

    // Waits for the child to end and releases it (Kill first, or close its channel, to be sure
    // that it ends). Returns its exit status (128 + the signal's number on POSIX), -1 without a
    // child.
    int Reap();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Called at the start of a child: it is ended when the process that started it ends, even by
// a signal that the parent cannot catch (Linux: the parent-death signal; Windows: the job
// object does it), and it leaves the terminal's interrupt, quit and hang-up (Windows: Ctrl-C)
// to its parent, which ends it in its own time. Main thread.
void EndWithParent();

// Raises the process's soft limit of open files to its hard limit, so that the server can hold
// as many connections as it is allowed; returns the soft limit now (0 where the system sets no
// such limit: Windows). Main thread, before other threads start.
std::size_t RaiseOpenFileLimit();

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
