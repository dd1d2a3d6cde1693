/*
 * Holds both ends of a pipe protocol: the loop that rolls requests inside a worker process, and
 * the server's pool that feeds such processes and collects their answers. A request is written by
 * the thread that submits it or by the slot's own thread; the answer is read on the slot's thread,
 * which calls `done` and then takes the next waiting request. One mutex covers the queue, the idle
 * list, the stop flag and each slot's job, and callbacks run with it released. A roll is cut short
 * by killing its process: the read then fails, and the slot's thread launches a replacement and
 * reports the result.
 */
#include "host/serve/worker.h"

#include <cerrno>
#include <cstring>
#include <future>
#include <new>
#include <optional>
#include <vector>

#include "host/catalog/statuses.h"
#include "host/cli/cli.h"
#include "host/output/output.h"
#include "host/run/run.h"
#include "host/serve/pages.h"
#include "host/system/system.h"

namespace host::serve {
namespace {

// A size above this ends the worker's loop before any memory is taken for the payload.
constexpr std::size_t kMaxRequest = 1 << 20;  // bytes of one request's arguments
// Three u32: the status at offset 0, the output's size at 4, the messages' size at 8.
constexpr std::size_t kAnswerHeader = 12;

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

// One request's roll, kept until its rolling thread has ended.
struct PendingRoll {
    // The rolling thread may outlive the call of Answer, so the plan, the chrome and the output it
    // was given live here and not on Answer's stack.
    ParseResult parsed;
    std::unique_ptr<HtmlChrome> chrome;
    std::string output;
    std::string messages;
    // Not joinable when the request was answered without a roll. It must be joined before this
    // object goes, since destroying a joinable std::thread terminates the process.
    std::thread roller;

