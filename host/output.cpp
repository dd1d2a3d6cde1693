/*
 * Buffers output in a block and writes it to standard output or to a file that appears under its
 * final name only when complete. A caller opens the Output one way or the other, calls Write as
 * often as needed and ends with Commit; without a Commit, the destructor discards the temporary
 * file. The first error is kept in the Output and makes later writes fail. Two sets of helpers
 * with the same names hide the platform differences, and one global path lets an interrupt remove
 * the temporary file, so only one file output at a time is covered.
 */
#include "host/output.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <random>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX  // std::numeric_limits<T>::max, not the macro
#endif
#include <windows.h>
#else
#include <unistd.h>

#include <csignal>
#endif

#include "host/platform.h"

namespace host {
namespace {

#if defined(_WIN32)
int WriteSome(int fd, const char* data, std::size_t size) {
    // _write returns an int, so a block is capped at 1 GiB to keep the count positive; WriteAll
    // sends the rest.
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    return _write(fd, data, chunk);
}
int CloseFd(int fd) {
    return _close(fd);
}
int SyncFd(int fd) {
    return _commit(fd);
}
// Paths are UTF-8 inside varns-roll and UTF-16 towards the system, so any name works.
int OpenNew(const std::string& path) {
    return _wopen(Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
}
bool Replace(const std::string& from, const std::string& to) {
    if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    // Callers read errno, which MoveFileExW does not set.
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}
void RemoveFile(const std::string& path) {
    DeleteFileW(Widen(path).c_str());
}
int ProcessId() {
    return _getpid();
}
#else
long WriteSome(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}
int CloseFd(int fd) {
    return ::close(fd);
}
int SyncFd(int fd) {
    return ::fsync(fd);
}
int OpenNew(const std::string& path) {
    // O_EXCL makes an existing name fail with EEXIST, on which the retry in OpenFileOutput
    // depends.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}
bool Replace(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}
void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
}
int ProcessId() {
    return static_cast<int>(::getpid());
}
#endif

// An interrupted run (Ctrl-C, a terminal that closes, a kill) must not leave its temporary file
// behind: the handler removes the one file being written and lets the signal end the process.
// The path lives in a fixed buffer, since a handler may touch nothing that allocates.
#if defined(_WIN32)
wchar_t g_interrupt_path[32768];
volatile LONG g_interrupt_armed = 0;

BOOL WINAPI OnConsoleInterrupt(DWORD) {
    // The handler runs on a thread of its own, so the flag is taken atomically.
    if (InterlockedExchange(&g_interrupt_armed, 0) != 0) DeleteFileW(g_interrupt_path);
    return FALSE;  // the default handler ends the process
}

void RemoveOnInterrupt(const std::string& path) {
    const std::wstring wide = Widen(path);
    // A path too long for the buffer is not armed, and an interrupt then leaves that file.
    if (wide.size() >= std::size(g_interrupt_path)) return;
    std::wmemcpy(g_interrupt_path, wide.c_str(), wide.size() + 1);
    static const bool installed = SetConsoleCtrlHandler(OnConsoleInterrupt, TRUE) != 0;
    (void)installed;
    InterlockedExchange(&g_interrupt_armed, 1);
}

void ForgetOnInterrupt() {
    InterlockedExchange(&g_interrupt_armed, 0);
}
#else
char g_interrupt_path[4096];
volatile std::sig_atomic_t g_interrupt_armed = 0;
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Restoring the default action and raising the signal again lets the parent process see that a
// signal ended the run.
void OnInterrupt(int signal) {
    if (g_interrupt_armed != 0) ::unlink(g_interrupt_path);
    g_interrupt_armed = 0;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void RemoveOnInterrupt(const std::string& path) {
    if (path.size() >= sizeof g_interrupt_path) return;
    std::memcpy(g_interrupt_path, path.c_str(), path.size() + 1);
    // Set only after the path is complete, so the handler cannot read a half-copied name.
    g_interrupt_armed = 1;
    for (int signal : kInterrupts) {
        struct sigaction action {};
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;  // a signal the caller ignores stays so
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

void ForgetOnInterrupt() {
    g_interrupt_armed = 0;
}
#endif

// Keeps the first error, since later ones usually follow from it. Returns false so that callers
// can return its result directly.
bool Fail(Output& out, const std::string& what, int error) {
    if (!out.failed) {
        out.failed = true;
        out.error = what + ": " + std::strerror(error);
    }
    return false;
}

bool WriteAll(Output& out, const char* data, std::size_t size) {
    while (size > 0) {
        const auto n = WriteSome(out.fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as an I/O error; otherwise the loop could spin forever.
        if (n <= 0) return Fail(out, "cannot write to " + OutputName(out), n < 0 ? errno : EIO);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Output::~Output() {
    Discard(*this);
}

std::string OutputName(const Output& out) {
    return out.path.empty() ? std::string("standard output") : out.path;
}

// Sets no temporary name, which is how Commit and Discard know not to close or rename anything.
void OpenStandardOutput(Output& out) {
    out.fd = 1;
    out.path.clear();
#if defined(_WIN32)
    _setmode(1, _O_BINARY);
#endif
}

bool OpenFileOutput(const std::string& path, Output& out) {
    out.path = path;
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The temporary file sits beside the target, so the rename stays within one file system.
        // Process 4242 might write out.csv.tmp-4242-17.
        const std::string temp = path + ".tmp-" + std::to_string(ProcessId()) + "-" +
                                 std::to_string(device() % 1000000u);
        const int fd = OpenNew(temp);
        if (fd >= 0) {
            out.fd = fd;
            out.temp = temp;
            RemoveOnInterrupt(temp);
            return true;
        }
        if (errno != EEXIST) return Fail(out, "cannot create " + path, errno);
    }
    return Fail(out, "cannot create " + path, EEXIST);
}

// True means accepted, not written: an error may surface only at a later Write or at Commit.
bool Write(Output& out, std::string_view text) {
    if (out.failed) return false;
    out.block.append(text);
    if (out.block.size() >= kOutputBlock) return Flush(out);
    return true;
}

bool Flush(Output& out) {
    if (out.failed) return false;
    const bool written = WriteAll(out, out.block.data(), out.block.size());
    // Cleared after a failure too; the block is not retried.
    out.block.clear();
    return written;
}

bool Commit(Output& out) {
    if (!Flush(out)) {
        Discard(out);
        return false;
    }
    if (out.temp.empty()) return true;
    const int fd = out.fd;
    // Commit now owns the descriptor, so a Discard on the error paths below cannot close it twice.
    out.fd = -1;
    // On disk before the rename makes it visible: a crash then leaves the old file or the new.
    if (SyncFd(fd) != 0) {
        Fail(out, "cannot write to " + out.path, errno);
        CloseFd(fd);
        Discard(out);
        return false;
    }
    if (CloseFd(fd) != 0) {
        Fail(out, "cannot write to " + out.path, errno);
        Discard(out);
        return false;
    }
    if (!Replace(out.temp, out.path)) {
        Fail(out, "cannot write " + out.path, errno);
        Discard(out);
        return false;
    }
    // Disarmed only after the rename, so an interrupt before it still removes the temporary file.
    ForgetOnInterrupt();
    out.temp.clear();
    return true;
}

void Discard(Output& out) {
    out.block.clear();
    if (out.temp.empty()) return;
    // Closed before removal, because Windows does not delete a file that is open this way.
    if (out.fd >= 0) CloseFd(out.fd);
    out.fd = -1;
    RemoveFile(out.temp);
    ForgetOnInterrupt();
    out.temp.clear();
}

}  // namespace host
