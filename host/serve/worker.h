// serve's warm workers: a few varns-roll processes, started once, each with the plug-in loaded
// and the rules file read once, that roll the server's requests one at a time. A request is
// what a child varns-roll would take, its argument vector; a worker answers with what that
// child would give (standard output, standard error, exit status), byte for byte, because it
// runs the same plan on a new thread after setting VARNSGEN_SEED, from which the plug-in and
// Common seed a new thread.
//
// The protocol between the server and a worker, over the worker's standard input and output:
//   request: u32 size, then the arguments, each followed by a NUL (size bytes in all)
//   answer:  u32 status, u32 output size, u32 messages size, then the output and the messages
// (u32: four bytes, least significant first). A worker ends at the end of its input.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/serve/query.h"  // ChildSetup
#include "host/system/process_child.h"

namespace host::serve {

// The first argument that makes varns-roll a worker: `varns-roll <this> PLUGIN RULES`.
constexpr std::string_view kWorkerCommand = "serve-worker";

// A worker's life: its arguments are the plug-in's path and the rules file's ("" for none), as
// every request names them. Rolls each request read from standard input and writes its answer
// to standard output; returns 0 at the end of the input, 2 for wrong arguments. Main thread.
int WorkerMain(const std::vector<std::string>& arguments);

// The protocol's frames (pure; any thread).
std::string RequestFrame(const std::vector<std::string>& arguments);
// The arguments of a request's `payload` (the bytes after its size); false when it is malformed.
bool ParseRequest(std::string_view payload, std::vector<std::string>& arguments);
std::string AnswerFrame(int status, std::string_view output, std::string_view messages);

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

// `jobs` workers and a queue of at most `queue` requests waiting for one. A request goes to an
// idle worker straight from the thread that submits it; each worker has a thread of the server
// that reads its answers, hands them on and gives the worker its next request from the queue.
// A worker that ends, or is ended, is replaced before it takes another request.
class Workers {
public:
    using Done = std::function<void(Result)>;
    using Ticket = std::uint64_t;  // a request's number, from 1

    // Every worker is started with `setup`'s program, plug-in and rules file, as the requests
    // name them.
    Workers(ChildSetup setup, std::size_t jobs, std::size_t queue);
    ~Workers();  // as Stop
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Starts the workers and their threads. False with `error` when one cannot start. Once.
    bool Start(std::string& error);

    // Queues a roll of `arguments` (the program's path first, which the worker ignores);
    // `done` gets its result once, on a worker's thread or in End or Stop. Returns its ticket,
    // or 0 (and `done` is not called) when the queue is full or the workers stop.
    Ticket Submit(std::vector<std::string> arguments, const Limits& limits, Done done);

    // Ends the roll of `ticket` with `why` (End::timed_out or End::abandoned): it leaves the
    // queue, or its worker is ended and replaced. Nothing once its `done` has been called. Any
    // thread.
    void End(Ticket ticket, serve::End why);

    // Submit and wait at most `time` for the result (then End::timed_out). Not on a worker's
    // thread.
    Result Run(std::vector<std::string> arguments, const Limits& limits,
               std::chrono::milliseconds time);

    // Ends every worker (a roll in progress gets End::stopped), answers what waits with
    // End::stopped, and joins the threads. Any thread but a worker's; more than once is fine.
    void Stop();

private:
    struct Job {
        Ticket ticket = 0;
        std::vector<std::string> arguments;
        Limits limits;
        Done done;
    };
    struct Slot;

    void Work(Slot& slot);
    bool Launch(Slot& slot, std::string& error);
    void Give(Slot& slot, Job job, std::unique_lock<std::mutex>& lock);
    void Finish(Slot& slot, Result result);

    const ChildSetup setup_;
    const std::size_t jobs_, queue_limit_;
    std::mutex mutex_;  // guards everything below and each slot's job
    std::deque<Job> waiting_;
    std::vector<Slot*> idle_;  // the most recently idle last
    Ticket next_ticket_ = 1;
    bool stopped_ = false;
    std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace host::serve
