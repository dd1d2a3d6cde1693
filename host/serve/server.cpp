#include "host/serve/server.h"

#include <fmt/format.h>

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <csignal>
#include <cstdio>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "host/catalog/words.h"
#include "host/output/output.h"  // Message
#include "host/serve/pages.h"
#include "host/serve/routes.h"
#include "host/serve/workers.h"
#include "host/system/process_child.h"
#include "host/system/system.h"
#include "host/view/text.h"  // WithoutLineEnd

namespace host::serve {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxConnections = 4096;     // whatever the limit of open files allows
constexpr std::size_t kReservedFiles = 64;        // kept free of connections, besides the workers'
constexpr auto kIdle = std::chrono::seconds(30);  // before a request's first byte; for a write
constexpr auto kHeaderTime = std::chrono::seconds(5);  // from a request's first byte to its end
constexpr std::size_t kMaxError = 64 * 1024;           // a roll's messages kept
constexpr auto kAcceptPause = std::chrono::milliseconds(10);  // after running out of files
constexpr auto kResetLook = std::chrono::milliseconds(100);   // a half-closed client's socket

// Every answer carries these: the page fetches nothing, runs no script and is never framed;
// an answer with its own `policy` (the page file) carries that one instead.
void SecurityHeaders(http::fields& fields, const std::string& policy) {
    fields.set("Content-Security-Policy",
               policy.empty() ? "default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
                                "frame-ancestors 'none'"
                              : policy);
    fields.set("X-Content-Type-Options", "nosniff");
    fields.set("Referrer-Policy", "no-referrer");
    fields.set(http::field::cache_control, "no-store");
}

std::uint32_t NewSeed() {
    static thread_local std::mt19937 source{std::random_device{}()};
    return static_cast<std::uint32_t>(source());
}

struct Answer {
    http::status status = http::status::ok;
    std::string body;
    std::string content_type = "text/html; charset=utf-8";
    std::string location;     // for 303
    std::string disposition;  // for a download
    std::string policy;       // its Content-Security-Policy; empty: the server's own
    bool retry = false;       // 503: Retry-After
    bool allow = false;       // 405: Allow
    bool close = false;       // close the connection after it
};

Answer Error(http::status status, std::string_view message) {
    Answer a;
    a.status = status;
    a.body = ErrorPage(static_cast<int>(status), http::obsolete_reason(status), message);
    return a;
}

class Session;

// The connections, for choosing which to close when there are too many: a connection that
// waits for a request (idle) goes first, then one still sending its header, then one whose
// answer is being written; one waiting for its roll is never closed. Any thread.
class Connections {
public:
    enum class Phase { idle, header, rolling, writing };

    struct Entry {
        std::weak_ptr<Session> session;
        Phase phase = Phase::idle;
        Clock::time_point since;
        bool closing = false;
    };
    using Handle = std::list<Entry>::iterator;

    Handle Add(std::weak_ptr<Session> session) {
        std::lock_guard lock(mutex_);
        entries_.push_front({std::move(session), Phase::idle, Clock::now(), false});
        return entries_.begin();
    }
    void Remove(Handle handle) {
        std::lock_guard lock(mutex_);
        entries_.erase(handle);
    }
    void Set(Handle handle, Phase phase) {
        std::lock_guard lock(mutex_);
        handle->phase = phase;
        handle->since = Clock::now();
    }
    std::size_t Count() {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }
    // The connection to close to make room: the one longest in the first phase of the order
    // above that has any; null when every connection waits for its roll.
    std::shared_ptr<Session> Victim() {
        std::lock_guard lock(mutex_);
        Entry* best = nullptr;
        for (Entry& entry : entries_) {
            if (entry.closing || entry.phase == Phase::rolling) continue;
            if (best == nullptr || Rank(entry.phase) < Rank(best->phase) ||
                (entry.phase == best->phase && entry.since < best->since)) {
                best = &entry;
            }
        }
        if (best == nullptr) return nullptr;
        best->closing = true;
        return best->session.lock();
    }

private:
    static int Rank(Phase phase) {
        switch (phase) {
            case Phase::idle:
                return 0;
            case Phase::header:
                return 1;
            case Phase::writing:
                return 2;
            case Phase::rolling:
                break;
        }
        return 3;
    }

