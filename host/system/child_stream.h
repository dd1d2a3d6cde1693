// A serve child's channel on the server's I/O threads: `ChildStream`, the Asio stream over the
// channel that Process::TakeChannel gives (Linux: a descriptor of a Unix socket; Windows: the
// overlapped end of a named pipe), and `ExitWatch`, which tells when a child has ended where its
// channel may not show it. Linux: the channel ends whenever the child does, and the watch never
// fires. Windows: the watch fires once the child's process has ended and its channel holds
// nothing more to read (under wine a child ended while it starts can leave the pipe open).
// Header-only, for the server (which links Boost's headers); each object on one strand.
#pragma once

#include <utility>

#include "host/system/process_child.h"

#if defined(_WIN32)
#include <boost/asio/windows/object_handle.hpp>
#include <boost/asio/windows/stream_handle.hpp>
#else
#include <boost/asio/posix/stream_descriptor.hpp>
#endif

namespace host::process {

#if defined(_WIN32)

using ChildStream = boost::asio::windows::stream_handle;

inline ChildStream::native_handle_type NativeChannel(Channel channel) {
    return reinterpret_cast<ChildStream::native_handle_type>(channel);
}

class ExitWatch {
public:
    template <class Executor>
    ExitWatch(const Executor& executor, Process& process) : handle_(executor) {
        const Channel exit = process.TakeExitHandle();
        if (exit != -1) handle_.assign(reinterpret_cast<HANDLE>(exit));
    }

    // `handler(ended)` once: true when the child has ended and `stream` holds nothing more;
    // false when the watch was cancelled.
    template <class Handler>
    void Wait(ChildStream& stream, Handler handler) {
        if (!handle_.is_open()) return;
        handle_.async_wait([&stream, handler = std::move(handler)](boost::system::error_code ec) {
            DWORD available = 0;
            const bool empty =
                !PeekNamedPipe(stream.native_handle(), nullptr, 0, nullptr, &available, nullptr) ||
                available == 0;
            handler(!ec && empty);
        });
    }

    void Cancel() {
        boost::system::error_code ec;
        handle_.close(ec);
    }

private:
    boost::asio::windows::object_handle handle_;
};

#else

using ChildStream = boost::asio::posix::stream_descriptor;

inline ChildStream::native_handle_type NativeChannel(Channel channel) {
    return static_cast<ChildStream::native_handle_type>(channel);
}

class ExitWatch {
public:
    template <class Executor>
    ExitWatch(const Executor&, Process&) {}

    template <class Handler>
    void Wait(ChildStream&, Handler) {}

    void Cancel() {}
};

#endif

}  // namespace host::process
