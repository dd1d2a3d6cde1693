// Where a run's text goes: standard output, or a file that appears only complete. Text is kept
// in a block and written out whenever the block is full, so a failed write (a full disk, a
// closed pipe) is seen within one block; the first failure stops every later write and leaves
// a message that names what failed.
//
// One Output belongs to one thread. An Output for a file writes a temporary file beside it,
// syncs it to disk and renames it over the file at Commit; Discard (or the destructor, without
// Commit) removes it, and so does an interrupt (SIGINT, SIGTERM, SIGHUP; Ctrl-C or a closed
// console on Windows) that ends the process meanwhile. One file output at a time per process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

struct Output {
    int fd = -1;
    std::string path;  // the file asked for, empty for standard output
    std::string temp;  // the file written, beside `path`
    std::string block;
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

// A new temporary file beside `path`. False, with `out.error` naming `path`, when it cannot be
// made.
bool OpenFileOutput(const std::string& path, Output& out);

// Appends `text`; writes the block out once it is full. False once anything has failed.
bool Write(Output& out, std::string_view text);

// Writes out what is kept. False once anything has failed.
bool Flush(Output& out);

// Flushes; for a file, closes it and renames it onto its path. False, with `out.error`, on any
// failure, and then no file is left.
bool Commit(Output& out);

// For a file: removes the temporary file; nothing is left. For standard output: nothing.
void Discard(Output& out);

// Standard output's name in messages, or the file's path.
std::string OutputName(const Output& out);

}  // namespace host