    std::mutex mutex_;
    std::list<Entry> entries_;
};

// One I/O context for each I/O thread, each run by its thread alone: a connection stays on the
// context that accepted it, and its roll goes to a worker of the same context where one is idle,
// so that a request's way takes no other thread and no wake-up of one.
std::vector<std::unique_ptr<net::io_context>> MakeContexts(std::size_t count) {
    std::vector<std::unique_ptr<net::io_context>> contexts;
    for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i)
        contexts.push_back(std::make_unique<net::io_context>(1));
    return contexts;
}

std::vector<net::io_context*> Pointers(const std::vector<std::unique_ptr<net::io_context>>& all) {
    std::vector<net::io_context*> pointers;
    for (const auto& context : all)
        pointers.push_back(context.get());
    return pointers;
}

// Declared in the order that lets the I/O contexts go first: their pending handlers hold the
// sessions, which remove themselves from `connections`; the workers' channels and the acceptors
// go before them.
struct Server {
    const Options& options;
    std::size_t max_connections = kMaxConnections;
    Connections connections;
    std::uint16_t port = 0;
    std::vector<std::unique_ptr<net::io_context>> contexts;
    Workers workers;
    std::vector<tcp::acceptor> acceptors;
    // Each acceptor's pause after running out of descriptors, made with the acceptors, while
    // descriptors are at hand: nothing new need be made when none is free.
    std::deque<net::steady_timer> accept_pauses;
    std::size_t next_context = 0;  // the context of the next connection; the accepting thread's

    Server(const Options& o, std::size_t threads)
        : options(o),
          contexts(MakeContexts(threads)),
          workers(Pointers(contexts), o.setup, o.jobs, o.queue) {}

    // The context of the acceptors, the signals and the trial roll.
    net::io_context& first() { return *contexts.front(); }

    net::io_context& NextContext() { return *contexts[next_context++ % contexts.size()]; }

    void StopContexts() {
        for (const auto& context : contexts)
            context->stop();
    }
};

// A reply of the pages as the server's answer.
Answer FromReply(Reply reply) {
    Answer a;
    a.status = static_cast<http::status>(reply.status);
    a.body = std::move(reply.body);
    a.content_type = std::move(reply.content_type);
    a.location = std::move(reply.location);
    a.disposition = std::move(reply.disposition);
    a.policy = std::move(reply.policy);
    return a;
}

// The answer for a planned run, from its roll's result.
Answer RollAnswer(const Server& server, const Planned& planned, Result result) {
    switch (result.end) {
        case End::exited:
            break;
        case End::timed_out:
            return Error(http::status::gateway_timeout,
                         fmt::format("the roll took longer than {} ms and was stopped",
                                     server.options.timeout.count()));
        case End::too_large:
            return Error(
                http::status::internal_server_error,
                fmt::format("the output is larger than {} bytes", server.options.max_output));
        case End::stopped:
        case End::abandoned:
            return Error(http::status::service_unavailable, "the server is stopping");
        case End::failed:
            return Error(http::status::internal_server_error, result.error);
    }
    if (result.status != 0) {
        std::string message = WithoutLineEnd(result.error);
        if (message.empty())
            message = fmt::format("varns-roll ended with status {}", result.status);
        return Error(http::status::internal_server_error, message);
    }
    return FromReply(RunReply(planned.request, std::move(result.output)));
}

// True for 127.0.0.1, [::1] and localhost (any case) with the server's port; on port 80, which
// a browser leaves out, also without it.
bool HostAllowed(std::string_view host, std::uint16_t port) {
    const std::string suffix = fmt::format(":{}", port);
    std::string_view name = host;
    if (host.size() > suffix.size() && host.substr(host.size() - suffix.size()) == suffix) {
        name = host.substr(0, host.size() - suffix.size());
    } else if (port != 80) {
        return false;
    }
    return name == "127.0.0.1" || name == "[::1]" || SameIgnoringCase(name, "localhost");
}

