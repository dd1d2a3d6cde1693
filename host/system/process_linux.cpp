// Children on Linux: posix_spawn with the child's own pipes as standard output and error, every
// other descriptor closed in the child, and a pidfd for each child, so that waiting for it and
// ending it never name a process id that may have been reused.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "host/system/process_child.h"

extern char** environ;

namespace host::process {
struct Children::State {
    mutable std::mutex mutex;
    bool stopped = false;
    std::set<int> pidfds;  // one per running child
};

namespace {

// The pidfd calls go through syscall(2): how <sys/pidfd.h> declares them differs between glibc
// releases (some give them C++ linkage), and the kernel's interface is all that is needed.
int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u)); }

void PidfdKill(int pidfd) { ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0u); }

// A descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

std::string SystemError(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

struct Spawned {
    pid_t pid = -1;
    int error = 0;
};

// Starts the child with `out` and `err` as its standard output and error and /dev/null as its
// input. The pipes' other ends are close-on-exec, and so is every descriptor above 2.
Spawned Spawn(const std::vector<std::string>& arguments, int out, int err) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The child starts with default signal handling and nothing blocked, whatever the
    // server's threads have set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    Spawned spawned;
    spawned.error = posix_spawn(&spawned.pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

// Reads what is there from `fd` into `into`, keeping at most `limit` bytes; false at end of
// file or on an error.
bool Drain(int fd, std::string& into, std::size_t limit, bool& over) {
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    const std::size_t room = limit - std::min(limit, into.size());
    into.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
    if (static_cast<std::size_t>(n) > room) over = true;
    return true;
}

int ExitStatus(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return info.si_status;
    return 128 + info.si_status;
}

}  // namespace

Children::Children() : state_(std::make_unique<State>()) {}

Children::~Children() {
    Stop();
}

Result Children::Run(const std::vector<std::string>& arguments, const Limits& limits) {
    Result result;
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
        result.error = SystemError("pipe", errno);
        return result;
    }
    Fd out_read(out_pipe[0]), out_write(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        result.error = SystemError("pipe", errno);
        return result;
    }
    Fd err_read(err_pipe[0]), err_write(err_pipe[1]);

    Fd pidfd;
    {
        // Under the lock, so that Stop either sees this child or stops it from starting.
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) {
            result.end = End::stopped;
            return result;
        }
        const Spawned spawned = Spawn(arguments, out_write.fd, err_write.fd);
        if (spawned.error != 0) {
            result.error = SystemError("cannot start varns-roll", spawned.error);
            return result;
        }
        pidfd.fd = PidfdOpen(spawned.pid);
        if (pidfd.fd < 0) {
            // Without a pidfd the child is ended and reaped by its id at once.
            result.error = SystemError("pidfd_open", errno);
            ::kill(spawned.pid, SIGKILL);
            ::waitpid(spawned.pid, nullptr, 0);
            return result;
        }
        ::fcntl(pidfd.fd, F_SETFD, FD_CLOEXEC);
        state_->pidfds.insert(pidfd.fd);
    }
    out_write.Close();
    err_write.Close();

    bool out_open = true, err_open = true, exited = false, over = false, error_over = false;
    while (!exited || out_open || err_open) {
        const auto left = limits.deadline - std::chrono::steady_clock::now();
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        if (ms <= 0) {
            result.end = End::timed_out;
            break;
        }
        pollfd fds[3] = {{out_open ? out_read.fd : -1, POLLIN, 0},
                         {err_open ? err_read.fd : -1, POLLIN, 0},
                         {exited ? -1 : pidfd.fd, POLLIN, 0}};
        const int ready = ::poll(fds, 3, static_cast<int>(std::min<long long>(ms, 60000)));
        if (ready < 0 && errno != EINTR) {
            result.error = SystemError("poll", errno);
            break;
        }
        if (fds[0].revents != 0)
            out_open = Drain(out_read.fd, result.output, limits.max_output, over);
        if (fds[1].revents != 0)
            err_open = Drain(err_read.fd, result.error, limits.max_error, error_over);
        if (fds[2].revents != 0) exited = true;
        if (over) {
            result.end = End::too_large;
            break;
        }
    }
    if (!exited || out_open || err_open) PidfdKill(pidfd.fd);

    siginfo_t info{};
    while (::waitid(P_PIDFD, static_cast<id_t>(pidfd.fd), &info, WEXITED) != 0 && errno == EINTR) {
    }
    bool was_stopped;
    {
        std::lock_guard lock(state_->mutex);
        state_->pidfds.erase(pidfd.fd);
        was_stopped = state_->stopped;
    }
    if (result.end == End::timed_out || result.end == End::too_large) {
        // ended here at its deadline or bound
    } else if (was_stopped && info.si_code != CLD_EXITED) {
        result.end = End::stopped;
    } else if (exited && !out_open && !err_open) {
        result.end = End::exited;
        result.status = ExitStatus(info);
    }
    return result;
}

void Children::Stop() {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
    for (int fd : state_->pidfds)
        PidfdKill(fd);
}

bool PrivateCopy::Make(std::string_view contents, const std::string& name, std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/varns-roll-serve-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {  // mode 0700
        error = SystemError(("cannot make a folder in " + folder).c_str(), errno);
        return false;
    }
    folder_ = folder;
    const std::string path = folder + "/" + name;
    Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0400));
    if (file.fd < 0) {
        error = SystemError(("cannot write " + path).c_str(), errno);
        return false;
    }
    path_ = path;
    for (std::size_t done = 0; done < contents.size();) {
        const ssize_t n = ::write(file.fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = SystemError(("cannot write " + path).c_str(), errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

PrivateCopy::~PrivateCopy() {
    if (!path_.empty()) ::unlink(path_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

std::size_t Children::Running() const {
    std::lock_guard lock(state_->mutex);
    return state_->pidfds.size();
}

}  // namespace host::process
