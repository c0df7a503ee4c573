#pragma once
// Puts the server together from its options: content, storage, verifier,
// rules, HTTP front. Tests build one on an ephemeral port with their own clock.

#include <memory>
#include <string>

#include "server/app/ServerOptions.h"
#include "server/auth/SocialVerifier.h"
#include "server/content/GameContent.h"
#include "server/core/Clock.h"
#include "server/http/HttpFront.h"
#include "server/store/Storage.h"

namespace quill::server {

class ServerApp {
  public:
    // clock: null for the system clock. The clock must outlive the app, and so
    // must faults (tests only: the storage fails where the plan says).
    static Result<std::unique_ptr<ServerApp>> Create(const ServerOptions& options,
                                                     const Clock* clock,
                                                     FaultPlan* faults = nullptr);
    ~ServerApp();

    int Port() const { return _front->Port(); }
    void Serve() { _front->Serve(); }
    void Stop() { _front->Stop(); }
    Storage& Store() { return *_storage; }
    const GameContent& Content() const { return _content; }
    const GameService& Service() const { return *_service; }

  private:
    ServerApp() = default;

    SystemClock _systemClock;
    const Clock* _clock = nullptr;
    GameContent _content;
    std::unique_ptr<Storage> _storage;
    std::unique_ptr<Storage> _measured;
    std::unique_ptr<SocialVerifier> _social;
    std::unique_ptr<Metrics> _metrics;
    std::unique_ptr<RequestLog> _log;
    std::unique_ptr<GameService> _service;
    std::unique_ptr<HttpFront> _front;
};

// The whole program: parses, serves until SIGTERM/SIGINT, returns the exit code.
int RunServerMain(int argc, char** argv);

}  // namespace quill::server