// Whether another site's page made the browser send this request: as a subresource or a
// script's fetch (Sec-Fetch-Site cross-site or same-site, with a Sec-Fetch-Dest other than
// document; a link followed is a document), or with an Origin that is not this server's. No page
// here is meant to be embedded in or fetched by another, and refusing such a request before any
// work keeps another site from making the server roll.
bool FromAnotherSite(const http::request<http::empty_body>& request, std::uint16_t port) {
    const auto site = request.find("Sec-Fetch-Site");
    if (site != request.end() && (site->value() == "cross-site" || site->value() == "same-site")) {
        const auto dest = request.find("Sec-Fetch-Dest");
        if (dest == request.end() || dest->value() != "document") return true;
    }
    const auto origin = request.find(http::field::origin);
    if (origin == request.end()) return false;
    constexpr std::string_view kScheme = "http://";
    const std::string_view value = origin->value();
    return value.substr(0, kScheme.size()) != kScheme ||
           !HostAllowed(value.substr(kScheme.size()), port);
}

// True for a failure of the request's own syntax, which gets a 400 page; false for a connection
// that ended or timed out, which is closed without one.
bool Malformed(beast::error_code ec) {
    return ec.category() == beast::http::make_error_code(http::error::bad_line_ending).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

class Session : public std::enable_shared_from_this<Session> {
public:
    using Phase = Connections::Phase;

    // `context` is the one of `socket`, which it alone runs.
    Session(Server& server, tcp::socket socket, net::io_context& context)
        : server_(server), context_(context), stream_(std::move(socket)) {}
    ~Session() {
        if (registered_) server_.connections.Remove(entry_);
    }

    void Start() {
        entry_ = server_.connections.Add(weak_from_this());
        registered_ = true;
        ReadNext();
    }

    // Closes the connection to make room for another (on its own strand).
    void Evict() {
        net::post(stream_.get_executor(), [self = shared_from_this()] { self->Close(); });
    }

private:
    using Parser = http::request_parser<http::empty_body>;

    // Waits for the next request's first byte (idle), then for its header within kHeaderTime.
    void ReadNext() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.options.max_header));
        if (buffer_.size() > 0) return ReadHeader();
        server_.connections.Set(entry_, Phase::idle);
        stream_.expires_after(kIdle);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return self->Close();
                                    self->buffer_.commit(n);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader() {
        server_.connections.Set(entry_, Phase::header);
        stream_.expires_after(kHeaderTime);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (ec == http::error::header_limit) {
            // 414 when the request line alone is past the limit (the parser has no target
            // yet), else 431.
            const bool line_too_long = parser_->get().target().empty();
            Answer a = Error(line_too_long ? http::status::uri_too_long
                                           : http::status::request_header_fields_too_large,
                             fmt::format("the request line and headers are larger than {} bytes",
                                         server_.options.max_header));
            a.close = true;
            return Send(std::move(a), false);
        }
        if (ec == http::error::body_limit) {
            // A body too large for the parser's default: no request here has one.
            Answer a = Error(http::status::payload_too_large, "a request here has no body");
            a.close = true;
            return Send(std::move(a), false);
        }
        if (Malformed(ec)) {
            Answer a = Error(http::status::bad_request,
                             "the request is not well-formed HTTP: " + ec.message());
            a.close = true;
            return Send(std::move(a), false);
        }
        if (ec) return Close();
        arrived_ = Clock::now();
        const auto& request = parser_->get();
        head_ = request.method() == http::verb::head;
        keep_alive_ = request.keep_alive();
        interim_ok_ = request.version() >= 11;
        Route(request);
    }

    void Route(const http::request<http::empty_body>& request) {
        // Equal values pass the parser; any repeat is refused, as a proxy might read another.
        if (request.count(http::field::content_length) > 1) {
            return Refuse(Error(http::status::bad_request,
                                "the request is not well-formed HTTP: more than one "
                                "Content-Length"));
        }
        // No request here has a body: a Transfer-Encoding of any value is one that a proxy
        // in front might read as a body, and so a way to smuggle a second request.
        if (request.count(http::field::transfer_encoding) > 0) {
            return Refuse(Error(http::status::bad_request,
                                "the request is not well-formed HTTP: a Transfer-Encoding on a "
                                "request without a body"));
        }
        if (request.count(http::field::host) != 1)
            return Refuse(Error(http::status::bad_request, "the request names no single Host"));
        if (!HostAllowed(request[http::field::host], server_.port)) {
            return Refuse(Error(http::status::misdirected_request,
                                "this server answers only for 127.0.0.1, [::1] and localhost "
                                "on its own port"));
        }
        if (FromAnotherSite(request, server_.port)) {
            return Refuse(Error(http::status::forbidden,
                                "another site's page asked for this; open it from a link or "
                                "from this server's own pages"));
        }
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            Answer a = Error(http::status::method_not_allowed, "only GET and HEAD are answered");
            a.allow = true;
            return Refuse(std::move(a));
        }
        if ((parser_->content_length() && *parser_->content_length() > 0) || parser_->chunked())
            return Refuse(Error(http::status::bad_request, "a GET or HEAD request has no body"));
        const auto [path, query] = SplitTarget(request.target());
        Planned planned = PlanRequest(path, query, server_.options.setup, NewSeed());
        if (!planned.run) return Send(FromReply(std::move(planned.reply)), true);
        Roll(std::move(planned));
    }

    // A worker rolls it; the answer is made on the worker's thread and sent from this
    // session's strand. Meanwhile the connection is watched (a client that leaves ends its roll)
    // and the request's time runs (a roll past it is ended: 504).
    void Roll(Planned planned) {
        Limits limits;
        limits.max_output = server_.options.max_output;
        limits.max_error = kMaxError;
        const Clock::time_point deadline = arrived_ + server_.options.timeout;
        if (Clock::now() >= deadline) {
            return Send(
                Error(http::status::gateway_timeout, "the request waited longer than its time"),
                true);
        }
        auto self = shared_from_this();
        auto shared = std::make_shared<const Planned>(std::move(planned));
        ticket_ = server_.workers.Submit(
            shared->roll, limits,
            [self, shared](Result result) {
                const bool left = result.end == End::abandoned;
                Answer a = left ? Answer{} : RollAnswer(self->server_, *shared, std::move(result));
                // At once where the worker's context is the connection's.
                net::dispatch(self->stream_.get_executor(),
                              [self, left, a = std::move(a)]() mutable {
                                  self->rolling_ = false;
                                  self->timer_.cancel();
                                  self->probe_.cancel();
                                  beast::error_code ec;
                                  self->stream_.socket().cancel(ec);  // the watch
                                  if (left) return self->Close();
                                  self->Send(std::move(a), true);
                              });
            },
            &context_);
        if (ticket_ == 0) {
            Answer a = Error(http::status::service_unavailable,
                             fmt::format("the server is busy: {} requests wait already; try "
                                         "again in a moment",
                                         server_.options.queue));
            a.retry = true;
            return Send(std::move(a), true);
        }
        server_.connections.Set(entry_, Phase::rolling);
        rolling_ = true;
        timer_.expires_at(deadline);
        timer_.async_wait([self](beast::error_code ec) {
            if (!ec && self->rolling_) self->server_.workers.End(self->ticket_, End::timed_out);
        });
        WatchClient();
    }

    // Reads from the connection while the roll runs: a reset ends the roll, and so does the
    // end of its input once WatchHalfClosed finds the client gone; bytes of a next request are
    // kept for after the answer. A read, not a wait for readiness, so that nothing wakes the
    // server until the client sends or leaves.
    void WatchClient() {
        if (buffer_.size() > 0) return;  // a next request is here already
        stream_.socket().async_read_some(
            buffer_.prepare(4096),
            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                self->buffer_.commit(n);
                if (!self->rolling_ || ec == net::error::operation_aborted) return;
                if (ec == net::error::eof) return self->WatchHalfClosed();
                if (ec) self->server_.workers.End(self->ticket_, End::abandoned);
            });
    }

    // The client has sent all it will: it has closed the connection, or only its sending half
    // (shutdown, as `nc -N` does) and waits for the answer. An HTTP/1.1 client takes interim
    // answers before the final one: a 100 Continue goes out, which a closed client's system
    // answers with a reset, seen at the next look at the socket's error; a half-closed one gets
    // its answer. An HTTP/1.0 client takes no interim answer: its roll runs to its end (or its
    // time). Either way the connection closes after the answer.
    void WatchHalfClosed() {
        keep_alive_ = false;
        if (!interim_ok_) return;
        // Written at once, or not at all: 25 bytes fit a socket's buffer unless the client reads
        // nothing, and such a client takes the answer whole at its end (or not).
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        tcp::socket& socket = stream_.socket();
        beast::error_code ec;
        socket.non_blocking(true, ec);
        const std::size_t sent =
            ec ? 0 : socket.send(net::buffer(kContinue.data(), kContinue.size()), 0, ec);
        beast::error_code ignored;
        socket.non_blocking(false, ignored);
        if (ec == net::error::would_block) return;
        if (ec || sent != kContinue.size()) return server_.workers.End(ticket_, End::abandoned);
        LookForReset();
    }

    // Every kResetLook while the roll runs: a reset from the client (its socket's pending error)
    // ends the roll.
    void LookForReset() {
        probe_.expires_after(kResetLook);
        probe_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || !self->rolling_) return;
            net::detail::socket_option::integer<SOL_SOCKET, SO_ERROR> error;
            beast::error_code get_ec;
            self->stream_.socket().get_option(error, get_ec);
            if (get_ec || error.value() != 0)
                return self->server_.workers.End(self->ticket_, End::abandoned);
            self->LookForReset();
        });
    }

    // An answer after which the connection closes: the request was not one to go on from.
    void Refuse(Answer a) {
        a.close = true;
        Send(std::move(a), true);
    }

    void Send(Answer a, bool parsed) {
        server_.connections.Set(entry_, Phase::writing);
        auto response = std::make_shared<http::response<http::string_body>>();
        response->version(11);
        response->result(a.status);
        SecurityHeaders(*response, a.policy);
        response->set(http::field::content_type, a.content_type);
        if (!a.location.empty()) response->set(http::field::location, a.location);
        if (!a.disposition.empty()) response->set(http::field::content_disposition, a.disposition);
        if (a.retry) response->set(http::field::retry_after, "1");
        if (a.allow) response->set(http::field::allow, "GET, HEAD");
        const bool keep = parsed && keep_alive_ && !a.close;
        response->keep_alive(keep);
        response->content_length(a.body.size());
        if (!(parsed && head_)) response->body() = std::move(a.body);
        stream_.expires_after(kIdle);
        // A HEAD answer keeps the Content-Length of the body it leaves out.
        auto serializer = std::make_shared<http::response_serializer<http::string_body>>(*response);
        if (parsed && head_) serializer->split(true);
        WriteAll(response, serializer, keep, parsed && head_);
    }

    void WriteAll(std::shared_ptr<http::response<http::string_body>> response,
                  std::shared_ptr<http::response_serializer<http::string_body>> serializer,
                  bool keep, bool header_only) {
        auto done = [self = shared_from_this(), response, serializer, keep](beast::error_code ec,
                                                                            std::size_t) {
            if (ec || !keep) return self->Close();
            self->ReadNext();
        };
        if (header_only) {
            http::async_write_header(stream_, *serializer, std::move(done));
        } else {
            http::async_write(stream_, *serializer, std::move(done));
        }
    }

    void Close() {
        if (rolling_) server_.workers.End(ticket_, End::abandoned);  // nobody is left to answer
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
    }

    Server& server_;
    net::io_context& context_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_{std::size_t{64} * 1024};
    std::optional<Parser> parser_;
    Connections::Handle entry_;
    bool registered_ = false;
    Clock::time_point arrived_;
    bool head_ = false;
    bool keep_alive_ = false;
    bool interim_ok_ = false;                          // HTTP/1.1: a 100 Continue may go first
    net::steady_timer timer_{stream_.get_executor()};  // the request's time while it rolls
    net::steady_timer probe_{stream_.get_executor()};  // LookForReset's
    bool rolling_ = false;                             // the workers have its request
    Workers::Ticket ticket_ = 0;
};

