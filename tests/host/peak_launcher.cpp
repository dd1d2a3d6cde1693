// Runs a program and reports its peak resident size, as `/usr/bin/time -f %M` does.
//
//   peak_launcher OUT PROGRAM [ARGS...]
//
// PROGRAM's stdout goes to the file OUT (created or truncated); its stderr is this one's. The
// peak, wait4's ru_maxrss in KiB, is the one line on this program's stdout, and the exit status
// is PROGRAM's (128 + N when a signal ended it; 125 when it could not be started).
//
// Why a launcher: a process made by fork (or posix_spawn) from a large parent carries the parent's
// peak into its own ru_maxrss across exec. This launcher is small once exec'd, so the process it
// forks in turn reports only its own peak, whatever the size of the test that started it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_launcher OUT PROGRAM [ARGS...]\n");
        return 125;
    }
    const pid_t child = fork();
    if (child < 0) return 125;
    if (child == 0) {
        const int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0) _exit(125);
        execv(argv[2], argv + 2);
        _exit(125);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return 125;
    std::printf("%ld\n", usage.ru_maxrss);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
