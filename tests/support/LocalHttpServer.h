/*
 * Answers HTTP requests from a path table that tests can change while it runs. The constructor
 * binds the socket and starts the accept thread, which hands each connection to a thread running
 * serve(). That thread reads the request head, records the path, copies the matching answer and
 * sends it. The table and the recorded paths are shared between threads under one mutex, while an
 * atomic stop flag ends the loops when the destructor runs.
 */
#pragma once

// A small HTTP/1.0 server on 127.0.0.1 with fixed answers by path, for tests that download. One
// thread per connection; stopped by its destructor; each wait is bounded, so a broken client cannot
// hang a test. It keeps the paths asked for. An endless answer has no length and repeats its body
// until the client hangs up.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace loghaul::test {

class LocalHttpServer {
  public:
    struct Answer {
        Answer(int status = 200, std::string body = "", int delayMs = 0, std::string location = "",
               bool endless = false)
            : status(status),
              body(std::move(body)),
              delayMs(delayMs),
              location(std::move(location)),
              endless(endless) {}
        int status;
        std::string body;
        int delayMs;           // before answering
        std::string location;  // a redirect target
        bool endless;          // no Content-Length; the body again and again until the client hangs up
    };

    explicit LocalHttpServer(std::map<std::string, Answer> answers = {}) : answers_(std::move(answers)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The port stays 0, so the system picks a free one and servers in parallel tests do not
        // collide. getsockname below reads back the number that url() needs.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener_, 64) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~LocalHttpServer() {
        // The order matters: once the accept thread has been joined nothing adds to handlers_, so
        // the list can be walked without a lock. The listener is closed last, when no thread polls
        // it.
        stop_ = true;
        acceptor_.join();
        for (auto& t : handlers_) t.join();
        ::close(listener_);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Applies to requests looked up from now on; one already being served keeps its own copy.
    void answer(const std::string& path, Answer a) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(a);
    }
    // The paths asked for, in order.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void acceptLoop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // Waiting in 20 ms slices, rather than blocking in accept, lets the loop notice stop_
            // soon after it is set.
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd >= 0) handlers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string request;
        char buf[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Reading ends at the blank line that closes the head, at 64 KiB, after 5 seconds or on
        // stop. Whatever has arrived by then is still parsed and answered.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 &&
               std::chrono::steady_clock::now() < deadline && !stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        const auto sp1 = request.find(' ');
        const auto sp2 = request.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
        // For "GET /a HTTP/1.0" the spaces are at 3 and 6, so the path is the 2 characters from 4,
        // "/a". A query string stays part of it, and a request without two spaces gives an empty
        // path.
        const std::string path = sp1 == std::string::npos || sp2 == std::string::npos
                                     ? ""
                                     : request.substr(sp1 + 1, sp2 - sp1 - 1);
        // Copied out so that the lock is not held through the delay and the sending.
        Answer a{404, "not here"};
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(path);
            if (auto it = answers_.find(path); it != answers_.end()) a = it->second;
        }
        // Sleeps in 10 ms steps so that a stop cuts a long delay short. The delay rounds up: 25
        // takes three steps, at least 30 ms.
        for (int waited = 0; waited < a.delayMs && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string reply = "HTTP/1.0 " + std::to_string(a.status) + " X\r\n";
        // Without a length, an HTTP/1.0 client reads the body until the connection closes.
        if (!a.endless) reply += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
        if (!a.location.empty()) reply += "Location: " + a.location + "\r\n";
        reply += "Connection: close\r\n\r\n" + a.body;
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        if (a.endless && !a.body.empty()) sendUntilHungUp(fd, a.body);
        ::close(fd);
    }

    void sendUntilHungUp(int fd, const std::string& body) {
        while (!stop_) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            if (p.revents & (POLLERR | POLLHUP)) return;
            // Never blocking, so a client that stops reading cannot hold the server's destructor.
            const ssize_t n = ::send(fd, body.data(), body.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            // MSG_NOSIGNAL turns a write to a closed connection into an error return, which ends
            // the loop here, instead of a SIGPIPE that would kill the test process.
            if (n <= 0) return;
        }
    }

    std::map<std::string, Answer> answers_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread acceptor_;
    std::list<std::thread> handlers_;
};

}  // namespace loghaul::test