// Makes room for one more connection: closes the one Connections chooses. False when none can
// be closed.
bool MakeRoom(Server& server) {
    const std::shared_ptr<Session> victim = server.connections.Victim();
    if (victim == nullptr) return false;
    victim->Evict();
    return true;
}

void Accept(Server& server, tcp::acceptor& acceptor);

// Out of descriptors: a connection is closed to free one, and accepting goes on after a pause
// (the closing happens on the connection's own strand), timed by the acceptor's own timer.
void AcceptLater(Server& server, tcp::acceptor& acceptor) {
    MakeRoom(server);
    net::steady_timer& pause =
        server.accept_pauses[static_cast<std::size_t>(&acceptor - server.acceptors.data())];
    pause.expires_after(kAcceptPause);
    pause.async_wait([&server, &acceptor](beast::error_code ec) {
        if (!ec) Accept(server, acceptor);
    });
}

void Accept(Server& server, tcp::acceptor& acceptor) {
    net::io_context& context = server.NextContext();
    acceptor.async_accept(
        context, [&server, &acceptor, &context](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted) return;
            if (ec == net::error::no_descriptors || ec == net::error::no_buffer_space ||
                ec == boost::system::errc::too_many_files_open_in_system) {
                return AcceptLater(server, acceptor);
            }
            if (!ec) {
                if (server.connections.Count() >= server.max_connections && !MakeRoom(server)) {
                    socket.close(ec);
                } else {
                    // The session starts on its own context's thread.
                    net::post(context, [&server, &context, socket = std::move(socket)]() mutable {
                        std::make_shared<Session>(server, std::move(socket), context)->Start();
                    });
                }
            }
            Accept(server, acceptor);
        });
}

