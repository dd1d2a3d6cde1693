#include "host/serve/workers.h"

#include <algorithm>
#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstring>

#include "host/serve/worker.h"
#include "host/system/child_stream.h"
#include "host/system/process_child.h"
#include "host/system/system.h"

namespace host::serve {
namespace {

namespace net = boost::asio;

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr auto kLaunchRetry = std::chrono::milliseconds(100);

}  // namespace

// A worker and what its channel has brought of the answer so far. The stream, the watch, the
// answer and the timer belong to its context's thread; `live`, `job` and `ending` to
// Workers::mutex_.
struct Workers::Slot {
    explicit Slot(net::io_context& io) : home(&io), executor(io.get_executor()), retry(io) {}

    const net::io_context* home;
    net::io_context::executor_type executor;
    int cpu = -1;  // the CPU its worker is kept on, or none
    process::Process process;
    std::optional<process::ChildStream> stream;
    std::optional<process::ExitWatch> exit;
    net::steady_timer retry;
    std::string outgoing;  // the request being written
    std::array<char, kReadChunk> chunk{};
    std::string header;                // the answer's first kAnswerHeader bytes
    std::optional<AnswerSizes> sizes;  // once the header is whole
    Result answer;                     // its output and messages so far
    bool too_large = false;            // the answer is past its limit: dropped until the end

    bool live = false;                 // started and not yet seen to end
    std::optional<Job> job;            // the request it rolls
    std::optional<serve::End> ending;  // why End or Stop ended it
};

Workers::Workers(std::vector<net::io_context*> contexts, ChildSetup setup, std::size_t jobs,
                 std::size_t queue)
    : contexts_(std::move(contexts)), setup_(std::move(setup)), jobs_(jobs), queue_limit_(queue) {}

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
            {setup_.program, std::string(kWorkerCommand), setup_.plugin, setup_.rules}, error,
            slot.cpu)) {
        return false;
    }
    slot.live = true;
    return true;
}

// On the slot's context (or before the I/O runs): the new worker's channel read from now on.
void Workers::Attach(Slot& slot) {
    slot.stream.emplace(slot.executor, process::NativeChannel(slot.process.TakeChannel()));
    slot.exit.emplace(slot.executor, slot.process);
    slot.exit->Wait(*slot.stream, [&slot](bool ended) {
        boost::system::error_code ec;
        if (ended && slot.stream) slot.stream->close(ec);  // the read sees it end
    });
    Read(slot);
}

void Workers::Read(Slot& slot) {
    slot.stream->async_read_some(net::buffer(slot.chunk),
                                 [this, &slot](boost::system::error_code ec, std::size_t n) {
                                     if (ec) return Ended(slot);
                                     Take(slot, n);
                                     Read(slot);
                                 });
}

// The `n` bytes just read, into the answer: once it is whole, its request is answered.
void Workers::Take(Slot& slot, std::size_t n) {
    std::string_view bytes(slot.chunk.data(), n);
    while (!bytes.empty() && !slot.too_large) {
        if (!slot.sizes) {
            const std::size_t want = kAnswerHeader - slot.header.size();
            slot.header.append(bytes.substr(0, want));
            bytes.remove_prefix(std::min(want, bytes.size()));
            if (slot.header.size() < kAnswerHeader) return;
            slot.sizes = ReadAnswerHeader(slot.header);
            Limits limits;
            {
                std::lock_guard lock(mutex_);
                if (slot.job) limits = slot.job->limits;
            }
            if (slot.sizes->output > limits.max_output ||
                slot.sizes->messages > limits.max_output) {
                slot.too_large = true;
                slot.process.Kill();  // its channel's end answers the request
                return;
            }
            slot.answer.output.reserve(slot.sizes->output);
            slot.answer.error.reserve(slot.sizes->messages);
        }
        auto fill = [&bytes](std::string& into, std::size_t size) {
            const std::size_t take = std::min(size - into.size(), bytes.size());
            into.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
        };
        fill(slot.answer.output, slot.sizes->output);
        if (slot.answer.output.size() == slot.sizes->output)
            fill(slot.answer.error, slot.sizes->messages);
        if (slot.answer.output.size() < slot.sizes->output ||
            slot.answer.error.size() < slot.sizes->messages) {
            return;
        }
        Result result = std::move(slot.answer);
        slot.answer = Result{};
        slot.header.clear();
        result.end = serve::End::exited;
        result.status = slot.sizes->status;
        slot.sizes.reset();
        {
            std::lock_guard lock(mutex_);
            if (slot.job && result.error.size() > slot.job->limits.max_error)
                result.error.resize(slot.job->limits.max_error);
        }
        Finish(slot, std::move(result));
    }
}

