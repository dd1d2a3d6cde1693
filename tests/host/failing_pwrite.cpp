// Preloaded into varns-roll (LD_PRELOAD) to give a rewrite in place an I/O error midway: the
// calls of pwrite numbered FAIL_PWRITE_FROM to FAIL_PWRITE_UNTIL (from 1, both in the
// environment) fail with EIO; every other call goes to the C library's, after SLOW_PWRITE_MS
// milliseconds where that is set (a slow disk, to hold a rewrite midway).
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);

long Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atol(value) : 0;
}

ssize_t Counted(const char* name, int fd, const void* data, size_t size, off_t at) {
    static long calls = 0;
    ++calls;
    if (calls >= Setting("FAIL_PWRITE_FROM") && calls <= Setting("FAIL_PWRITE_UNTIL")) {
        errno = EIO;
        return -1;
    }
    if (const long pause = Setting("SLOW_PWRITE_MS"); pause > 0)
        usleep(static_cast<useconds_t>(pause) * 1000);
    return reinterpret_cast<Pwrite>(dlsym(RTLD_NEXT, name))(fd, data, size, at);
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
    return Counted("pwrite", fd, data, size, at);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) {
    return Counted("pwrite64", fd, data, size, at);
}
