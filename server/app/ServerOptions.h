#pragma once
// The command line of quillmoor-server.

#include <string>
#include <vector>

#include "server/core/Status.h"
#include "server/http/RequestLimits.h"

namespace quill::server {

struct ServerOptions {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8765;
    std::string db;        // empty: sqlite file in the data folder
    std::string dbSchema;  // PostgreSQL only
    std::string content;   // empty: the shipped content beside the program
    std::string webRoot;   // empty: the web build's output folder when there is one
    std::string tlsCert, tlsKey;
    std::string secrets;  // empty: none (with --dev: dev-secrets.json in the data folder)
    std::string facebookGraphUrl = "https://graph.facebook.com";
    bool dev = false;
    bool sandbox = false;  // credit store purchases marked as sandbox (test purchases)
    bool noop = false;
    bool quiet = false;
    int threads = 0;  // request workers; 0: by the cores
    // Connection deadlines and caps (--idle-timeout, --header-timeout, …).
    int idleTimeoutMs = 5000;
    int headerTimeoutMs = 10000;
    int bodyTimeoutMs = 15000;
    int maxConnections = 50000;
    int maxPerAddress = 1000;
    int dbPool = 16;
    // SQLite durability (see SqliteTuning): NORMAL loses the last answered
    // writes on a power cut; commit-each is for measuring the batched commit.
    bool sqliteSyncNormal = false;
    bool sqliteCommitEach = false;
    RateLimits rateLimits;                    // --rate-limit KIND=N/SECONDS, repeatable
    int socialChecks = 8;                     // production social-network calls in flight at most
    std::vector<std::string> trustedProxies;  // --trust-proxy ADDR, repeatable
    bool help = false;
    // make-dev-secrets FILE
    std::string makeDevSecrets;
    // check-content FILE
    std::string checkContent;
    bool checkBalance = false;  // check-content FILE --balance

    static Result<ServerOptions> Parse(const std::vector<std::string>& args);
    static const char* Usage();
};

// $XDG_DATA_HOME/quillmoor-server or ~/.local/share/quillmoor-server.
std::string DefaultDataDir();
// <folder of the running program>/../assets/content/game.json
std::string DefaultContentPath();
// <folder of the running program>/../../build-web/play, where scripts/build-web.sh
// puts the browser build; empty when it has no index.html.
std::string DefaultWebRoot();

}  // namespace quill::server
