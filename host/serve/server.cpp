#include "host/serve/server.h"

#include <fmt/format.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "host/serve/pages.h"
#include "host/serve/routes.h"
#include "host/system/process_child.h"
#include "host/view/text.h"

namespace host::serve {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxConnections = 256;
constexpr auto kIdle = std::chrono::seconds(30);  // for a request's header, or between requests
constexpr std::size_t kMaxError = 64 * 1024;      // a child's standard error kept

// Every answer carries these: the page fetches nothing, runs no script and is never framed.
void SecurityHeaders(http::fields& fields) {
    fields.set("Content-Security-Policy",
               "default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
               "frame-ancestors 'none'");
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

// A bounded queue of child runs served by `jobs` worker threads.
class Workers {
public:
    using Task = std::function<void(bool run)>;  // run false: the server stops

    Workers(std::size_t jobs, std::size_t queue) : queue_limit_(queue) {
        for (std::size_t i = 0; i < jobs; ++i)
            threads_.emplace_back([this] { Work(); });
    }
    ~Workers() { Stop(); }

    // False when the queue is full (or the server stops): the task is not taken.
    bool Submit(Task task) {
        std::lock_guard lock(mutex_);
        if (stopped_ || waiting_.size() + busy_ >= threads_.size() + queue_limit_) return false;
        waiting_.push_back(std::move(task));
        ready_.notify_one();
        return true;
    }

    // Tasks still waiting are told to give up; the workers end after their current task.
    void Stop() {
        std::deque<Task> left;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            left.swap(waiting_);
            ready_.notify_all();
        }
        for (Task& task : left)
            task(false);
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }

private:
    void Work() {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return stopped_ || !waiting_.empty(); });
                if (waiting_.empty()) return;
                task = std::move(waiting_.front());
                waiting_.pop_front();
                ++busy_;
            }
            task(true);
            task = nullptr;  // its captures go before the worker counts itself idle
            std::lock_guard lock(mutex_);
            --busy_;
        }
    }

    const std::size_t queue_limit_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> waiting_;
    std::size_t busy_ = 0;  // tasks running
    bool stopped_ = false;
    std::vector<std::thread> threads_;
};

// Declared in the order that lets the I/O context go first: its pending handlers hold the
// sessions, which count themselves in `connections`; the acceptors go before it.
struct Server {
    const Options& options;
    std::atomic<std::size_t> connections{0};
    std::uint16_t port = 0;
    process::Children children;
    Workers workers;
    net::io_context io;
    std::vector<tcp::acceptor> acceptors;

    explicit Server(const Options& o) : options(o), workers(o.jobs, o.queue) {}
};

// A reply of the pages as the server's answer.
Answer FromReply(Reply reply) {
    Answer a;
    a.status = static_cast<http::status>(reply.status);
    a.body = std::move(reply.body);
    a.content_type = std::move(reply.content_type);
    a.location = std::move(reply.location);
    a.disposition = std::move(reply.disposition);
    return a;
}

