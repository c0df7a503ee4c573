#pragma once
// A real server on 127.0.0.1 (ephemeral port) over a throwaway database, and
// a client that speaks the game's wire format through the game's own request
// builders. Each test gets its own SQLite file or PostgreSQL schema, so
// suites run in parallel.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "common/records/UserModel.h"
#include "common/wire/Requests.h"
#include "common/wire/ServerAnswer.h"
#include "server/app/ServerOptions.h"
#include "server/core/Clock.h"
#include "server/store/FaultyStorage.h"
#include "server/store/Records.h"

namespace quill::server {
class ServerApp;
}

namespace quill::server::test {

// 2026-01-01T00:00:00Z
constexpr int64_t kStart = 1767225600;

struct Reply {
    int http = 0;
    std::string text;
    nlohmann::json body;  // parsed text (null when not JSON)
    api::ServerAnswer answer;

    int Status() const;  // result.status, or -1 without one
    bool Ok() const { return answer.IsOk(); }
    UserModel User() const;
};

struct Player {
    std::string userId;
    std::string token;
    api::RequestContext ctx;
    int64_t Id() const { return std::stoll(userId); }
};

class ServerTest : public ::testing::TestWithParam<std::string> {
  protected:
    ServerTest();
    ~ServerTest() override;  // where ServerApp is complete
    void SetUp() override;
    void TearDown() override;
    // Lets a suite change the options before the server starts.
    virtual void Adjust(ServerOptions&) {}

    // toPort 0: this test's server.
    Reply Send(const api::ApiRequest& request, const std::string& token, int toPort = 0) const;
    Reply Send(const api::ApiRequest& request, const Player& player, int toPort = 0) const {
        return Send(request, player.token, toPort);
    }
    Reply PostRaw(const std::string& path, const std::string& contentType, const std::string& body,
                  const std::string& token = "", int toPort = 0) const;
    Reply Get(const std::string& path) const;

    static api::RequestContext Device(const std::string& deviceId);
    Player Login(const std::string& deviceId);
    // Facebook login with a development token (signed with this test's key).
    Reply LoginFacebook(const std::string& deviceId, const std::string& facebookId,
                        std::optional<std::string> token = std::nullopt,
                        const std::string& name = "");

    // The account as stored, for checks that nothing changed.
    AccountRow Account(int64_t id);
    std::optional<RoundRow> LastRound(int64_t id);
    bool LedgerHas(const std::string& key);

    std::string MintFacebookToken(const std::string& facebookId, int64_t expiry) const;

    // A suite that sets injectFaults (in its constructor) runs its server
    // on storage that fails where faults says.
    bool injectFaults = false;
    FaultPlan faults;

    ServerOptions options;  // as the server was started
    ManualClock clock{kStart};
    std::string dir;
    std::string hmacKey;
    std::unique_ptr<ServerApp> app;
    std::thread serving;
    std::string pgSchema;
    int port = 0;
};

// Every server suite runs on both back ends.
#define QUILL_ON_BOTH_BACKENDS(Suite)                                                    \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values("sqlite", "postgresql"), \
                             [](const auto& info) { return info.param; })

}  // namespace quill::server::test
