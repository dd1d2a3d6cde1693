// The server's pool of warm workers (host/serve/worker.h), run on the server's own I/O threads:
// each worker's channel is read and written asynchronously, as the connections are, so that no
// thread waits for a worker. The workers are spread over the server's I/O contexts; a request
// goes to an idle worker of the context that submits it where there is one (so that its whole
// way is on one thread), else to any idle one; its answer is read on the worker's context and
// handed on from there. Where the server may run on several CPUs, worker i is kept on the i-th
// of them (UsableCpuNumbers), so that the thread it makes for each request starts on the CPU
// of the thread before it instead of waking another. At most `jobs` workers roll at once and at
// most `queue` requests wait; a worker that ends, or is ended, is replaced (on its CPU) before
// it takes another request.
#pragma once

#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/serve/query.h"  // ChildSetup
#include "host/serve/roll_request.h"

namespace host::serve {

struct Limits {
    std::size_t max_output = 0;  // bytes of output; past them the roll is ended
    std::size_t max_error = 0;   // bytes of messages kept
};

enum class End {
    exited,     // the roll ended by itself: `status` is its exit status (a worker that crashed:
                // 128 + the signal's number, or the Windows exit code)
    timed_out,  // ended by Workers::End(ticket, End::timed_out); its worker is replaced
    too_large,  // the output passed max_output; the worker was ended and is replaced
    stopped,    // the server is stopping; the roll was ended (or never started)
    abandoned,  // ended by Workers::End(ticket, End::abandoned): its client left
    failed,     // no worker could be started: `error` says why
};

struct Result {
    End end = End::failed;
    int status = -1;
    std::string output;  // standard output, whole for End::exited
    std::string error;   // the messages (at most max_error bytes), or why no worker started
};

class Workers {
public:
    using Done = std::function<void(Result)>;
    using Ticket = std::uint64_t;  // a request's number, from 1

    // Every worker is started with `setup`'s program, plug-in and rules file, as the requests
    // name them; worker i does its I/O on contexts[i % contexts.size()], which outlive this
    // object, each run by one thread alone.
    Workers(std::vector<boost::asio::io_context*> contexts, ChildSetup setup, std::size_t jobs,
            std::size_t queue);
    ~Workers();  // as Stop; then ends and waits for every worker
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Starts the workers. False with `error` when one cannot start. Once, before `io` runs.
    bool Start(std::string& error);

    // Queues a roll of `request`, on a worker of `local` where one is idle; `done` gets its
    // result once: on an I/O thread, or in End or Stop. Returns its ticket, or 0 (and `done` is
    // not called) when the queue is full or the workers stop. Any thread.
    Ticket Submit(const RollRequest& request, const Limits& limits, Done done,
                  const boost::asio::io_context* local = nullptr);

    // Ends the roll of `ticket` with `why` (End::timed_out or End::abandoned): it leaves the
    // queue, or its worker is ended and replaced. Nothing once its `done` has been called. Any
    // thread.
    void End(Ticket ticket, serve::End why);

    // Ends every worker (a roll in progress gets End::stopped once `io` runs its handlers) and
    // answers what waits with End::stopped. Any thread; more than once is fine.
    void Stop();

private:
    struct Job {
        Ticket ticket = 0;
        std::string frame;
        Limits limits;
        Done done;
    };
    struct Slot;

    bool Launch(Slot& slot, std::string& error);
    void Attach(Slot& slot);
    void Read(Slot& slot);
    void Take(Slot& slot, std::size_t n);
    void Ended(Slot& slot);
    void LaunchLater(Slot& slot);
    void Give(Slot& slot, Job job, std::unique_lock<std::mutex>& lock);
    void Finish(Slot& slot, std::optional<Result> result);

    const std::vector<boost::asio::io_context*> contexts_;
    const ChildSetup setup_;
    const std::size_t jobs_, queue_limit_;
    std::mutex mutex_;  // guards everything below and each slot's job, ending and life
    std::deque<Job> waiting_;
    std::vector<Slot*> idle_;  // the most recently idle last
    Ticket next_ticket_ = 1;
    bool stopped_ = false;
    std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace host::serve