// The child's answer for a planned run.
Answer RollAnswer(Server& server, const Planned& planned, Clock::time_point arrived) {
    process::Limits limits;
    limits.deadline = arrived + server.options.timeout;
    limits.max_output = server.options.max_output;
    limits.max_error = kMaxError;
    if (Clock::now() >= limits.deadline) {
        return Error(http::status::gateway_timeout, "the request waited longer than its time");
    }
    process::Result result = server.children.Run(planned.arguments, limits);
    switch (result.end) {
        case process::End::exited:
            break;
        case process::End::timed_out:
            return Error(http::status::gateway_timeout,
                         fmt::format("the roll took longer than {} ms and was stopped",
                                     server.options.timeout.count()));
        case process::End::too_large:
            return Error(
                http::status::internal_server_error,
                fmt::format("the output is larger than {} bytes", server.options.max_output));
        case process::End::stopped:
            return Error(http::status::service_unavailable, "the server is stopping");
        case process::End::failed:
            return Error(http::status::internal_server_error, result.error);
    }
    if (result.status != 0) {
        std::string message = result.error;
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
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
    if (name == "127.0.0.1" || name == "[::1]") return true;
    if (name.size() != 9) return false;
    for (std::size_t i = 0; i < 9; ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != "localhost"[i]) return false;
    }
    return true;
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(Server& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
        ++server_.connections;
    }
    ~Session() { --server_.connections; }

    void Start() { ReadNext(); }

private:
    using Parser = http::request_parser<http::empty_body>;

    void ReadNext() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.options.max_header));
        stream_.expires_after(kIdle);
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
        if (ec) return Close();
        arrived_ = Clock::now();
        const auto& request = parser_->get();
        head_ = request.method() == http::verb::head;
        keep_alive_ = request.keep_alive();
        Route(request);
    }

    void Route(const http::request<http::empty_body>& request) {
        if (request.count(http::field::host) != 1)
            return Refuse(Error(http::status::bad_request, "the request names no single Host"));
        if (!HostAllowed(request[http::field::host], server_.port)) {
            return Refuse(Error(http::status::misdirected_request,
                                "this server answers only for 127.0.0.1, [::1] and localhost "
                                "on its own port"));
        }
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            Answer a = Error(http::status::method_not_allowed, "only GET and HEAD are answered");
            a.allow = true;
            return Refuse(std::move(a));
        }
        if ((parser_->content_length() && *parser_->content_length() > 0) || parser_->chunked())
            return Refuse(Error(http::status::bad_request, "a GET or HEAD request has no body"));
        const std::string_view target = request.target();
        const std::size_t q = target.find('?');
        const std::string_view path = target.substr(0, q);
        const std::string_view query =
            q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
        Planned planned = PlanRequest(path, query, server_.options.setup, NewSeed());
        if (!planned.run) return Send(FromReply(std::move(planned.reply)), true);
        Roll(std::move(planned));
    }

    // The child runs on a worker thread; its answer comes back to this session's strand.
    void Roll(Planned planned) {
        auto self = shared_from_this();
        auto shared = std::make_shared<const Planned>(std::move(planned));
        const bool taken = server_.workers.Submit([self, shared](bool run) {
            Answer a = run ? RollAnswer(self->server_, *shared, self->arrived_)
                           : Error(http::status::service_unavailable, "the server is stopping");
            net::post(self->stream_.get_executor(),
                      [self, a = std::move(a)]() mutable { self->Send(std::move(a), true); });
        });
        if (!taken) {
            Answer a = Error(http::status::service_unavailable,
                             fmt::format("the server is busy: {} requests wait already; try "
                                         "again in a moment",
                                         server_.options.queue));
            a.retry = true;
            Send(std::move(a), true);
        }
    }

    // An answer after which the connection closes: the request was not one to go on from.
    void Refuse(Answer a) {
        a.close = true;
        Send(std::move(a), true);
    }

    void Send(Answer a, bool parsed) {
        auto response = std::make_shared<http::response<http::string_body>>();
        response->version(11);
        response->result(a.status);
        SecurityHeaders(*response);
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
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
    }

    Server& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_{std::size_t{64} * 1024};
    std::optional<Parser> parser_;
    Clock::time_point arrived_;
    bool head_ = false;
    bool keep_alive_ = false;
};

void Accept(Server& server, tcp::acceptor& acceptor) {
    acceptor.async_accept(net::make_strand(server.io),
                          [&server, &acceptor](beast::error_code ec, tcp::socket socket) {
                              if (ec == net::error::operation_aborted) return;
                              if (!ec) {
                                  if (server.connections.load() >= kMaxConnections) {
                                      socket.close(ec);
                                  } else {
                                      std::make_shared<Session>(server, std::move(socket))->Start();
                                  }
                              }
                              Accept(server, acceptor);
                          });
}

beast::error_code Listen(Server& server, const net::ip::address& address, std::uint16_t port) {
    beast::error_code ec;
    tcp::acceptor acceptor(server.io);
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

}  // namespace

int Serve(const Options& options) {
    Server server(options);
    std::string error;
    if (!ListenBoth(server, options.port, error)) {
        std::fprintf(stderr, "varns-roll: %s\n", MessageText(error).c_str());
        return 1;
    }
    for (tcp::acceptor& acceptor : server.acceptors)
        Accept(server, acceptor);

    net::signal_set signals(server.io, SIGINT, SIGTERM);
    signals.async_wait([&server](beast::error_code, int) {
        for (tcp::acceptor& acceptor : server.acceptors) {
            beast::error_code ec;
            acceptor.close(ec);
        }
        server.children.Stop();
        server.io.stop();
    });

    std::printf("http://127.0.0.1:%u/\n", static_cast<unsigned>(server.port));
    std::fflush(stdout);
    std::fprintf(stderr, "varns-roll: serving on %s port %u; Ctrl-C stops\n",
                 server.acceptors.size() == 2 ? "127.0.0.1 and [::1]" : "127.0.0.1",
                 static_cast<unsigned>(server.port));

    constexpr int kIoThreads = 2;
    std::vector<std::thread> threads;
    for (int i = 1; i < kIoThreads; ++i)
        threads.emplace_back([&server] { server.io.run(); });
    server.io.run();
    for (std::thread& t : threads)
        t.join();
    server.workers.Stop();
    server.acceptors.clear();
    std::fprintf(stderr, "varns-roll: stopped\n");
    return 0;
}

}  // namespace host::serve
