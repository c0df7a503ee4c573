#pragma once
// A throwaway HTTP(S) server on 127.0.0.1 for the HTTP client tests, plus a
// pump loop that drives a client in real time as the game's frames would.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/http/HttpClient.h"

namespace quilltest {

class LocalServer {
  public:
    // Plain HTTP, or HTTPS when given a certificate and key file.
    LocalServer() : _server(std::make_unique<httplib::Server>()) { Configure(); }
    LocalServer(const std::string& certFile, const std::string& keyFile)
        : _server(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
        Configure();
    }
    ~LocalServer() { Stop(); }

    httplib::Server& Routes() { return *_server; }

    void Start() {
        _port = _server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(_port, 0);
        _thread = std::thread([this] { _server->listen_after_bind(); });
        // stop() is a no-op until the accept loop runs, so wait for it.
        while (!_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        _stopping = true;
        if (_thread.joinable()) {
            _server->stop();
            _thread.join();
        }
    }
    // Sleeps in a handler, cut short when the server stops.
    void Sleep(std::chrono::milliseconds total) {
        auto end = std::chrono::steady_clock::now() + total;
        while (!_stopping && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    int Port() const { return _port; }
    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(_port) + path;
    }
    std::atomic<int> hits{0};

  private:
    void Configure() {
        _server->set_tcp_nodelay(true);
        _server->set_keep_alive_timeout(1);
    }

    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    std::atomic<bool> _stopping{false};
    int _port = 0;
};

// Pumps about once a millisecond until done() or the real-time limit passes.
inline bool PumpUntil(engine::HttpClient& client, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        client.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace quilltest