    void Wait() {
        if (roller.joinable()) roller.join();
    }
};

// One request rolled as main rolls its command line (host/main.cpp: keep the two alike);
// `finish` gets its exit status once, when `roll.output` is complete (on the rolling thread,
// where there is one, which is left in `roll.roller`).
void Answer(const std::vector<std::string>& arguments, WarmPlugin& warm,
            const std::string& seed_variable, PendingRoll& roll,
            const std::function<void(int)>& finish) {
    try {
        // Drops the program's path, the first argument. A request without arguments is legal in
        // the protocol, so the empty vector is kept from stepping past its end.
        roll.parsed =
            ParseRun(std::vector<std::string>(arguments.begin() + (arguments.empty() ? 0 : 1),
                                              arguments.end()),
                     seed_variable);
        const ParseResult& parsed = roll.parsed;
        switch (parsed.action) {
            case ParseResult::usage_error:
                Message(parsed.text);
                return finish(kUsage);
            case ParseResult::print:
                if (parsed.plan.output.empty() || parsed.plan.output == "-") {
                    roll.output = parsed.text;
                    return finish(kDone);
                }
                return finish(ExitStatus(PrintText(parsed.text, parsed.plan.output)));
            case ParseResult::run:
                break;
        }
        if (!parsed.plan.serve_page.empty()) {
            std::string error;
            roll.chrome = MakePageChrome(parsed.plan.serve_page, error);
            if (roll.chrome == nullptr) {
                Message(error);
                return finish(kUsage);
            }
        }
        // The worker has one plug-in and one rules file prepared, so a request that names others
        // is refused instead of being rolled with the wrong ones.
        if (parsed.plan.plugin != warm.plugin_path || parsed.plan.rules != warm.rules_path) {
            Message("this worker rolls with the plug-in and rules file it was started with only");
            return finish(kFailed);
        }
        // `finish` is captured by copy because the caller's function object is a temporary that
        // may be gone before the roll ends.
        roll.roller = RunWarm(parsed.plan, warm, roll.chrome.get(), roll.output,
                              [finish](RunResult result) { finish(ExitStatus(result)); });
    } catch (const std::bad_alloc&) {
        // Drops a partly written output, so that the answer carries just the message and the
        // status.
        roll.output.clear();
        Message("out of memory");
        finish(kOutOfMemory);
    }
}

}  // namespace

// {"a", "bc"} becomes the size 5, then a NUL b c NUL. An empty argument is a lone NUL; an argument
// must not contain one itself, or it would be read back as two.
std::string RequestFrame(const std::vector<std::string>& arguments) {
    std::string payload;
    for (const std::string& argument : arguments) {
        payload += argument;
        payload += '\0';
    }
    std::string frame;
    PutU32(frame, payload.size());
    return frame + payload;
}

// The check of the last byte guarantees that each find below succeeds, so `end + 1` stays within
// the payload. An empty payload is well formed and gives no arguments.
bool ParseRequest(std::string_view payload, std::vector<std::string>& arguments) {
    arguments.clear();
    if (!payload.empty() && payload.back() != '\0') return false;
    while (!payload.empty()) {
        const std::size_t end = payload.find('\0');
        arguments.emplace_back(payload.substr(0, end));
        payload.remove_prefix(end + 1);
    }
    return true;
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

int WorkerMain(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) {
        Message("serve-worker is started by varns-roll serve");
        return kUsage;
    }
    process::EndWithParent();
    // Frames have no marker between them: one stray byte in this stream would shift every size
    // that the server reads after it.
    const int answers = TakeStandardOutput();
    if (answers < 0) {
        Message(std::string("serve-worker cannot keep its answers apart: ") + std::strerror(errno));
        return kFailed;
    }
    // What a child of the server would read for a command line without --seed.
    const std::string seed_variable =
        GetEnvironment(std::string(kSeedVariable).c_str()).value_or("");
    WarmPlugin warm;
    warm.plugin_path = arguments[0];
    warm.rules_path = arguments[1];
    PrepareWarm(warm);
    // A roll's thread writes its answer just before it ends; it is joined once the next
    // request has come, so that the worker wakes once a request.
    std::unique_ptr<PendingRoll> previous;
    for (;;) {
        char size[4];
        std::vector<std::string> request;
        bool read = ReadFully(0, size, sizeof size);
        const std::uint32_t n = read ? GetU32(size) : 0;
        std::string payload(read && n <= kMaxRequest ? n : 0, '\0');
        read = read && n <= kMaxRequest && ReadFully(0, payload.data(), n) &&
               ParseRequest(payload, request);
        // Comes before the test of `read`, so that at the end of the input a roll still in
        // progress finishes and sends its answer. It also keeps two rolls from overlapping.
        if (previous) previous->Wait();
        if (!read) return 0;  // the end of the input, or a request that is none
        auto roll = std::make_unique<PendingRoll>();
        PendingRoll* current = roll.get();
        CaptureMessages(&current->messages);
        // `current` stays valid when `roll` is moved into `previous` below: the pointer changes
        // hands, the object does not move.
        Answer(request, warm, seed_variable, *current, [answers, current](int status) {
            // Capturing ends before the frame is built, so `messages` no longer grows while it is
            // copied.
            CaptureMessages(nullptr);
            WriteFully(answers, AnswerFrame(status, current->output, current->messages));
        });
        previous = std::move(roll);
    }
}

// ---- The server's side.

struct Workers::Slot {
    // Launch starts a replacement in this same member, so the slot and its thread outlast the
    // processes they serve.
    process::Process process;
    std::thread thread;
    bool live = false;                 // started and not yet seen to end
    // Finish empties this before it calls `done`, so a late End for the same ticket finds nothing
    // to kill.
    std::optional<Job> job;            // the request it rolls
    std::optional<serve::End> ending;  // why End or Stop ended it
};

Workers::Workers(ChildSetup setup, std::size_t jobs, std::size_t queue)
    : setup_(std::move(setup)), jobs_(jobs), queue_limit_(queue) {}

Workers::~Workers() {
    Stop();
}

// Under the lock, so that Stop either ends this worker or keeps it from starting.
bool Workers::Launch(Slot& slot, std::string& error) {
    if (stopped_) {
        error = "the server is stopping";
        return false;
    }
    if (!slot.process.Start(
            {setup_.program, std::string(kWorkerCommand), setup_.plugin, setup_.rules}, error)) {
        return false;
    }
    slot.live = true;
    return true;
}

// After a failure the workers already launched stay in slots_ without threads; Stop still kills
// them and skips the joins.
bool Workers::Start(std::string& error) {
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < jobs_; ++i) {
            slots_.push_back(std::make_unique<Slot>());
            if (!Launch(*slots_.back(), error)) return false;
        }
        // Submit takes from the back, so the reversed order makes the first slot the first to be
        // used: three slots are stored as 2, 1, 0.
        for (auto it = slots_.rbegin(); it != slots_.rend(); ++it)
            idle_.push_back(it->get());
    }
    for (auto& slot : slots_)
        slot->thread = std::thread([this, s = slot.get()] { Work(*s); });
    return true;
}

// Hands `job` to the idle `slot`: the request goes to its worker from this thread. Releases the
// lock.
void Workers::Give(Slot& slot, Job job, std::unique_lock<std::mutex>& lock) {
    // Built before the job is moved into the slot, which takes the arguments along.
    const std::string frame = RequestFrame(job.arguments);
    slot.job = std::move(job);
    // The write can block on a full pipe, so it must not hold up the other threads. The job is
    // already in the slot, where Work finds its limits when the answer comes.
    lock.unlock();
    if (!slot.process.Write(frame)) slot.process.Kill();  // it has gone: its thread sees it
}

Workers::Ticket Workers::Submit(std::vector<std::string> arguments, const Limits& limits,
                                Done done) {
    std::unique_lock lock(mutex_);
    // A request waits only while no slot is idle; Finish keeps the same rule by emptying the queue
    // before a slot becomes idle.
    if (stopped_ || (idle_.empty() && waiting_.size() >= queue_limit_)) return 0;
    Job job{next_ticket_++, std::move(arguments), limits, std::move(done)};
    const Ticket ticket = job.ticket;
    if (idle_.empty()) {
        waiting_.push_back(std::move(job));
        return ticket;
    }
    Slot* slot = idle_.back();
    idle_.pop_back();
    Give(*slot, std::move(job), lock);
    return ticket;
}

