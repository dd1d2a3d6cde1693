// The whole-buffer reads and writes over the platform's single calls (posix.cpp, windows.cpp).
#include <cerrno>

#include "host/system/system.h"

namespace host {

// On failure, part of the data may already be written.
bool WriteFully(int fd, std::string_view data) {
    while (!data.empty()) {
        const long n = WriteSome(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of nothing sets no error itself, so one is supplied for the caller to
            // report.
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
            // Zero tells the caller that the input ended early, as opposed to a failed read.
            if (n == 0) errno = 0;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace host
