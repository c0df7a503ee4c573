/*
 * Builds the server from its options and runs it as a program. ServerApp::Create goes from the
 * ground up: content, storage, secrets, social verifier, metrics, service, and at the end the HTTP
 * front, which it binds; a failing step returns its Status and the half-built app is freed.
 * RunServerMain first deals with the runs that end at once, such as admin or a content check, then
 * creates the app, serves until a stop signal and closes it.
 */
#include "server/app/ServerApp.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "server/app/AdminCommand.h"
#include "server/app/Secrets.h"
#include "server/auth/DevSocialVerifier.h"
#include "server/auth/FacebookSocialVerifier.h"
#include "server/content/BalanceCheck.h"
#include "server/content/ContentLoader.h"
#include "server/http/PromoPictures.h"
#include "server/store/MeasuredStorage.h"

namespace quill::server {

// Members are destroyed in reverse order of declaration: the front goes first, then the service,
// and the measured storage before the storage it wraps.
ServerApp::~ServerApp() = default;

Result<std::unique_ptr<ServerApp>> ServerApp::Create(const ServerOptions& o, const Clock* clock,
                                                     FaultPlan* faults) {
    // The constructor is private, so make_unique could not call it.
    std::unique_ptr<ServerApp> app(new ServerApp());
    app->_clock = clock ? clock : &app->_systemClock;
    app->_log = std::make_unique<RequestLog>(o.quiet ? nullptr : stderr);

    FrontConfig front;
    front.host = o.listenHost;
    front.port = o.listenPort;
    front.tlsCert = o.tlsCert;
    front.tlsKey = o.tlsKey;
    front.threads = o.threads;
    front.noop = o.noop;
    front.transport.idleTimeout = std::chrono::milliseconds(o.idleTimeoutMs);
    front.transport.headerTimeout = std::chrono::milliseconds(o.headerTimeoutMs);
    front.transport.bodyTimeout = std::chrono::milliseconds(o.bodyTimeoutMs);
    front.transport.maxConnections = o.maxConnections;
    front.transport.maxPerAddress = o.maxPerAddress;
    front.dev = o.dev;
    front.limits = o.rateLimits;
    front.trustedProxies = o.trustedProxies;

    // A no-op server has no content, storage or service, so Store() and Service() must not be
    // called on it.
    if (o.noop) {
        app->_front =
            std::make_unique<HttpFront>(front, nullptr, nullptr, nullptr, app->_log.get());
        QUILL_TRY(app->_front->Bind());
        return app;
    }

    std::string contentPath = o.content.empty() ? DefaultContentPath() : o.content;
    auto content = ContentLoader::LoadFile(contentPath);
    if (!content.ok()) return content.status();
    app->_content = std::move(*content);
    front.promoFolder = PromoPictureFolder(contentPath);
    front.webRoot = o.webRoot.empty() ? DefaultWebRoot() : o.webRoot;
    // Only a folder named by option is checked here; the default is taken as it comes.
    if (!o.webRoot.empty() && !std::filesystem::is_directory(o.webRoot))
        return Status(Code::BadRequest, "--web-root " + o.webRoot + " is not a folder");
    if (!front.webRoot.empty()) app->_log->Note("the browser game is served from " + front.webRoot);

    std::string dataDir = DefaultDataDir();
    std::string db = o.db;
    if (db.empty()) {
        // The folder is made here for the default database alone. The error_code form reports a
        // failure without an exception.
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec) return Status(Code::Internal, "cannot create data folder " + dataDir);
        db = "sqlite:" + dataDir + "/quillmoor.db";
    }
    SqliteTuning sqlite;
    sqlite.synchronousNormal = o.sqliteSyncNormal;
    sqlite.commitEach = o.sqliteCommitEach;
    auto storage = OpenStorage(db, o.dbSchema, o.dbPool, faults, sqlite);
    if (!storage.ok()) return storage.status();
    app->_storage = std::move(*storage);

    Secrets secrets;
    std::string secretsPath = o.secrets;
    if (o.dev && secretsPath.empty()) {
        secretsPath = dataDir + "/dev-secrets.json";
        // Made once and kept, so later starts read the same keys. The folder may still be absent
        // here, since with --db the step above that creates it is skipped.
        if (!std::filesystem::exists(secretsPath)) {
            std::error_code ec;
            std::filesystem::create_directories(dataDir, ec);
            QUILL_TRY(SecretsFile::MakeDev(secretsPath));
            app->_log->Note("made development secrets " + secretsPath);
        }
    }
    // Outside --dev no path means no file, and `secrets` keeps its default values.
    if (!secretsPath.empty()) {
        auto loaded = SecretsFile::Load(secretsPath);
        if (!loaded.ok()) return loaded.status();
        secrets = std::move(*loaded);
        struct stat st {};
        // 077 covers every permission bit of group and others: mode 0644 gives 044 and warns, 0600
        // gives 0. The server starts either way.
        if (::stat(secretsPath.c_str(), &st) == 0 && (st.st_mode & 077))
            app->_log->Note("warning: " + secretsPath + " is readable by others; chmod 600 it");
    }
    if (o.dev) {
        if (secrets.hmacKey.empty())
            return Status(Code::BadRequest, "--dev needs hmacKeyHex in the secrets file");
        app->_social = std::make_unique<DevSocialVerifier>(secrets.hmacKey, *app->_clock);
    } else {
        SocialCheckLimits checks;
        checks.maxInFlight = o.socialChecks;
        app->_social = std::make_unique<FacebookSocialVerifier>(
            o.facebookGraphUrl, secrets.facebookAppId, secrets.facebookAppSecret, app->_clock,
            checks);
    }

