// The system interface on Linux and other POSIX systems.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "host/system/system.h"

namespace host {
namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// The folder part of `path` with its slash ("" for a bare name), and the rest.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

constexpr int kMostLinks = 40;  // as the kernel: more is taken for a loop

// Follows `path` through symbolic links to the name that is not one; lstat's record of it (or
// errno ENOENT for a name that does not exist, which a dangling link ends in).
bool FollowLinks(const std::string& path, std::string& final_path, struct stat& info, int& error) {
    std::string current = path;
    for (int hops = 0;; ++hops) {
        if (::lstat(current.c_str(), &info) != 0) {
            error = errno;
            final_path = current;
            return false;
        }
        if (!S_ISLNK(info.st_mode)) break;
        if (hops == kMostLinks) {
            error = ELOOP;
            return false;
        }
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX),
                         '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) {
            error = errno;
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        current = !link.empty() && link[0] == '/' ? link : FolderOf(current) + link;
    }
    final_path = current;
    return true;
}

// A file in a folder with the sticky bit can be renamed over only by its owner, the folder's
// owner or root.
bool MayReplace(const std::string& path, const struct stat& file) {
    const uid_t me = ::geteuid();
    if (me == 0 || file.st_uid == me) return true;
    struct stat folder {};
    const std::string dir = FolderOf(path).empty() ? "." : FolderOf(path);
    if (::stat(dir.c_str(), &folder) != 0) return true;  // CreateTemporary will say why
    return (folder.st_mode & S_ISVTX) == 0 || folder.st_uid == me;
}

// Signal cleanup. The path lives in a fixed buffer: a handler may touch nothing that allocates.
char g_signal_path[PATH_MAX + 1];
volatile std::sig_atomic_t g_signal_armed = 0;
// While an in-place copy runs: a signal that comes on any thread waits in g_signal_pending
// (pthread_sigmask holds it back on the copying thread alone). Lock-free atomics: a handler on
// one thread and the copy on another share them.
std::atomic<int> g_copying{0};
std::atomic<int> g_signal_pending{0};
static_assert(std::atomic<int>::is_always_lock_free);

std::vector<int> FindEndingSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTRAP, SIGABRT,
                                SIGUSR1, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,
                                SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};
#if defined(SIGSTKFLT)
    signals.push_back(SIGSTKFLT);
#endif
#if defined(SIGIO)
    signals.push_back(SIGIO);
#endif
#if defined(SIGPWR)
    signals.push_back(SIGPWR);
#endif
#if defined(SIGRTMIN)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
#endif
    return signals;
}

sigset_t EndingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : EndingSignals())
        sigaddset(&set, signal);
    return set;
}

// Ends the process as `signal` would have: raised again with its default action, it is
// delivered as soon as the handler that calls this returns.
void EndBy(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void OnEndingSignal(int signal) {
    if (g_copying.load() != 0) {
        int none = 0;
        g_signal_pending.compare_exchange_strong(none, signal);
        return;
    }
    if (g_signal_armed != 0) ::unlink(g_signal_path);
    g_signal_armed = 0;
    EndBy(signal);
}

void InstallSignalHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    const sigset_t all = EndingSet();
    for (int signal : EndingSignals()) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;  // a signal the caller ignores stays so
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        action.sa_mask = all;  // one cleanup at a time
        sigaction(signal, &action, nullptr);
    }
}

