// The whole-buffer reads and writes over the platform's single calls (posix.cpp, windows.cpp).
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "host/system/system.h"

namespace host {

bool WriteFully(int fd, std::string_view data) {
    while (!data.empty()) {
        const long n = WriteSome(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes no bytes sets no errno of its own, so EIO gives the caller a
            // reason to report.
            if (n == 0) errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReadFully(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const long n = ReadSome(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // An errno of 0 tells the caller that the input ended early, apart from a read error;
            // bytes already read stay in the buffer.
            if (n == 0) errno = 0;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool LockFile(int fd, std::string& why) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kLockWaitSeconds);
    for (;;) {
        // Lock::none passes too, so true means that no other run was seen holding the file, not
        // that this one holds the lock.
        if (TryLockFile(fd) != Lock::busy) return true;
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    why = "another run is writing it (waited " + std::to_string(kLockWaitSeconds) + " s)";
    return false;
}

bool AwaitUnlocked(int fd, std::string& why) {
    // The lock is only a way to wait here: RewriteInPlace takes it anew before it writes.
    if (!LockFile(fd, why)) return false;
    UnlockFile(fd);
    return true;
}

}  // namespace host
