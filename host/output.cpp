#include "host/output.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#ifndef NOMINMAX
#define NOMINMAX  // std::numeric_limits<T>::max, not the macro
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace host {
namespace {

#if defined(_WIN32)
int WriteSome(int fd, const char* data, std::size_t size) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    return _write(fd, data, chunk);
}
int CloseFd(int fd) {
    return _close(fd);
}
int OpenNew(const std::string& path) {
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0644);
}
bool Replace(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
    errno = EACCES;
    return false;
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
int OpenNew(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}
bool Replace(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}
int ProcessId() {
    return static_cast<int>(::getpid());
}
#endif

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
        const std::string temp = path + ".tmp-" + std::to_string(ProcessId()) + "-" +
                                 std::to_string(device() % 1000000u);
        const int fd = OpenNew(temp);
        if (fd >= 0) {
            out.fd = fd;
            out.temp = temp;
            return true;
        }
        if (errno != EEXIST) return Fail(out, "cannot create " + path, errno);
    }
    return Fail(out, "cannot create " + path, EEXIST);
}

bool Write(Output& out, std::string_view text) {
    if (out.failed) return false;
    out.block.append(text);
    if (out.block.size() >= kOutputBlock) return Flush(out);
    return true;
}

bool Flush(Output& out) {
    if (out.failed) return false;
    const bool written = WriteAll(out, out.block.data(), out.block.size());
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
    out.fd = -1;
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
    out.temp.clear();
    return true;
}

void Discard(Output& out) {
    out.block.clear();
    if (out.temp.empty()) return;
    if (out.fd >= 0) CloseFd(out.fd);
    out.fd = -1;
    std::remove(out.temp.c_str());
    out.temp.clear();
}

}  // namespace host
