// Test helper: a tiny HTTP server on 127.0.0.1 (an ephemeral port). Each connection gets the next
// behaviour of its script (the last one repeats), is served on a thread of its own, and every raw
// request it read is recorded. Everything it does is bounded: the destructor stops every
// connection within a few tens of milliseconds, and the endless modes also end by themselves.
#pragma once
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavrin::platform::testing {

class LoopbackHttpServer {
public:
    enum class Mode {
        Reply,    // read the request, send `reply` whole, close
        Silent,   // read the request and never answer
        Ignore,   // accept and never read nor answer (the send side fills up)
        Blurt,    // send `reply` at once on accepting, without reading, then close
        Trickle,  // read the request, send `reply` (the head), then one byte every 100 ms, for at most 120 s
        Flood,    // read the request, send `reply` (the head), then body bytes as fast as they go, for at most 20 s
    };
    struct Behaviour {
        Mode mode;
        std::string reply;
    };

    LoopbackHttpServer(Mode mode, std::string reply = {}) : LoopbackHttpServer({Behaviour{mode, std::move(reply)}}) {}
    explicit LoopbackHttpServer(std::vector<Behaviour> script) : script_(std::move(script)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        thread_.join();
        for (std::thread& connection : connections_) connection.join();
        ::close(listener_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Waits until `count` requests were read; false after `seconds` without them.
    bool WaitForRequests(size_t count, double seconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return requests_.size() >= count; });
    }

private:
    static bool WaitReadable(int fd, const std::atomic<bool>& stop) {
        while (!stop) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0) return true;
        }
        return false;
    }

    // Reads headers up to the blank line, then Content-Length bytes of body.
    std::string ReadRequest(int fd) {
        std::string request;
        char buffer[65536];
        size_t wanted = std::string::npos;
        while (request.size() < wanted && WaitReadable(fd, stop_)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
            const size_t headerEnd = request.find("\r\n\r\n");
            if (headerEnd != std::string::npos && wanted == std::string::npos) {
                size_t bodyLength = 0;
                const size_t field = request.find("Content-Length: ");
                if (field != std::string::npos && field < headerEnd) bodyLength = std::stoul(request.substr(field + 16));
                wanted = headerEnd + 4 + bodyLength;
            }
        }
        return request;
    }

    // Sends all of `data` unless the peer goes away or the server stops; false then.
    bool SendAll(int fd, const char* data, size_t size) {
        size_t sent = 0;
        while (sent < size && !stop_) {
            pollfd entry{fd, POLLOUT, 0};
            if (::poll(&entry, 1, 20) <= 0) continue;
            const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return sent == size;
    }

    void HoldUntilStopped() {
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void ServeConnection(int fd, const Behaviour& behaviour) {
        if (behaviour.mode == Mode::Ignore) {
            HoldUntilStopped();
            ::close(fd);
            return;
        }
        const std::string request = behaviour.mode == Mode::Blurt ? std::string() : ReadRequest(fd);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        arrived_.notify_all();
        switch (behaviour.mode) {
        case Mode::Silent:
            HoldUntilStopped();
            break;
        case Mode::Trickle:
            if (SendAll(fd, behaviour.reply.data(), behaviour.reply.size())) {
                for (int i = 0; i < 1200 && !stop_; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    if (!SendAll(fd, "x", 1)) break;
                }
            }
            break;
        case Mode::Flood:
            if (SendAll(fd, behaviour.reply.data(), behaviour.reply.size())) {
                // Bounded by time, not bytes: loopback carries hundreds of MiB in the 300 ms a
                // cancelling caller waits, so a byte bound let the reply end before the cancel. Two
                // minutes, as a trickle lasts: a loaded machine's caller cancels long before.
                const std::string chunk(64 * 1024, 'x');
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                while (std::chrono::steady_clock::now() < until && SendAll(fd, chunk.data(), chunk.size())) {
                }
            }
            break;
        default:
            SendAll(fd, behaviour.reply.data(), behaviour.reply.size());
            break;
        }
        ::close(fd);
    }

    void Serve() {
        size_t accepted = 0;
        while (WaitReadable(listener_, stop_)) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            const Behaviour& behaviour = script_[accepted < script_.size() ? accepted : script_.size() - 1];
            accepted += 1;
            connections_.emplace_back([this, fd, &behaviour] { ServeConnection(fd, behaviour); });
        }
    }

    std::vector<Behaviour> script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::thread> connections_;  // server thread only until it is joined
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> requests_;
};

}  // namespace tavrin::platform::testing
