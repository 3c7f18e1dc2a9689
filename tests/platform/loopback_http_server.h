// Test helper: a tiny HTTP server on 127.0.0.1 (an ephemeral port) that serves one scripted
// behaviour to every connection and records each raw request it read.
#pragma once
#include <arpa/inet.h>
#include <atomic>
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
        Reply,   // read the request, send `reply` whole, close
        Silent,  // accept and never answer
        Ignore,  // accept and never read nor answer (the send side fills up)
        Blurt,   // send `reply` at once on accepting, without reading, then close
    };

    LoopbackHttpServer(Mode mode, std::string reply = {}) : mode_(mode), reply_(std::move(reply)) {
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
        for (int fd : held_) ::close(fd);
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

    void Serve() {
        while (WaitReadable(listener_, stop_)) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            if (mode_ == Mode::Ignore) {
                held_.push_back(fd);
                continue;
            }
            const std::string request = mode_ == Mode::Blurt ? std::string() : ReadRequest(fd);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            if (mode_ == Mode::Silent) {
                held_.push_back(fd);
                continue;
            }
            size_t sent = 0;
            while (sent < reply_.size()) {
                const ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            ::close(fd);
        }
    }

    Mode mode_;
    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<int> held_;  // connections kept open without an answer (server thread only until join)
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace tavrin::platform::testing