beast::error_code Listen(Server& server, const net::ip::address& address, std::uint16_t port) {
    beast::error_code ec;
    tcp::acceptor acceptor(server.first());
    const tcp::endpoint endpoint(address, port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec && address.is_v6()) acceptor.set_option(net::ip::v6_only(true), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return ec;
    server.port = acceptor.local_endpoint().port();
    server.acceptors.push_back(std::move(acceptor));
    return ec;
}

// 127.0.0.1, then ::1 on the same port (left out where the machine has no IPv6 loopback); with
// port 0 a few tries for a port free on both.
bool ListenBoth(Server& server, std::uint16_t port, std::string& error) {
    const auto v4 = net::ip::make_address("127.0.0.1");
    const auto v6 = net::ip::make_address("::1");
    for (int attempt = 0; attempt < (port == 0 ? 8 : 1); ++attempt) {
        server.acceptors.clear();
        if (const beast::error_code ec = Listen(server, v4, port)) {
            error = fmt::format("cannot listen on 127.0.0.1 port {}: {}", port, ec.message());
            return false;
        }
        const beast::error_code ec = Listen(server, v6, server.port);
        if (!ec || ec == net::error::address_family_not_supported ||
            ec == boost::system::errc::address_not_available) {
            return true;
        }
        error = fmt::format("cannot listen on [::1] port {}: {}", server.port, ec.message());
    }
    return false;
}

// One roll with the server's plug-in and rules file before it listens, run on this thread: a
// plug-in that cannot load or a rules file that Common does not take stops the server at
// start-up, with its message.
bool TrialRoll(Server& server, std::string& error) {
    Request trial;
    trial.route = &SetRoute();
    trial.seed = 1;
    trial.download = FindFormat("json");
    Limits limits;
    limits.max_output = 1 << 20;
    limits.max_error = kMaxError;
    std::optional<Result> result;
    const Workers::Ticket ticket =
        server.workers.Submit({RollPlan(trial, server.options.setup), std::nullopt}, limits,
                              [&result](Result r) { result = std::move(r); });
    if (ticket == 0) {
        error = "the server is stopping";
        return false;
    }
    net::steady_timer timer(server.first(), std::chrono::seconds(30));
    timer.async_wait([&server, ticket](beast::error_code ec) {
        if (!ec) server.workers.End(ticket, End::timed_out);
    });
    while (!result && server.first().run_one()) {
    }
    timer.cancel();
    while (server.first().poll_one()) {  // the timer's cancelled wait
    }
    server.first().restart();
    if (result && result->end == End::exited && result->status == 0) return true;
    // Its first message without "varns-roll: ", which Serve says again before "serve: ".
    const std::string said = result ? result->error : std::string();
    error = WithoutLineEnd(said.empty() ? "the trial roll failed" : said);
    if (error.starts_with("varns-roll: ")) error.erase(0, std::string_view("varns-roll: ").size());
    return false;
}

// The most connections at once: what the limit of open files leaves beside the server's own
// descriptors and each worker's.
std::size_t MaxConnections(std::size_t jobs) {
    const std::size_t files = process::RaiseOpenFileLimit();
    if (files == 0) return kMaxConnections;
    const std::size_t reserved = kReservedFiles + 4 * jobs;
    return std::clamp<std::size_t>(files > reserved ? files - reserved : 0, 16, kMaxConnections);
}

// Every ending signal stops the server the same way, but one ignored when it starts (nohup)
// and SIGPIPE, which the server ignores: a write to a worker that has gone fails instead.
void StopOnEndingSignals(net::signal_set& signals) {
    for (const int signal : EndingSignals()) {
#if defined(SIGPIPE)
        if (signal == SIGPIPE) continue;
#endif
        if (SignalIgnored(signal)) continue;
        beast::error_code ec;
        signals.add(signal, ec);
    }
}

}  // namespace

