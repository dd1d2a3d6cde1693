// Everything varns-roll asks of the operating system beyond the C++ library, behind one
// interface: arguments and paths in UTF-8, the console, the terminal, the environment, loading a
// library, the file operations of the output sink and removing its temporary file when a signal
// (Windows: a console event) ends the process. posix.cpp and windows.cpp implement it; the build
// compiles the one for its platform, so no other part of the host has an #if for it (kWindows
// below gives the little platform data that other parts need, such as a file name).
//
// On Windows the program works in UTF-8 throughout: arguments come from the wide command line,
// and paths go back to the system as UTF-16, so a path outside the ANSI code page reaches the
// file system intact. Elsewhere arguments and paths are bytes, passed on as they are. Call these
// from the main thread unless a function says otherwise; nothing here keeps state between calls
// except the console code page and the one file registered with RemoveOnSignal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

#if defined(_WIN32)
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The file name of the plug-in on this platform.
constexpr const char* kPluginFile = kWindows ? "varnsgen.dll" : "libvarnsgen.so";

// ---- Arguments, console, terminal, environment

// The program's arguments in UTF-8. Windows: from GetCommandLineW, whatever `argv` holds;
// elsewhere a copy of `argv`.
struct Arguments {
    std::vector<std::string> text;

    int count() const { return static_cast<int>(text.size()); }
};
Arguments Utf8Arguments(int argc, char** argv);

// Windows: sets the console's output code page to UTF-8 for the rest of the run and puts the
// previous one back at exit. Elsewhere nothing.
void UseUtf8Console();

// True if the descriptor (0, 1 or 2) is a terminal.
bool IsTerminal(int fd);

// True when standard output and standard error are the same terminal.
bool SameTerminal();

// Sets a variable of the process environment, where the plug-in and Common read it (Windows:
// through GetEnvironmentVariableA); however often it is set again, the process keeps one copy of
// a short value (POSIX: no new allocation per value). No other thread may read or set the
// environment meanwhile.
void SetEnvironment(const char* name, const std::string& value);

// The variable's value, or nothing when it is not set.
std::optional<std::string> GetEnvironment(const char* name);

// ---- Paths and libraries

// True if `path` names an existing file (not a folder). Any thread.
bool FileExists(const std::string& path);

// True when `a` and `b` name one existing file, whatever the paths: the same device and file
// number (Windows: volume and file index), so hard and symbolic links to it count. False when
// either names nothing. Any thread.
bool SameFile(const std::string& a, const std::string& b);

// The running executable's full path in UTF-8, or "" if the system does not say. Any thread.
std::string ExecutablePath();

// The CPUs this process may run on, at least 1: its affinity mask (as taskset sets it on Linux;
// on Windows as a job object's affinity limit narrows it). Any thread.
unsigned UsableCpus();

// The numbers of those CPUs, in order (Linux: its affinity mask); empty where the system gives
// no such numbers for a process to keep a child on (Windows). Any thread.
std::vector<int> UsableCpuNumbers();

// Whether the plug-in seeds a thread as the thread starts (Windows: the loader's thread
// notifications) rather than at the thread's first draw (Linux). Any thread.
bool PluginSeedsThreadsAtStart();

#if defined(_WIN32)
// UTF-8 to UTF-16 and back; invalid input becomes U+FFFD. Any thread.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// FileExists for a path that is already UTF-16.
bool FileExists(const std::wstring& path);
#endif

// Loads the shared library at `path` (UTF-8; a bare name is a file in the working directory,
// never a search). On Windows the DLLs it needs come from its own folder, varns-roll's or the
// system's, never the working directory, and no error dialog shows. Null on failure, with `why`
// saying why in one line without the path: on Windows the DLL it needs that is missing, or that
// its initialisation failed.
void* OpenLibrary(const std::string& path, std::string& why);
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

// The export `name` of the rules library Common that the loaded plug-in `library` depends on: on
// Windows of the module Common.dll as GetModuleHandleW gives it; elsewhere dlsym through
// `library`'s handle, which searches it and the libraries it loaded. Null when there is none.
// Loads nothing.
void* CommonSymbol(void* library, const char* name);

