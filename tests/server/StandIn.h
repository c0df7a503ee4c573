#pragma once
// A stand-in for an outside service on 127.0.0.1, served on its own thread.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace quill::server::test {

class StandIn {
  public:
    ~StandIn() { Stop(); }

    httplib::Server& Routes() { return _server; }

    // Returns once the accept loop runs: httplib's stop() does nothing before
    // that, so a fixture torn down early would otherwise wait on it for ever.
    void Start() {
        _port = _server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(_port, 0);
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        if (!_thread.joinable()) return;
        _server.stop();
        _thread.join();
    }

    int Port() const { return _port; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(_port); }

  private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
};

}  // namespace quill::server::test