RunResult Serve(const Options& options) {
    // One I/O thread for each CPU that the server may use: they serve the connections and the
    // workers' channels alike.
    Server server(options, UsableCpus());
    server.max_connections = MaxConnections(options.jobs);
    net::signal_set signals(server.first());
    StopOnEndingSignals(signals);
    std::string error;
    if (!server.workers.Start(error) || !TrialRoll(server, error)) {
        Message("serve: " + error);
        return RunResult::failed;
    }
    if (!ListenBoth(server, options.port, error)) {
        Message(error);
        return RunResult::failed;
    }
    for (tcp::acceptor& acceptor : server.acceptors) {
        server.accept_pauses.emplace_back(server.first());
        Accept(server, acceptor);
    }

    signals.async_wait([&server](beast::error_code, int) {
        for (tcp::acceptor& acceptor : server.acceptors) {
            beast::error_code ec;
            acceptor.close(ec);
        }
        server.workers.Stop();
        server.StopContexts();
    });

    std::printf("http://127.0.0.1:%u/\n", static_cast<unsigned>(server.port));
    std::fflush(stdout);
    Message(fmt::format("serving on {} port {}; Ctrl-C stops",
                        server.acceptors.size() == 2 ? "127.0.0.1 and [::1]" : "127.0.0.1",
                        server.port));

    // Each context runs until the stop, work or none.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> kept;
    for (const auto& context : server.contexts)
        kept.push_back(net::make_work_guard(*context));
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < server.contexts.size(); ++i)
        threads.emplace_back([&server, i] { server.contexts[i]->run(); });
    server.first().run();
    for (std::thread& t : threads)
        t.join();
    server.workers.Stop();
    server.acceptors.clear();
    Message("stopped");
    return RunResult::done;
}

}  // namespace host::serve