// The worker's channel has ended: it crashed, or End or Stop ended it, or its output was too
// large. Its request is answered, and a new worker takes its place.
void Workers::Ended(Slot& slot) {
    slot.process.Kill();
    const int status = slot.process.Reap();
    if (slot.exit) slot.exit->Cancel();
    slot.exit.reset();
    slot.stream.reset();
    Result result;
    std::unique_lock lock(mutex_);
    slot.live = false;
    std::erase(idle_, &slot);
    result.end = slot.too_large ? serve::End::too_large : slot.ending.value_or(serve::End::exited);
    if (stopped_) result.end = serve::End::stopped;
    if (result.end == serve::End::exited) result.status = status;
    slot.ending.reset();
    slot.too_large = false;
    slot.header.clear();
    slot.sizes.reset();
    slot.answer = Result{};
    std::string error;
    const bool launched = !stopped_ && Launch(slot, error);
    const bool stopping = stopped_;
    lock.unlock();
    if (launched) Attach(slot);
    Finish(slot, std::move(result));
    if (!launched && !stopping) LaunchLater(slot);
}

// A worker that cannot start now (out of processes or memory): again in a moment.
void Workers::LaunchLater(Slot& slot) {
    slot.retry.expires_after(kLaunchRetry);
    slot.retry.async_wait([this, &slot](boost::system::error_code ec) {
        if (ec) return;
        std::unique_lock lock(mutex_);
        std::string error;
        if (stopped_) return;
        if (!Launch(slot, error)) {
            lock.unlock();
            return LaunchLater(slot);
        }
        lock.unlock();
        Attach(slot);
        Finish(slot, std::nullopt);
    });
}

bool Workers::Start(std::string& error) {
    const std::vector<int> cpus = UsableCpuNumbers();
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < jobs_; ++i) {
        slots_.push_back(std::make_unique<Slot>(*contexts_[i % contexts_.size()]));
        if (cpus.size() > 1) slots_.back()->cpu = cpus[i % cpus.size()];
        if (!Launch(*slots_.back(), error)) return false;
        Attach(*slots_.back());
    }
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it)
        idle_.push_back(it->get());
    return true;
}

// Hands `job` to the idle `slot`: its request is written on the slot's context (at once when
// that is the calling thread's), unless the worker has ended (and the job been answered) by
// then. Releases the lock.
void Workers::Give(Slot& slot, Job job, std::unique_lock<std::mutex>& lock) {
    std::string frame = std::move(job.frame);
    const Ticket ticket = job.ticket;
    slot.job = std::move(job);
    lock.unlock();
    net::dispatch(slot.executor, [this, &slot, ticket, frame = std::move(frame)]() mutable {
        {
            std::lock_guard guard(mutex_);
            if (!slot.job || slot.job->ticket != ticket || !slot.stream) return;
        }
        slot.outgoing = std::move(frame);
        net::async_write(*slot.stream, net::buffer(slot.outgoing),
                         [&slot](boost::system::error_code ec, std::size_t) {
                             if (ec) slot.process.Kill();  // it has gone: the read sees it
                         });
    });
}

Workers::Ticket Workers::Submit(const RollRequest& request, const Limits& limits, Done done,
                                const net::io_context* local) {
    std::string frame = RequestFrame(request);
    std::unique_lock lock(mutex_);
    if (stopped_ || (idle_.empty() && waiting_.size() >= queue_limit_)) return 0;
    Job job{next_ticket_++, std::move(frame), limits, std::move(done)};
    const Ticket ticket = job.ticket;
    if (idle_.empty()) {
        waiting_.push_back(std::move(job));
        return ticket;
    }
    // The most recently idle worker of `local`, else the most recently idle one.
    auto chosen = std::find_if(idle_.rbegin(), idle_.rend(),
                               [local](const Slot* slot) { return slot->home == local; });
    if (chosen == idle_.rend()) chosen = idle_.rbegin();
    Slot* slot = *chosen;
    idle_.erase(std::next(chosen).base());
    Give(*slot, std::move(job), lock);
    return ticket;
}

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
            slot->process.Kill();  // its channel's end answers
            return;
        }
    }
}

void Workers::Stop() {
    std::deque<Job> left;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        left.swap(waiting_);
        for (auto& slot : slots_)
            slot->process.Kill();
    }
    for (Job& job : left) {
        Result result;
        result.end = serve::End::stopped;
        job.done(std::move(result));
    }
}

// The slot's request is answered (`result`; none for a slot that had none): its `done` gets it,
// then the slot takes the next request that waits, or becomes idle.
void Workers::Finish(Slot& slot, std::optional<Result> result) {
    std::unique_lock lock(mutex_);
    std::optional<Job> job;
    job.swap(slot.job);
    lock.unlock();
    if (job && result) job->done(std::move(*result));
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

}  // namespace host::serve
