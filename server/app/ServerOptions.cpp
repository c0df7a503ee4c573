/*
 * Turns the command-line words into a ServerOptions value and works out default places for the
 * data, the content and the browser build. Parse begins with the defaults set in the struct, lets
 * the options change fields, and returns an error at the first word or value it cannot take. The
 * two file subcommands are recognised as the first word and return before the option loop. Parse
 * does not call the path functions; it leaves a path that was not given empty.
 */
#include "server/app/ServerOptions.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace quill::server {

// The defaults in this text repeat the struct's initialisers and the ranges repeat the checks in
// Parse, all by hand, so a change to one, such as dbPool's 16, has to be made here too.
const char* ServerOptions::Usage() {
    return "usage: quillmoor-server [options]\n"
           "       quillmoor-server make-dev-secrets FILE\n"
           "       quillmoor-server check-content FILE [--balance]\n"
           "       quillmoor-server admin COMMAND …   (admin --help: the operator commands)\n"
           "\n"
           "  --listen HOST:PORT     address to serve (default 127.0.0.1:8765)\n"
           "  --db URL               sqlite:PATH or postgresql://user@host:port/db\n"
           "                         (default sqlite file in the data folder)\n"
           "  --db-schema NAME       PostgreSQL schema to use (created if missing)\n"
           "  --db-pool N            PostgreSQL connections (default 16)\n"
           "  --sqlite-sync full|normal  full (default): every answered write is on disk;\n"
           "                         normal: faster, but a power cut loses the last\n"
           "                         answered writes (purchases included)\n"
           "  --sqlite-commit batch|each  batch (default): requests queued together share\n"
           "                         one commit and one sync; each: one per request\n"
           "  --content FILE         game content (default the shipped assets/content/game.json)\n"
           "  --web-root DIR         serve the browser build in DIR at /play/ (default the\n"
           "                         build's build-web/play when it exists)\n"
           "  --tls-cert FILE        serve HTTPS with this certificate (PEM) ...\n"
           "  --tls-key FILE         ... and this private key (PEM)\n"
           "  --secrets FILE         secrets file (HMAC key, RSA keys, social app id/secret)\n"
           "  --dev                  accept development sign-in tokens (secrets file required;\n"
           "                         default dev-secrets.json in the data folder, made if "
           "missing)\n"
           "  --sandbox              credit store test purchases (isSandbox true)\n"
           "  --facebook-graph-url URL  token-debug service for production sign-in\n"
           "  --threads N            request workers (default 4 per core, at least 16)\n"
           "  --idle-timeout T       close a connection idle this long between requests\n"
           "                         (T: seconds, or milliseconds as 250ms; default 5)\n"
           "  --header-timeout T     a request's header must be in this long after its\n"
           "                         first byte (default 10)\n"
           "  --body-timeout T       its body this long after the header (default 15)\n"
           "  --max-connections N    connections open at once (default 50000)\n"
           "  --max-per-address N    connections open from one address (default 1000)\n"
           "  --quiet                no request log lines\n"
           "  --rate-limit KIND=N/S  at most N requests per S seconds (repeatable; KIND=off,\n"
           "                         or off for all); KIND: login-address, login-account,\n"
           "                         signup-address, write-address, write-account\n"
           "  --social-checks N      social-network sign-in checks in flight at most (default 8)\n"
           "  --trust-proxy ADDR     a proxy at ADDR names its client in X-Forwarded-For\n"
           "                         (repeatable; the rate limits then count that client)\n"
           "  --noop                 answer every POST with an empty OK (measures the HTTP stack)\n"
           "  --help                 this text\n"
           "\n"
           "make-dev-secrets FILE writes a new development secrets file (mode 0600).\n"
           "check-content FILE checks a content file and lists every problem in it; with\n"
           "--balance it also plays the rooms as quillmoor-sim does and fails on its warnings.\n"
           "Data folder: $XDG_DATA_HOME/quillmoor-server or ~/.local/share/quillmoor-server.\n";
}