// A waiting request is answered here, on the caller's thread. For a rolling one the reason is
// noted and the process killed under the lock, so the slot cannot pass to another request in
// between.
void Workers::End(Ticket ticket, serve::End why) {
    std::unique_lock lock(mutex_);
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (it->ticket != ticket) continue;
        Job job = std::move(*it);
        waiting_.erase(it);
        lock.unlock();
        Result result;
        result.end = why;
        job.done(std::move(result));
        return;
    }
    for (auto& slot : slots_) {
        if (slot->job && slot->job->ticket == ticket) {
            slot->ending = why;
            slot->process.Kill();  // its thread answers
            return;
        }
    }
}

Result Workers::Run(std::vector<std::string> arguments, const Limits& limits,
                    std::chrono::milliseconds time) {
    // Shared because std::function needs a callable that can be copied, and a promise cannot be.
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    const Ticket ticket = Submit(std::move(arguments), limits, [promise](Result result) {
        promise->set_value(std::move(result));
    });
    if (ticket == 0) {
        Result result;
        result.end = serve::End::stopped;
        return result;
    }
    // End makes `done` run, so get() still returns after a timeout. An answer that was handed over
    // just before is returned whole, as End no longer finds the ticket.
    if (future.wait_for(time) == std::future_status::timeout) End(ticket, serve::End::timed_out);
    return future.get();
}

void Workers::Stop() {
    std::deque<Job> left;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // Taken out under the lock, answered after it: a `done` that calls back into the pool
        // would otherwise deadlock.
        left.swap(waiting_);
        for (auto& slot : slots_)
            slot->process.Kill();
    }
    for (Job& job : left) {
        Result result;
        result.end = serve::End::stopped;
        job.done(std::move(result));
    }
    for (auto& slot : slots_)
        if (slot->thread.joinable()) slot->thread.join();
}

// The slot's request is answered: its `done` gets `result`, then the slot takes the next
// request that waits, or becomes idle.
void Workers::Finish(Slot& slot, Result result) {
    std::unique_lock lock(mutex_);
    std::optional<Job> job;
    job.swap(slot.job);
    lock.unlock();
    // There is no job when an idle worker died; its result is dropped and the replacement joins
    // the idle list below.
    if (job) job->done(std::move(result));
    lock.lock();
    if (stopped_ || !slot.live) return;
    if (waiting_.empty()) {
        idle_.push_back(&slot);
        return;
    }
    Job next = std::move(waiting_.front());
    waiting_.pop_front();
    Give(slot, std::move(next), lock);
}

void Workers::Work(Slot& slot) {
    for (;;) {
        Result result;
        bool too_large = false;
        char header[kAnswerHeader];
        // The thread also blocks here while its slot is idle, so the death of an idle worker is
        // noticed at once.
        if (slot.process.ReadExactly(header, sizeof header)) {
            Limits limits;
            {
                std::lock_guard lock(mutex_);
                if (slot.job) limits = slot.job->limits;
            }
            const std::size_t output_size = GetU32(header + 4);
            const std::size_t messages_size = GetU32(header + 8);
            too_large = output_size > limits.max_output || messages_size > limits.max_output;
            if (too_large) {
                slot.process.Kill();
            } else {
                result.output.resize(output_size);
                result.error.resize(messages_size);
                if (slot.process.ReadExactly(result.output.data(), output_size) &&
                    slot.process.ReadExactly(result.error.data(), messages_size)) {
                    // Cut only after the messages were read whole; bytes left in the pipe would be
                    // taken for the next header.
                    if (result.error.size() > limits.max_error)
                        result.error.resize(limits.max_error);
                    result.end = serve::End::exited;
                    result.status = static_cast<int>(GetU32(header));
                    Finish(slot, std::move(result));
                    continue;
                }
            }
        }
        // The worker has ended: it crashed, or End or Stop ended it, or its output was too large.
        const int status = slot.process.Reap();
        result = Result{};
        std::unique_lock lock(mutex_);
        slot.live = false;
        std::erase(idle_, &slot);
        // Stopping outranks too_large, which outranks End's reason. A roll killed for its time
        // thus reports timed_out and keeps status -1; only `exited` carries the reaped status.
        result.end = too_large ? serve::End::too_large : slot.ending.value_or(serve::End::exited);
        if (stopped_) result.end = serve::End::stopped;
        if (result.end == serve::End::exited) result.status = status;
        slot.ending.reset();
        std::string error;
        // The old request is answered after this loop, so that Finish can hand the new process the
        // next one. The lock is free during the sleep, which lets Stop in.
        while (!Launch(slot, error) && !stopped_) {
            // It cannot start now (out of processes or memory): again in a moment.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            lock.lock();
        }
        const bool stopping = stopped_;
        lock.unlock();
        Finish(slot, std::move(result));
        if (stopping) return;
    }
}

}  // namespace host::serve