// A rules-library operation's export name (include/varnsgen/common.h) on each platform: its C++
// link name on ELF ("_Z12FindWeaknessR8SpecData"), the decorated import name on Windows
// ("@FindWeakness$qr8SpecData"). OperationName gives this platform's, for CommonSymbol.
struct OperationNames {
    const char* elf;
    const char* windows;
};
const char* OperationName(const OperationNames& names);

// The DLL names in the import directory of a PE image given as its file's bytes (32- or 64-bit),
// in table order. Empty when the bytes are not a PE image or have no imports; a damaged table
// gives the names read up to the damage. Reads only within `image`. Any thread.
std::vector<std::string> PeImports(std::string_view image);

// ---- Reading a whole file

enum class ReadEnd {
    whole,     // `bytes` holds the whole file
    too_long,  // the file holds more than the limit: reading stopped one byte past it
    failed,    // it could not be opened or read: `why` says why ("Permission denied")
};

// Reads the file at `path` into `bytes`, counting the bytes as they come: what the file says its
// size is plays no part (a /proc file says 0; a file may grow while it is read), and no more
// than `limit` + 1 bytes are ever read. A folder fails ("Is a directory"). Any thread.
ReadEnd ReadFileUpTo(const std::string& path, std::size_t limit, std::string& bytes,
                     std::string& why);

// ---- Files of the output sink. Descriptors are C runtime descriptors on both systems. Each
// function that can fail puts into `why` the reason in a few words ("Permission denied").

// What stands at an output path once symbolic links are followed.
enum class TargetKind {
    absent,   // nothing: a new file is made
    regular,  // a file with one name: replaced whole by a temporary file beside it
    linked,   // a file with more than one hard link: rewritten in place at the end
    stream,   // a character or block device, a FIFO (Windows: a character device or a pipe,
              // NUL and CON among them): written in place as the run goes
};

struct Target {
    TargetKind kind = TargetKind::absent;
    std::string path;         // the file made or replaced: the name the last link names
    int fd = -1;              // open for writing for linked (and for reading where the user
                              // may) and stream; the caller closes it
    std::uint32_t mode = 0;   // regular: the permission bits to keep (POSIX)
    std::int64_t owner = -1;  // regular: the owner (root keeps it) and group to keep (POSIX)
    std::int64_t group = -1;
};

// Looks at `path` before anything is rolled and opens what is written in place; a FIFO without a
// reader waits for one, and a file of several names that another run is rewriting waits for it
// (up to kLockWait; then false, so that the run fails before it rolls). False, with `why`, for a
// target that cannot take the output: a folder, a socket, a loop of links, a name too long, a
// missing folder, a file the user may not write (Windows: also a read-only file, and a symbolic
// link to nothing). Whether the folder takes a new file shows when CreateTemporary makes one.
bool OpenTarget(const std::string& path, Target& target, std::string& why);

// A new empty file beside `target.path`, "<name>.tmp-<pid>-<n>", with the permission bits of the
// file it replaces (and, as root, its owner and group); for an absent target the bits a new file
// gets. Its name goes into `temp`, and it is registered with RemoveOnSignal from the moment it
// exists. -1 with `why` when the folder takes no new file.
int CreateTemporary(const Target& target, std::string& temp, std::string& why);

// A temporary file open for reading and writing that has no name in any folder (so nothing is
// left whatever ends the process), beside `target.path` or in the temporary folder. -1 with `why`.
int CreateUnnamed(const Target& target, std::string& why);

// One write call: the bytes written, or -1 with errno set (EINTR included).
long WriteSome(int fd, const char* data, std::size_t size);

// One read call: the bytes read (0 at the end), or -1 with errno set (EINTR included).
long ReadSome(int fd, char* data, std::size_t size);

// Writes all of `data`, again after EINTR. False with errno set (EIO where a write took
// nothing); what was written before stays written.
bool WriteFully(int fd, std::string_view data);

// Reads exactly `size` bytes into `data`, again after EINTR. False at the end of the input
// (errno 0) or on an error (errno set) before then.
bool ReadFully(int fd, char* data, std::size_t size);