// Takes plain digits only, so a sign, a space or a trailing letter is refused. out is written only
// on success, which lets callers pass an option's field directly and keep its default on failure.
static bool ParseInt(const std::string& s, int lo, int hi, int& out) {
    // Nine digits at most keeps atoi inside int: 999999999 fits, while ten digits could overflow.
    // Leading zeros count towards the nine.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    int v = std::atoi(s.c_str());
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// "5" (seconds) or "250ms"; 1 ms to a day.
static bool ParseDuration(const std::string& s, int& outMs) {
    bool ms = s.size() > 2 && s.compare(s.size() - 2, 2, "ms") == 0;
    int v = 0;
    // Both units stop at one day, 86400 s or 86400000 ms, so the multiplication below stays within
    // int. "250ms" gives 250, "5" gives 5000, and 0 is refused in either unit.
    if (!ParseInt(ms ? s.substr(0, s.size() - 2) : s, 1, ms ? 86400000 : 86400, v)) return false;
    outMs = ms ? v : v * 1000;
    return true;
}

Result<ServerOptions> ServerOptions::Parse(const std::vector<std::string>& args) {
    ServerOptions o;
    // args starts after the program name, and a subcommand counts only as its first word. Later
    // on, unless taken as an option's value, the same word reaches the loop and is refused as an
    // unknown option.
    if (!args.empty() && args[0] == "make-dev-secrets") {
        if (args.size() != 2) return Status(Code::BadRequest, "make-dev-secrets takes one FILE");
        o.makeDevSecrets = args[1];
        return o;
    }
    if (!args.empty() && args[0] == "check-content") {
        // The size test comes first so that args[2] exists when it is read. Three words with any
        // other third word leave checkBalance false and fail the next test.
        o.checkBalance = args.size() == 3 && args[2] == "--balance";
        if (args.size() != 2 && !o.checkBalance)
            return Status(Code::BadRequest, "check-content takes one FILE (and --balance)");
        o.checkContent = args[1];
        return o;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as it stands, even one that begins with dashes, and moves i past it
        // so the loop does not read it as an option. a was bound before the move and still names
        // the option.
        auto value = [&](std::string& into) -> Status {
            if (i + 1 >= args.size()) return Status(Code::BadRequest, a + " needs a value");
            into = args[++i];
            return Status::Ok();
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad word later in the line still yields an error
            // instead of the help flag.
            o.help = true;
        } else if (a == "--dev") {
            o.dev = true;
        } else if (a == "--sandbox") {
            o.sandbox = true;
        } else if (a == "--noop") {
            o.noop = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--listen") {
            QUILL_TRY(value(v));
            // The last colon splits, so a host may hold colons itself: "[::1]:8080" gives host
            // "[::1]", brackets kept, and port 8080. A missing host is refused; port 0 is
            // accepted.
            size_t colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0 ||
                !ParseInt(v.substr(colon + 1), 0, 65535, o.listenPort))
                return Status(Code::BadRequest, "--listen takes HOST:PORT");
            o.listenHost = v.substr(0, colon);
        } else if (a == "--db") {
            QUILL_TRY(value(o.db));
        } else if (a == "--db-schema") {
            QUILL_TRY(value(o.dbSchema));
        } else if (a == "--db-pool") {
            QUILL_TRY(value(v));
            if (!ParseInt(v, 1, 1000, o.dbPool))
                return Status(Code::BadRequest, "--db-pool takes 1 to 1000");
        } else if (a == "--sqlite-sync") {
            QUILL_TRY(value(v));
            if (v != "full" && v != "normal")
                return Status(Code::BadRequest, "--sqlite-sync takes full or normal");
            o.sqliteSyncNormal = v == "normal";
        } else if (a == "--sqlite-commit") {
            QUILL_TRY(value(v));
            if (v != "batch" && v != "each")
                return Status(Code::BadRequest, "--sqlite-commit takes batch or each");
            o.sqliteCommitEach = v == "each";
        } else if (a == "--content") {
            QUILL_TRY(value(o.content));
        } else if (a == "--web-root") {
            QUILL_TRY(value(o.webRoot));
        } else if (a == "--tls-cert") {
            QUILL_TRY(value(o.tlsCert));
        } else if (a == "--tls-key") {
            QUILL_TRY(value(o.tlsKey));
        } else if (a == "--secrets") {
            QUILL_TRY(value(o.secrets));
        } else if (a == "--facebook-graph-url") {
            QUILL_TRY(value(o.facebookGraphUrl));
        } else if (a == "--threads") {
            QUILL_TRY(value(v));
            // The range starts at 1, so the struct's 0, by the cores, stands only while the option
            // is left out.
            if (!ParseInt(v, 1, 4096, o.threads))
                return Status(Code::BadRequest, "--threads takes 1 to 4096");
        } else if (a == "--idle-timeout" || a == "--header-timeout" || a == "--body-timeout") {
            QUILL_TRY(value(v));
            // The outer test admits three names, so the last branch can only be --body-timeout.
            // The reference lets one parse and one message serve them all.
            int& ms = a == "--idle-timeout"     ? o.idleTimeoutMs
                      : a == "--header-timeout" ? o.headerTimeoutMs
                                                : o.bodyTimeoutMs;
            if (!ParseDuration(v, ms))
                return Status(Code::BadRequest, a + " takes seconds (1 to 86400) or MSms");
        } else if (a == "--max-connections") {
            QUILL_TRY(value(v));
            if (!ParseInt(v, 1, 10000000, o.maxConnections))
                return Status(Code::BadRequest, "--max-connections takes 1 to 10000000");
        } else if (a == "--max-per-address") {
            QUILL_TRY(value(v));
            if (!ParseInt(v, 1, 10000000, o.maxPerAddress))
                return Status(Code::BadRequest, "--max-per-address takes 1 to 10000000");
        } else if (a == "--rate-limit") {
            QUILL_TRY(value(v));
            QUILL_TRY(o.rateLimits.Apply(v));
        } else if (a == "--trust-proxy") {
            QUILL_TRY(value(v));
            o.trustedProxies.push_back(v);
        } else if (a == "--social-checks") {
            QUILL_TRY(value(v));
            if (!ParseInt(v, 1, 1024, o.socialChecks))
                return Status(Code::BadRequest, "--social-checks takes 1 to 1024");
        } else {
            return Status(Code::BadRequest, "unknown option " + a);
        }
    }
    return o;
}

// An empty variable counts as unset. With XDG_DATA_HOME=/srv/data the result is
// /srv/data/quillmoor-server; with neither variable set it is ./.local/share/quillmoor-server,
// relative to the working directory.
std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/quillmoor-server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/quillmoor-server";
}

// Follows the link the Linux kernel keeps to the running program, so the working directory does
// not matter: /opt/q/bin/quillmoor-server gives /opt/q/bin. If the link cannot be read, the
// fallback name gives ".", the working directory.
static std::string ProgramFolder() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe =
        n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("./quillmoor-server");
    return exe.substr(0, exe.rfind('/'));
}

std::string DefaultContentPath() {
    return ProgramFolder() + "/../assets/content/game.json";
}

// A program in /src/build/server looks in /src/build-web/play. The test runs at each call and
// wants index.html readable, not just the folder present.
std::string DefaultWebRoot() {
    std::string root = ProgramFolder() + "/../../build-web/play";
    return ::access((root + "/index.html").c_str(), R_OK) == 0 ? root : std::string();
}

}  // namespace quill::server