// Holds every ending signal back from the whole process for its lifetime: blocked on this
// thread, kept waiting by the handler on any other; the first that came then acts.
class HeldSignals {
public:
    HeldSignals() {
        InstallSignalHandlers();
        const sigset_t all = EndingSet();
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
        g_copying.store(1);
    }
    ~HeldSignals() {
        g_copying.store(0);
        const int pending = g_signal_pending.exchange(0);
        if (pending != 0) ::kill(::getpid(), pending);  // acts once the mask is back
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous_;
};

// Writes the first `length` bytes of `from` over `to` from its start, cuts `to` to that length
// and syncs it. Written over and cut afterwards: as long a text as before needs no more room.
bool CopyRange(int from, int to, off_t length, std::string& why) {
    char buffer[64 * 1024];
    for (off_t at = 0; at < length;) {
        const std::size_t want = static_cast<std::size_t>(
            length - at < static_cast<off_t>(sizeof buffer) ? length - at : sizeof buffer);
        const ssize_t n = ::pread(from, buffer, want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = Reason(n < 0 ? errno : EIO);
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w =
                ::pwrite(to, buffer + done, static_cast<std::size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                why = Reason(w < 0 ? errno : EIO);
                return false;
            }
            done += w;
        }
        at += n;
    }
    if (::ftruncate(to, length) != 0 || ::fsync(to) != 0) {
        why = Reason(errno);
        return false;
    }
    return true;
}

// A file open for reading and writing in `folder` that has no name there (O_TMPFILE, or a
// name removed at once where the file system has no unnamed files). -1 with errno.
int CreateUnnamedIn(const std::string& folder) {
    int fd = OpenRetrying(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd >= 0) return fd;
    std::string name = folder + "/varns-roll-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// The user's temporary folder: TMPDIR where it is set and not empty, else /tmp.
std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// A copy of the first `length` bytes of `file` in a file without a name, in the temporary
// folder (the target's disk may have no room to spare); -1 when `file` cannot be read or no
// folder takes the copy.
int KeepOldContent(int file, off_t length) {
    const int copy = CreateUnnamedIn(TemporaryFolder());
    if (copy < 0) return -1;
    std::string unused;
    if (CopyRange(file, copy, length, unused)) return copy;
    ::close(copy);
    return -1;
}

Rewrite RewriteHeld(int from, int to, std::string& why) {
    struct stat old_file {
    }, new_file{};
    if (::fstat(to, &old_file) != 0 || ::fstat(from, &new_file) != 0) {
        why = Reason(errno);
        return Rewrite::kept;
    }
    // The room for the new length first: no space, a quota or a file-size limit shows here,
    // before a byte of the old text is overwritten. A failure may have grown the file: it is
    // cut back to its old length.
    if (new_file.st_size > 0) {
        int error;
        do {
            error = ::posix_fallocate(to, 0, new_file.st_size);
        } while (error == EINTR);
        if (error != 0) {
            why = Reason(error);
            (void)!::ftruncate(to, old_file.st_size);
            return Rewrite::kept;
        }
    }
    // Against an I/O error midway, which nothing foresees.
    const int old_copy = KeepOldContent(to, old_file.st_size);
    Rewrite end = Rewrite::done;
    if (!CopyRange(from, to, new_file.st_size, why)) {
        std::string unused;
        end = old_copy >= 0 && CopyRange(old_copy, to, old_file.st_size, unused) ? Rewrite::restored
                                                                                 : Rewrite::damaged;
    }
    if (old_copy >= 0) ::close(old_copy);
    return end;
}

}  // namespace

const std::vector<int>& EndingSignals() {
    static const std::vector<int> signals = FindEndingSignals();
    return signals;
}

bool SignalIgnored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

Arguments Utf8Arguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 0; i < argc; ++i)
        arguments.text.emplace_back(argv[i]);
    return arguments;
}

void UseUtf8Console() {}

bool IsTerminal(int fd) {
    return ::isatty(fd) != 0;
}

bool SameTerminal() {
    if (!IsTerminal(1) || !IsTerminal(2)) return false;
    struct stat out {
    }, err{};
    if (::fstat(1, &out) != 0 || ::fstat(2, &err) != 0) return true;
    return out.st_rdev == err.st_rdev;
}