// For a serve worker, whose standard output carries its answers: a new descriptor of standard
// output, with standard output now writing to standard error, so that nothing else a run writes
// there reaches the server. Windows: it and standard input in binary mode. -1 on failure.
int TakeStandardOutput();

// Flushes a file's data to its disk. False with errno set.
bool SyncFile(int fd);

// False with errno set when the close reports a failed write.
bool CloseFile(int fd);

// Puts the temporary file `temp` (synced and closed) in the place of `target.path` in one step:
// the old file or the new one is there at any moment, never neither. On Windows a file that was
// there keeps its security descriptor and attributes.
bool ReplaceWith(const std::string& temp, const Target& target, std::string& why);

// ---- One writer at a time: the exclusive lock on a file of several names that RewriteInPlace
// holds (Linux: an open file description lock, which the other runs' and wine's locks see;
// Windows: LockFileEx), whole-file. A file system without locks rewrites without one.

inline constexpr int kLockWaitSeconds = 10;

enum class Lock { taken, busy, none };  // none: the file system keeps no locks

// Takes the lock on the file open for writing at `fd` without waiting.
Lock TryLockFile(int fd);
void UnlockFile(int fd);

// Takes the lock, waiting up to kLockWaitSeconds for another holder to let it go. False, with
// `why`, when it is held all that time.
bool LockFile(int fd, std::string& why);

// Waits as LockFile does until no other holds the lock, and lets it go again at once: a run
// that would rewrite a file that another run rewrites now fails before it rolls, not after.
bool AwaitUnlocked(int fd, std::string& why);

// How RewriteInPlace ended.
enum class Rewrite {
    done,      // the file holds the whole content of `from`, synced
    kept,      // it failed before the file changed: the file keeps its old content whole
    restored,  // the copy failed midway (an I/O error) and the old content was written back
    damaged,   // the copy failed midway and the old content could not be written back
};

// Rewrites the file of several names open at `to` (see OpenTarget) with the whole content of
// `from` (read from its start), cuts it to that length and syncs it, so that every name shows
// the new text. Whatever can be foreseen fails before the file changes (kept): Linux reserves
// the new length first (posix_fallocate: no space, a quota, a file-size limit), Windows first
// keeps a copy of the old content (wine reserves no space ahead) and writes it back on any
// failure. It takes the file's lock first (LockFile: kept, with `why`, when another run holds
// it past the wait), reads the file's length under it and holds it to the end of the copy, so
// that two runs never write the file at once. The ending signals (Windows: console events) are held
// back during the copy, whichever thread they come to, and act once it is over. Else than `done`,
// `why` says what failed.
Rewrite RewriteInPlace(int from, int to, std::string& why);

void RemoveFile(const std::string& path);

// Windows: standard output in binary mode (the same bytes as on Linux). Elsewhere nothing.
void UseBinaryStandardOutput();

// At the start of a run (not of the server, which stops on Ctrl-C as it chooses). Windows:
// every console event (Ctrl-C, Ctrl-Break, a closed console, logoff, shutdown) ends the process
// with STATUS_CONTROL_C_EXIT, as the system's own handler does (wine's gives 0), after
// RemoveOnSignal's file is removed. Elsewhere nothing: a signal's default action ends the
// process with the signal's status.
void EndOnConsoleEvents();

// The signals that end the process by default and that a handler may catch, as another process
// sends them: every one but KILL and STOP, those ignored or stopping by default, and the faults
// a process causes itself (SEGV, BUS, FPE, ILL), after which nothing it does can be trusted;
// SIGRTMIN to SIGRTMAX as the C library gives them. Windows: SIGINT and SIGTERM. Any thread.
const std::vector<int>& EndingSignals();

// True when `signal` is ignored, as the parent may have left it (nohup). Main thread.
bool SignalIgnored(int signal);

// Until ForgetOnSignal, every signal of EndingSignals (on Windows every console event), on any
// thread, first removes the file `path`, then ends the process as that signal does (POSIX:
// status 128 + its number). A signal ignored when the first file is registered stays ignored.
// One file at a time per process.
void RemoveOnSignal(const std::string& path);
void ForgetOnSignal();

}  // namespace host
