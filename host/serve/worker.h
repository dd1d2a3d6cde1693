// serve's warm worker: a varns-roll process, started by the server, with the plug-in loaded and
// the rules file read once, that rolls the server's requests one at a time. A request is a
// RollRequest (host/serve/roll_request.h); a worker answers with what a child varns-roll of the
// same plan would give (standard output, standard error, exit status), byte for byte, because it
// runs the plan on a new thread that the plug-in and Common seed from VARNSGEN_SEED.
//
// Each request's thread is made before its request comes, where the plug-in seeds a thread at
// its first draw (Linux): that thread reads the request, puts the seed in the environment (no
// other thread of the worker reads it then), rolls, answers, makes the next request's thread and
// ends. Where a thread is seeded as it starts (Windows), the main thread reads the request, puts
// the seed in the environment and then starts the request's thread.
//
// The protocol, over the one channel that is the worker's standard input and output, one
// message each way:
//   request: u32 size, then the request's bytes (EncodeRollRequest)
//   answer:  u32 status, u32 output size, u32 messages size, then the output and the messages
// (u32: four bytes, least significant first). A worker ends at the end of its input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalog/statuses.h"  // RunResult
#include "host/serve/roll_request.h"

namespace host::serve {

// The first argument that makes varns-roll a worker: `varns-roll <this> PLUGIN RULES`.
constexpr std::string_view kWorkerCommand = "serve-worker";

// A worker's life: its arguments are the plug-in's path and the rules file's ("" for none), as
// every request names them. Returns done at the end of the input, usage for wrong arguments,
// failed when it cannot go on (no thread can be made). Main thread.
RunResult WorkerMain(const std::vector<std::string>& arguments);

// The protocol's frames (pure; any thread).
constexpr std::size_t kAnswerHeader = 12;
constexpr std::size_t kMaxRequest = 1 << 20;  // bytes of one request
std::string RequestFrame(const RollRequest& request);
std::string AnswerFrame(int status, std::string_view output, std::string_view messages);

// The three numbers at the start of an answer (`header`: kAnswerHeader bytes).
struct AnswerSizes {
    int status = 0;
    std::size_t output = 0;
    std::size_t messages = 0;
};
AnswerSizes ReadAnswerHeader(std::string_view header);

}  // namespace host::serve