// glibc keeps every value that setenv was ever given for the life of the process, so a variable
// set again and again (the seed of each of a serve worker's runs) would grow it without end: a
// short value goes into a buffer of its name's own, handed to putenv once and rewritten in place
// after, which allocates nothing. The buffers stay for the life of the process, through its
// exit handlers too (the environment points into them until the process is gone).
void SetEnvironment(const char* name, const std::string& value) {
    constexpr std::size_t kShort = 64;
    const std::size_t name_size = std::strlen(name);
    if (name_size + 1 + value.size() >= kShort) {
        ::setenv(name, value.c_str(), 1);
        return;
    }
    static std::mutex mutex;
    static auto& buffers = *new std::map<std::string, std::unique_ptr<char[]>, std::less<>>;
    std::lock_guard lock(mutex);
    std::unique_ptr<char[]>& buffer = buffers[name];
    const bool fresh = buffer == nullptr;
    if (fresh) buffer = std::make_unique<char[]>(kShort);
    std::memcpy(buffer.get(), name, name_size);
    buffer[name_size] = '=';
    std::memcpy(buffer.get() + name_size + 1, value.c_str(), value.size() + 1);
    // Again where something else has set the variable since.
    if (fresh || std::getenv(name) != buffer.get() + name_size + 1) ::putenv(buffer.get());
}

std::optional<std::string> GetEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

unsigned UsableCpus() {
    const std::size_t count = UsableCpuNumbers().size();
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

std::vector<int> UsableCpuNumbers() {
    std::vector<int> numbers;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return numbers;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) numbers.push_back(cpu);
    }
    return numbers;
}

bool PluginSeedsThreadsAtStart() {
    return false;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return "";
    return std::string(buffer, static_cast<std::size_t>(n));
}

ReadEnd ReadFileUpTo(const std::string& path, std::size_t limit, std::string& bytes,
                     std::string& why) {
    bytes.clear();
    const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NOCTTY);
    if (fd < 0) {
        why = Reason(errno);
        return ReadEnd::failed;
    }
    ReadEnd end = ReadEnd::whole;
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t room = limit + 1 - bytes.size();
        const ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = Reason(errno);
            end = ReadEnd::failed;
            break;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > limit) {
            end = ReadEnd::too_long;
            break;
        }
    }
    ::close(fd);
    if (end != ReadEnd::whole) bytes.clear();
    return end;
}

bool OpenTarget(const std::string& path, Target& target, std::string& why) {
    target = Target{};
    target.path = path;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        if (error == ELOOP) {
            why = "a loop of symbolic links";
            return false;
        }
        if (error != ENOENT) {
            why = Reason(error);
            return false;
        }
        // A new name, or a dangling link: the file is made where the last link points.
        target.kind = TargetKind::absent;
        int follow_error = 0;
        if (!FollowLinks(path, target.path, info, follow_error) && follow_error != ENOENT) {
            why = Reason(follow_error);
            return false;
        }
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        why = Reason(EISDIR);
        return false;
    }
    if (S_ISSOCK(info.st_mode)) {
        why = "it is a socket, which takes no file output";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        // Devices and FIFOs take the output as a shell redirection gives it to them, opened
        // through the name given (links such as /proc/self/fd/1 lead nowhere by their text).
        target.kind = TargetKind::stream;
        target.fd = OpenRetrying(path.c_str(), O_WRONLY | O_NOCTTY);
        if (target.fd < 0) why = Reason(errno);
        return target.fd >= 0;
    }
    int error = 0;
    if (!FollowLinks(path, target.path, info, error)) {
        why = Reason(error);
        return false;
    }
    if (info.st_nlink > 1) {
        // A file that several names share is rewritten in place, so that every name sees the
        // new text.
        target.kind = TargetKind::linked;
        // Read too where the user may, for a copy of the old text against an I/O error.
        target.fd = OpenRetrying(target.path.c_str(), O_RDWR | O_NOCTTY);
        if (target.fd < 0 && errno == EACCES)
            target.fd = OpenRetrying(target.path.c_str(), O_WRONLY | O_NOCTTY);
        if (target.fd < 0) {
            why = Reason(errno);
            return false;
        }
        if (AwaitUnlocked(target.fd, why)) return true;
        ::close(target.fd);
        target.fd = -1;
        return false;
    }
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        why = Reason(errno);
        return false;
    }
    if (!MayReplace(target.path, info)) {
        why = Reason(EPERM) + " (a folder where only owners replace their files)";
        return false;
    }
    target.kind = TargetKind::regular;
    target.mode = info.st_mode & 07777;
    target.owner = info.st_uid;
    target.group = info.st_gid;
    return true;
}

