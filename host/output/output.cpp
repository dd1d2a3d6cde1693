/*
 * Carries a run's text to standard output, a string in memory or a file. OpenOutput chooses the
 * route by what stands at the path, Write gathers text in a block that Flush hands to WriteAll,
 * and Commit finishes in the way the target's kind needs or falls back to Discard. An empty path
 * marks standard output and the memory case alike, and the early returns in Commit and Discard
 * rest on that. Messages go separately, to stderr or to a captured string chosen under a mutex.
 */
#include "host/output/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "host/view/text.h"  // MessageText, UserText

namespace host {
namespace {

// False in both cases, so that a caller can record a failure and leave in one statement.
bool Fail(Output& out, const std::string& what) {
    if (!out.failed) {
        out.failed = true;
        out.error = what;
    }
    return false;
}

bool FailErrno(Output& out, const std::string& what, int error) {
    return Fail(out, what + ": " + std::strerror(error));
}

bool WriteAll(Output& out, const char* data, std::size_t size) {
    // Tested before the descriptor, which is -1 for a memory output.
    if (out.memory != nullptr) {
        out.memory->append(data, size);
        return true;
    }
    if (WriteFully(out.fd, std::string_view(data, size))) return true;
    // Saved first: building the message may change errno.
    const int error = errno;
    return FailErrno(out, "cannot write to " + OutputName(out), error);
}

void CloseQuietly(int& fd) {
    if (fd >= 0) CloseFile(fd);
    fd = -1;
}

// A new file or one of one name: a temporary file beside it that a signal takes with it.
bool OpenTemporary(Output& out) {
    std::string why;
    out.fd = CreateTemporary(out.target, out.temp, why);
    if (out.fd < 0) return Fail(out, "cannot write to " + OutputName(out) + ": " + why);
    return true;
}

// Flushes, syncs and closes the temporary file, then puts it in the place of the target.
bool CommitTemporary(Output& out) {
    const int fd = out.fd;
    // Given up before the close, so that Discard cannot close the same number again. `temp` stays
    // set until the rename has succeeded: after a failure Discard still has a file to remove.
    out.fd = -1;
    // On disk before the rename makes it visible: a crash then leaves the old file or the new.
    if (!SyncFile(fd)) {
        FailErrno(out, "cannot write to " + OutputName(out), errno);
        CloseFile(fd);
        return false;
    }
    if (!CloseFile(fd)) return FailErrno(out, "cannot write to " + OutputName(out), errno);
    std::string why;
    if (!ReplaceWith(out.temp, out.target, why)) {
        return Fail(out, "cannot write " + OutputName(out) + ": " + why);
    }
    ForgetOnSignal();
    out.temp.clear();
    return true;
}

// The unnamed copy goes into the file of several names in one pass, at the end. The message
// says what the file holds when it fails.
bool CommitLinked(Output& out) {
    std::string why;
    const Rewrite end = RewriteInPlace(out.fd, out.target.fd, why);
    CloseQuietly(out.fd);
    // The result is kept because a system may report a failed write only at close; a failure of
    // the rewrite itself is reported first.
    const bool closed = CloseFile(out.target.fd);
    out.target.fd = -1;
    const std::string failed = "cannot write to " + OutputName(out) + ": " + why;
    switch (end) {
        case Rewrite::done:
            break;
        case Rewrite::kept:
            return Fail(out, failed + "; it keeps its old text");
        case Rewrite::restored:
            return Fail(out, failed + "; its old text was written back");
        case Rewrite::damaged:
            return Fail(out, failed + "; its old text could not be written back, and it holds " +
                                 "part of the new text");
    }
    if (!closed) return FailErrno(out, "cannot write to " + OutputName(out), errno);
    return true;
}

bool CommitStream(Output& out) {
    const int fd = out.fd;
    out.fd = -1;
    // For a stream this is the same descriptor as `fd`, so both are cleared and one close is made.
    out.target.fd = -1;
    if (!CloseFile(fd)) return FailErrno(out, "cannot write to " + OutputName(out), errno);
    return true;
}

}  // namespace

// Text that was not committed is dropped, not flushed. After a Commit there is nothing left to
// close or remove.
Output::~Output() {
    Discard(*this);
}

std::string OutputName(const Output& out) {
    return out.path.empty() ? std::string("standard output") : UserText(out.path);
}

bool IsStandardOutput(const Output& out) {
    return out.path.empty();
}

bool WritesAsItGoes(const Output& out) {
    return IsStandardOutput(out) || out.target.kind == TargetKind::stream;
}

void OpenStandardOutput(Output& out) {
    out.fd = 1;
    out.path.clear();
    UseBinaryStandardOutput();
}

// The empty path makes Commit stop after its flush and Discard leave the string alone. `*memory`
// must outlive the last flush.
void OpenMemoryOutput(Output& out, std::string* memory) {
    out.fd = -1;
    out.path.clear();
    out.memory = memory;
}

bool OpenOutput(const std::string& file, Output& out) {
    if (file.empty() || file == "-") {
        OpenStandardOutput(out);
        return true;
    }
    out.path = file;
    std::string why;
    if (!OpenTarget(file, out.target, why)) {
        return Fail(out, "cannot write to " + OutputName(out) + ": " + why);
    }
    switch (out.target.kind) {
        case TargetKind::stream:
            out.fd = out.target.fd;
            return true;
        case TargetKind::linked:
            // Two descriptors stay open from here: Write fills the unnamed copy, and target.fd
            // waits untouched for Commit.
            out.fd = CreateUnnamed(out.target, why);
            if (out.fd < 0) {
                CloseQuietly(out.target.fd);
                return Fail(out, "cannot write to " + OutputName(out) +
                                     ": no room for its new text: " + why);
            }
            return true;
        case TargetKind::absent:
        case TargetKind::regular:
            break;
    }
    return OpenTemporary(out);
}

bool Write(Output& out, std::string_view text) {
    if (out.failed) return false;
    out.block.append(text);
    // The block goes out whole, not cut at the limit: 65,000 bytes kept and 1,000 added make one
    // write of 66,000.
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
    if (IsStandardOutput(out)) return true;
    bool committed = false;
    switch (out.target.kind) {
        case TargetKind::stream:
            committed = CommitStream(out);
            break;
        case TargetKind::linked:
            committed = CommitLinked(out);
            break;
        case TargetKind::absent:
        case TargetKind::regular:
            committed = CommitTemporary(out);
            break;
    }
    if (!committed) Discard(out);
    return committed;
}

void Discard(Output& out) {
    out.block.clear();
    if (IsStandardOutput(out)) return;
    // A stream has one descriptor under both names; closing it here as well would close it twice.
    if (out.target.fd != out.fd) CloseQuietly(out.target.fd);
    out.target.fd = -1;
    CloseQuietly(out.fd);
    if (out.temp.empty()) return;
    RemoveFile(out.temp);
    // After the removal, so that a signal in between still finds the name to remove.
    ForgetOnSignal();
    out.temp.clear();
}

namespace {
std::mutex g_capture_mutex;
std::string* g_captured = nullptr;  // where Message goes instead of stderr, under the mutex
}  // namespace

void Message(std::string_view text) {
    const std::string line = "varns-roll: " + MessageText(text) + "\n";
    {
        // Held over the append, so that lines of several threads do not mix, and released before
        // the write to stderr.
        std::lock_guard lock(g_capture_mutex);
        if (g_captured != nullptr) {
            g_captured->append(line);
            return;
        }
    }
    std::fputs(line.c_str(), stderr);
}

// `*into` must live until another call replaces it, since a Message from another thread may append
// to it until then.
void CaptureMessages(std::string* into) {
    std::lock_guard lock(g_capture_mutex);
    g_captured = into;
}

}  // namespace host
