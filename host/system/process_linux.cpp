// Children on Linux: posix_spawn with one end of a socket pair as the child's standard input and
// output, every other descriptor but standard error closed in the child, and a pidfd for each
// child, so that waiting for it and ending it never name a process id that may have been reused.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/system/process_child.h"
#include "host/system/system.h"

extern char** environ;

namespace host::process {
namespace {

// The pidfd calls go through syscall(2): how <sys/pidfd.h> declares them differs between glibc
// releases (some give them C++ linkage), and the kernel's interface is all that is needed.
int PidfdOpen(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
}

void PidfdKill(int pidfd) {
    ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0u);
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { CloseFd(fd); }
};

std::string SystemError(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Narrows the calling thread to one CPU while it lives, so that a child it starts inherits that
// affinity from its first instruction (posix_spawn sets none).
class OnOneCpu {
public:
    explicit OnOneCpu(int cpu) {
        if (cpu < 0 || ::pthread_getaffinity_np(::pthread_self(), sizeof own_, &own_) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        narrowed_ = ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one) == 0;
    }
    ~OnOneCpu() {
        if (narrowed_) ::pthread_setaffinity_np(::pthread_self(), sizeof own_, &own_);
    }
    OnOneCpu(const OnOneCpu&) = delete;
    OnOneCpu& operator=(const OnOneCpu&) = delete;

private:
    cpu_set_t own_{};
    bool narrowed_ = false;
};

// Starts the child with `channel` as its standard input and output, on `cpu` alone where it is
// one; standard error stays the server's. Every descriptor above 2 is closed in the child.
int Spawn(const std::vector<std::string>& arguments, int channel, int cpu, pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel, 0);
    posix_spawn_file_actions_adddup2(&actions, channel, 1);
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
    int error = 0;
    {
        const OnOneCpu on(cpu);
        error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

int ExitStatus(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return info.si_status;
    return 128 + info.si_status;
}

}  // namespace

struct Process::State {
    std::mutex mutex;  // orders Kill against Reap's closing of the pidfd
    int pidfd = -1;
    int channel = -1;  // the server's end, until taken
    bool started = false;
};

Process::Process() : state_(std::make_unique<State>()) {}

Process::~Process() {
    if (Started()) {
        Kill();
        Reap();
    }
    CloseFd(state_->channel);
}

bool Process::Start(const std::vector<std::string>& arguments, std::string& error, int cpu) {
    // A write to a child that has gone fails with EPIPE instead of ending the server.
    static const bool ignored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)ignored;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = SystemError("socketpair", errno);
        return false;
    }
    pid_t pid = -1;
    const int spawn_error = Spawn(arguments, ends[1], cpu, pid);
    ::close(ends[1]);
    if (spawn_error != 0) {
        error = SystemError("cannot start varns-roll", spawn_error);
        ::close(ends[0]);
        return false;
    }
    const int pidfd = PidfdOpen(pid);
    if (pidfd < 0) {
        // Without a pidfd the child is ended and reaped by its id at once.
        error = SystemError("pidfd_open", errno);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(ends[0]);
        return false;
    }
    ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    std::lock_guard lock(state_->mutex);
    state_->pidfd = pidfd;
    CloseFd(state_->channel);
    state_->channel = ends[0];
    state_->started = true;
    return true;
}

bool Process::Started() const {
    return state_->started;
}

Channel Process::TakeChannel() {
    const int channel = state_->channel;
    state_->channel = -1;
    return channel;
}

Channel Process::TakeExitHandle() {
    return -1;
}

void Process::Kill() {
    std::lock_guard lock(state_->mutex);
    if (state_->pidfd >= 0) PidfdKill(state_->pidfd);
}

int Process::Reap() {
    if (!Started()) return -1;
    siginfo_t info{};
    while (::waitid(P_PIDFD, static_cast<id_t>(state_->pidfd), &info, WEXITED) != 0 &&
           errno == EINTR) {
    }
    std::lock_guard lock(state_->mutex);
    CloseFd(state_->pidfd);
    CloseFd(state_->channel);
    state_->started = false;
    return ExitStatus(info);
}

void EndWithParent() {
    // Had the parent ended before this call, the child sees its input end and ends there.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const int sig : {SIGINT, SIGQUIT, SIGHUP})
        ::signal(sig, SIG_IGN);
}

std::size_t RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    constexpr rlim_t kMost = 1 << 20;
    return static_cast<std::size_t>(
        limit.rlim_cur == RLIM_INFINITY ? kMost : std::min(limit.rlim_cur, kMost));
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
    if (!WriteFully(file.fd, contents)) {
        error = SystemError(("cannot write " + path).c_str(), errno);
        return false;
    }
    return true;
}

PrivateCopy::~PrivateCopy() {
    if (!path_.empty()) ::unlink(path_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

}  // namespace host::process