int CreateTemporary(const Target& target, std::string& temp, std::string& why) {
    // The name stays within a folder entry's limit however long the target's is.
    constexpr std::size_t kMostNameBytes = 200;
    const std::string folder = FolderOf(target.path);
    const std::string name = NameOf(target.path).substr(0, kMostNameBytes);
    const bool replacing = target.kind == TargetKind::regular;
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(device() % 1000000u);
        // Made and registered with the ending signals held back, so that no signal comes
        // between the two.
        const sigset_t held = EndingSet();
        sigset_t previous;
        pthread_sigmask(SIG_BLOCK, &held, &previous);
        const int fd =
            OpenRetrying(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL, replacing ? 0600 : 0666);
        const int error = errno;
        if (fd >= 0) RemoveOnSignal(candidate);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        errno = error;
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            why = Reason(errno);
            return -1;
        }
        if (replacing) {
            // Owner first: a change of owner clears the set-user and set-group bits. Root
            // keeps both; another user keeps the group where they belong to it (else the
            // call fails and the file takes theirs, as any new file would).
            const uid_t owner =
                ::geteuid() == 0 ? static_cast<uid_t>(target.owner) : static_cast<uid_t>(-1);
            (void)!::fchown(fd, owner, static_cast<gid_t>(target.group));
            (void)!::fchmod(fd, static_cast<mode_t>(target.mode));
        }
        temp = candidate;
        return fd;
    }
    why = Reason(EEXIST);
    return -1;
}

int CreateUnnamed(const Target& target, std::string& why) {
    const std::string folder = FolderOf(target.path).empty() ? "." : FolderOf(target.path);
    for (const std::string& dir : {folder, TemporaryFolder()}) {
        const int fd = CreateUnnamedIn(dir);
        if (fd >= 0) return fd;
    }
    why = Reason(errno);
    return -1;
}

long WriteSome(int fd, const char* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}

long ReadSome(int fd, char* data, std::size_t size) {
    return static_cast<long>(::read(fd, data, size));
}

int TakeStandardOutput() {
    const int answers = ::dup(1);
    if (answers >= 0) ::dup2(2, 1);
    return answers;
}

bool SyncFile(int fd) {
    return ::fsync(fd) == 0;
}

bool CloseFile(int fd) {
    return ::close(fd) == 0 || errno == EINTR;
}

bool ReplaceWith(const std::string& temp, const Target& target, std::string& why) {
    if (std::rename(temp.c_str(), target.path.c_str()) != 0) {
        why = Reason(errno);
        return false;
    }
    // The rename itself on disk too, so that a crash afterwards keeps the new file.
    const std::string folder = FolderOf(target.path).empty() ? "." : FolderOf(target.path);
    const int dir = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

Lock TryLockFile(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int result;
    do {
        result = ::fcntl(fd, F_OFD_SETLK, &whole);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return Lock::taken;
    return errno == EAGAIN || errno == EACCES ? Lock::busy : Lock::none;
}

void UnlockFile(int fd) {
    struct flock whole {};
    whole.l_type = F_UNLCK;
    whole.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &whole);
}

Rewrite RewriteInPlace(int from, int to, std::string& why) {
    // Waited for before the signals are held, so that one ends a run that waits.
    if (!LockFile(to, why)) return Rewrite::kept;
    Rewrite end;
    {
        // Held back until the file is whole again, old or new; a pending one then acts.
        const HeldSignals held;
        end = RewriteHeld(from, to, why);
    }
    UnlockFile(to);
    return end;
}

void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
}

void UseBinaryStandardOutput() {}

void EndOnConsoleEvents() {}

void RemoveOnSignal(const std::string& path) {
    if (path.size() >= sizeof g_signal_path) return;
    g_signal_armed = 0;
    std::memcpy(g_signal_path, path.c_str(), path.size() + 1);
    InstallSignalHandlers();
    g_signal_armed = 1;
}

void ForgetOnSignal() {
    g_signal_armed = 0;
}

}  // namespace host
