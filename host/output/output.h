// Where a run's text goes: standard output, or the target of -o, written the way a careful Unix
// tool writes. Text is kept in a block and written out whenever the block is full, so a failed
// write (a full disk, a closed pipe) is seen within one block; the first failure stops every
// later write and leaves a message that names what failed.
//
// What -o FILE does with what stands at FILE (OpenOutput looks before anything is rolled):
//   "-"                       standard output
//   nothing, a regular file   a temporary file beside it, synced and renamed over it at Commit:
//                             FILE appears only complete; a file replaced keeps its permission
//                             bits (as root its owner and group; on Windows its security
//                             descriptor)
//   a symbolic link           followed: the file it finally names is made or replaced as above,
//                             the link stays a link; a loop of links fails
//   a file with several names written in place at Commit (from an unnamed temporary file), so
//     (hard links)            that every name shows the new text; a failure that can be
//                             foreseen (no space, a quota, a signal) leaves the old text whole,
//                             an I/O error midway has it written back (RewriteInPlace)
//   a device, a FIFO          opened and written in place as the run goes, never removed or
//     (Windows: NUL, CON,     renamed over; a FIFO without a reader waits for one
//      a pipe)
//   a folder, a socket, a missing folder, a name too long, a file or folder the user may not
//   write: OpenOutput fails with a message that names FILE.
// A signal that ends the process (a console event on Windows) while a temporary file is named
// removes it first, and one during a rewrite in place acts once the file is whole; nothing can
// clean up after SIGKILL.
//
// One Output belongs to one thread; one named temporary file at a time per process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/system/system.h"

namespace host {

struct Output {
    int fd = -1;       // where Write's blocks go
    std::string path;  // FILE as the user gave it, empty for standard output
    Target target;     // what stands at FILE; target.fd is the file rewritten at Commit
    std::string temp;  // the named temporary file beside the target, if any
    std::string block;
    std::string* memory = nullptr;  // standard output kept here instead of written (a worker's)
    std::string
        error;  // the first failure, e.g. "cannot write to out.json: No space left on device"
    bool failed = false;

    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output();
};

// Bytes kept before a write: small enough that a failure shows at once at any count.
constexpr std::size_t kOutputBlock = 64 * 1024;

// Standard output, in binary mode on Windows (the same bytes as on Linux).
void OpenStandardOutput(Output& out);

// Standard output kept in `*memory` instead of written: the blocks are appended there, as a
// pipe would receive them. For a process that runs many rolls and hands each one's output on.
void OpenMemoryOutput(Output& out, std::string* memory);

// The whole check and open of the output before the first roll: standard output for "" or "-",
// else FILE as the table above says. False, with `out.error` naming FILE, for a target that
// cannot take the output; then nothing is left. Blocks while a FIFO has no reader.
bool OpenOutput(const std::string& file, Output& out);

// True when the text goes to standard output (no -o, or -o -).
bool IsStandardOutput(const Output& out);

// True when the text reaches its reader as the run goes: standard output, a device or a FIFO.
// Only then is a run's text seen before Commit.
bool WritesAsItGoes(const Output& out);

// Appends `text`; writes the block out once it is full. False once anything has failed.
bool Write(Output& out, std::string_view text);

// Writes out what is kept. False once anything has failed.
bool Flush(Output& out);

// Flushes and puts the output in its place: renames the temporary file over FILE, or rewrites a
// file of several names. False, with `out.error`, on any failure, and then FILE is as it was
// (a device or FIFO keeps what it was sent).
bool Commit(Output& out);

// Drops what is not yet in place: removes a temporary file; FILE is left as it was. For
// standard output, a device or a FIFO: drops the block.
void Discard(Output& out);

// Standard output's name in messages, or FILE as UserText shows it.
std::string OutputName(const Output& out);

// Writes "varns-roll: " and `text` on standard error as one line or more (MessageText: each line
// in the readable form). Every message of varns-roll goes through it. Any thread; a line is
// written whole.
void Message(std::string_view text);

// Sends every later Message (from any thread) to `into` instead of standard error; null sends
// them to standard error again. For a process that hands each run's messages on (serve's
// workers).
void CaptureMessages(std::string* into);

}  // namespace host
