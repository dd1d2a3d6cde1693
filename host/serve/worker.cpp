#include "host/serve/worker.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "host/catalog/statuses.h"
#include "host/output/output.h"
#include "host/run/run.h"
#include "host/serve/roll.h"
#include "host/system/process_child.h"
#include "host/system/system.h"

namespace host::serve {
namespace {

// Least significant byte first, so 300 (0x12C) goes out as 2C 01 00 00. Only the low 32 bits are
// written, so a size must fit in them.
void PutU32(std::string& out, std::size_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The step through unsigned char matters where char is signed: a byte FF would otherwise widen to
// FFFFFFFF and overwrite the higher bytes.
std::uint32_t GetU32(const char* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

// What every request's thread shares: the channel, the warm plug-in, the bytes read past the
// last request, and (Linux) the newest thread, which the main thread joins at the end.
struct Worker {
    int input = 0;
    int answers = -1;
    WarmPlugin warm;
    std::string pending;

    std::mutex mutex;  // guards the three below
    std::condition_variable ended_signal;
    std::thread newest;
    bool ended = false;
    RunResult result = RunResult::done;
};

// The next request from the worker's input: false at the end of the input or for bytes that
// are no request (the server sent none such; the worker ends).
bool ReadRequest(Worker& worker, RollRequest& request) {
    std::string& buffer = worker.pending;
    for (;;) {
        if (buffer.size() >= 4) {
            const std::size_t size = GetU32(buffer.data());
            if (size > kMaxRequest) return false;
            if (buffer.size() >= 4 + size) {
                const bool ok =
                    DecodeRollRequest(std::string_view(buffer).substr(4, size), request);
                buffer.erase(0, 4 + size);
                return ok;
            }
        }
        char chunk[16 * 1024];
        const long n = ReadSome(worker.input, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// Rolls the request on this thread and writes its answer.
void Answer(Worker& worker, const RollRequest& request) {
    std::string output, messages;
    CaptureMessages(&messages);
    const RunResult result = RollServed(request, worker.warm, output);
    CaptureMessages(nullptr);
    WriteFully(worker.answers, AnswerFrame(ExitStatus(result), output, messages));
}

// Puts the request's seed in the environment; when there is none to be had, answers with the
// failure instead and returns false.
bool SeedOrFail(Worker& worker, RunPlan& plan) {
    std::string messages;
    CaptureMessages(&messages);
    const bool seeded = SetRunSeed(plan);
    CaptureMessages(nullptr);
    if (!seeded)
        WriteFully(worker.answers, AnswerFrame(ExitStatus(RunResult::failed), {}, messages));
    return seeded;
}

void Finish(Worker& worker, RunResult result) {
    std::lock_guard lock(worker.mutex);
    worker.ended = true;
    worker.result = result;
    worker.ended_signal.notify_one();
}

// A request's thread where the plug-in seeds a thread at its first draw: it reads its request,
// rolls and answers, then joins the thread before it and makes the thread of the next request,
// so that making a thread is never on a request's way. `previous` has answered already.
void Serve(Worker& worker, std::thread previous) {
    RollRequest request;
    const bool got = ReadRequest(worker, request);
    if (got) {
        // This thread alone reads or writes the environment until its answer is written: the
        // next thread is made after, and the server sends no request before the answer.
        if (SeedOrFail(worker, request.plan)) Answer(worker, request);
    }
    if (previous.joinable()) previous.join();
    if (!got) return Finish(worker, RunResult::done);
    std::lock_guard lock(worker.mutex);
    std::thread self = std::move(worker.newest);
    try {
        worker.newest = std::thread(Serve, std::ref(worker), std::move(self));
    } catch (const std::system_error&) {
        worker.newest = std::move(self);
        worker.ended = true;
        worker.result = RunResult::failed;
        worker.ended_signal.notify_one();
    }
}

RunResult ServeAhead(Worker& worker) {
    std::unique_lock lock(worker.mutex);
    try {
        worker.newest = std::thread(Serve, std::ref(worker), std::thread());
    } catch (const std::system_error&) {
        Message("serve-worker cannot make a thread");
        return RunResult::failed;
    }
    worker.ended_signal.wait(lock, [&] { return worker.ended; });
    std::thread last = std::move(worker.newest);
    lock.unlock();
    last.join();
    return worker.result;
}

// Where a thread is seeded as it starts: the main thread reads each request and sets its seed,
// then starts its thread, which it joins once the next request has come (or the input ended).
RunResult ServeAfter(Worker& worker) {
    std::thread previous;
    for (;;) {
        auto request = std::make_unique<RollRequest>();
        const bool got = ReadRequest(worker, *request);
        if (previous.joinable()) previous.join();
        if (!got) return RunResult::done;
        if (!SeedOrFail(worker, request->plan)) continue;
        try {
            previous =
                std::thread([&worker, request = std::move(request)] { Answer(worker, *request); });
        } catch (const std::system_error&) {
            Message("serve-worker cannot make a thread");
            return RunResult::failed;
        }
    }
}

}  // namespace

std::string RequestFrame(const RollRequest& request) {
    const std::string payload = EncodeRollRequest(request);
    std::string frame;
    frame.reserve(4 + payload.size());
    PutU32(frame, payload.size());
    return frame + payload;
}

// A negative status travels as its two's complement, -1 as FF FF FF FF, and Work's cast to int
// restores it.
std::string AnswerFrame(int status, std::string_view output, std::string_view messages) {
    std::string frame;
    frame.reserve(kAnswerHeader + output.size() + messages.size());
    PutU32(frame, static_cast<std::uint32_t>(status));
    PutU32(frame, output.size());
    PutU32(frame, messages.size());
    frame += output;
    frame += messages;
    return frame;
}

AnswerSizes ReadAnswerHeader(std::string_view header) {
    return {static_cast<int>(GetU32(header.data())), GetU32(header.data() + 4),
            GetU32(header.data() + 8)};
}

RunResult WorkerMain(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) {
        Message("serve-worker is started by varns-roll serve");
        return RunResult::usage;
    }
    process::EndWithParent();
    auto worker = std::make_unique<Worker>();
    worker->answers = TakeStandardOutput();
    if (worker->answers < 0) {
        Message(std::string("serve-worker cannot keep its answers apart: ") + std::strerror(errno));
        return RunResult::failed;
    }
    worker->warm.plugin_path = arguments[0];
    worker->warm.rules_path = arguments[1];
    PrepareWarm(worker->warm);
    return PluginSeedsThreadsAtStart() ? ServeAfter(*worker) : ServeAhead(*worker);
}

}  // namespace host::serve