    std::vector<std::string> paths;
    app->_metrics = std::make_unique<Metrics>(std::vector<std::string>{});
    Metrics* metricsForDb = nullptr;
    {
        // The endpoint list is needed for the metrics; build the service first.
        RulesContext probe{*app->_storage, app->_content, *app->_clock, app->_social.get(), "",
                           false,          o.dev};
        // This service is used for its endpoint list and nothing else. It gets the plain storage
        // because the measured one needs the metrics, which need this list.
        GameService listing(probe);
        for (const Endpoint& e : listing.All()) paths.push_back(e.path);
        app->_metrics = std::make_unique<Metrics>(paths);
        // Taken after the metrics with the real paths replace the empty ones; an earlier pointer
        // would dangle.
        metricsForDb = app->_metrics.get();
    }
    app->_measured = std::make_unique<MeasuredStorage>(
        *app->_storage, [metricsForDb](double s) { metricsForDb->Database(s); });
    // Development receipts only under --dev; otherwise the store's own key.
    std::string receiptKey = o.dev ? secrets.rsaPublicKeyPem : secrets.googlePlayPublicKey;
    RulesContext ctx{*app->_measured, app->_content, *app->_clock, app->_social.get(),
                     receiptKey,      o.sandbox,     o.dev};
    // The service and the front share the measured storage, so their work reaches the database
    // metric; Store() gives out the plain one.
    app->_service = std::make_unique<GameService>(ctx);
    app->_front = std::make_unique<HttpFront>(front, app->_service.get(), app->_measured.get(),
                                              app->_metrics.get(), app->_log.get());
    // Binding here makes a port that cannot be taken fail Create, and gives RunServerMain a port
    // to print before it serves.
    QUILL_TRY(app->_front->Bind());
    return app;
}

int RunServerMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Checked before the options are parsed, since admin has its own; it must be the first
    // argument.
    if (!args.empty() && args[0] == "admin") {
        SystemClock clock;
        std::string out, err;
        int code =
            RunAdmin(std::vector<std::string>(args.begin() + 1, args.end()), clock, out, err);
        std::fputs(out.c_str(), stdout);
        std::fputs(err.c_str(), stderr);
        return code;
    }
    auto options = ServerOptions::Parse(args);
    if (!options.ok()) {
        std::fprintf(stderr, "quillmoor-server: %s\n\n%s", options.status().message().c_str(),
                     ServerOptions::Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(ServerOptions::Usage(), stdout);
        return 0;
    }
    if (!options->makeDevSecrets.empty()) {
        Status s = SecretsFile::MakeDev(options->makeDevSecrets);
        if (!s.ok()) {
            std::fprintf(stderr, "quillmoor-server: %s\n", s.message().c_str());
            return 1;
        }
        std::printf("wrote %s\n", options->makeDevSecrets.c_str());
        return 0;
    }

    if (!options->checkContent.empty()) {
        auto content = ContentLoader::LoadFile(options->checkContent);
        if (!content.ok()) {
            std::fprintf(stderr, "%s\n", content.status().message().c_str());
            return 1;
        }
        std::printf("%s: %zu rooms, %zu tournament rooms, %zu levels, %zu products: valid\n",
                    options->checkContent.c_str(), content->rooms.size(),
                    content->tournamentRooms.size(), content->levelExpMin.size(),
                    content->shop.size());
        // The balance is checked after the file has proved loadable, and that result becomes the
        // exit code.
        if (options->checkBalance) return CheckContentBalance(options->checkContent);
        return 0;
    }

    // Signals are taken by one thread with sigwait, so a stop never lands in
    // the middle of a request: the front stops accepting, answers what is in
    // flight, and storage closes after the last transaction.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before Create, because threads inherit the mask of the one that starts them. A
    // thread with these signals open could take one with the default action, which ends the
    // process at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);

    auto app = ServerApp::Create(*options, nullptr);
    if (!app.ok()) {
        std::fprintf(stderr, "quillmoor-server: %s\n", app.status().message().c_str());
        return 1;
    }
    ServerApp& server = **app;
    std::fprintf(stderr, "quillmoor-server: serving %s on %s:%d%s%s\n",
                 options->noop ? "no-op answers" : server.Store().Kind(),
                 options->listenHost.c_str(), server.Port(),
                 options->tlsCert.empty() ? "" : " (HTTPS)", options->dev ? " (development)" : "");

    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        std::fprintf(stderr, "quillmoor-server: stopping on signal %d\n", sig);
        server.Stop();
    });
    server.Serve();
    // Serve may also end without a signal (a failed listen): wake the waiter.
    // The waiter blocks SIGTERM and takes it in sigwait: this wakes it, it
    // does not kill it.
    pthread_kill(waiter.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
    waiter.join();
    // Frees the app, and with it the storage, before the last message; `server` refers to nothing
    // from here on.
    app.value().reset();
    std::fprintf(stderr, "quillmoor-server: stopped\n");
    return 0;
}

}  // namespace quill::server
