// Two server programs on one PostgreSQL database, under concurrent load, end
// with the same balances and tournament ranks as one program given the same
// traffic.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "common/util/Crypto.h"
#include "common/wire/Requests.h"
#include "server/app/Secrets.h"
#include "server/content/ContentLoader.h"
#include "server/rules/ShopRules.h"
#include "server/store/Storage.h"
#include "tests/TestFolder.h"
#include "tests/server/ProgramKit.h"
#include "tests/server/StoreKeys.h"

namespace quill::server::test {
namespace {

// A pid of -1 stands for no running child. Start hands that back on failure and Stop leaves it
// behind, so callers test pid > 0 before using the port.
struct Process {
    pid_t pid = -1;
    int port = 0;
};

// What one player ends with: wallet, experience, tournament score and rank.
struct Outcome {
    int64_t coin, ticket, key, exp, bestScore, rank;
    std::array<int64_t, 6> items;
    bool operator==(const Outcome&) const = default;
};

// Gives a test its own folder, secrets, content file and database schemas. A test takes a name
// from NewSchema, starts one or more servers on it, then calls Drive with their ports and that
// same schema, because Drive talks to the servers over HTTP but also opens the schema directly.
class TwoProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a database URL or a built server program the test is skipped, not failed.
        // TearDown still runs after a skip, with dir empty and no servers or schemas recorded.
        pgUrl = std::getenv("QUILL_TEST_PG_URL") ? std::getenv("QUILL_TEST_PG_URL") : "";
        if (pgUrl.empty()) GTEST_SKIP() << "QUILL_TEST_PG_URL not set";
        if (!std::filesystem::exists(Program())) GTEST_SKIP() << "program not built";
        char tmpl[] = "/tmp/quill-two-process.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        secrets = dir + "/secrets.json";
        // The secrets file and the store key are prepared before a server starts, since its path
        // goes on the server's command line. Drive signs its purchase receipts with the same key.
        ASSERT_TRUE(SecretsFile::MakeDev(secrets).ok());
        key = StoreKey::Make();
        TrustStoreKey(secrets, key);
        // The servers run on the real clock: a tournament starts just now, so
        // none ends during the test.
        std::ifstream in(std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json");
        nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in);
        doc["tournament"]["epoch"] = static_cast<int64_t>(time(nullptr)) - 60;
        contentPath = dir + "/game.json";
        std::ofstream(contentPath) << doc.dump();
        // The test loads the same edited file that the servers are given, so the tournament id and
        // room that Drive works out here match theirs.
        auto loaded = ContentLoader::LoadFile(contentPath);
        ASSERT_TRUE(loaded.ok());
        content = *loaded;
    }
    void TearDown() override {
        // Servers are stopped, and waited for, before their schemas are dropped, so no server is
        // still using the tables. Each schema gets its own connection and transaction, so one
        // failed drop is reported and the next is still tried.
        for (Process& p : running) Stop(p);
        for (const std::string& s : schemas) {
            try {
                pqxx::connection c(pgUrl);
                pqxx::work w(c);
                w.exec("DROP SCHEMA IF EXISTS " + s + " CASCADE");
                w.commit();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "cannot drop test schema: " << e.what();
            }
        }
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // Retried on another port if the child could not bind its own.
    Process Start(const std::string& schema) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Process p = TryStart(schema, quilltest::FreePort());
            if (p.pid > 0) return p;
        }
        ADD_FAILURE() << "no server came up";
        return {};
    }

    // Launches one server and polls it until it is healthy. It returns a Process with pid -1 if
    // the child exits early or never answers, which makes Start try again on a fresh port.
    Process TryStart(const std::string& schema, int port) {
        Process p;
        p.port = port;
        p.pid = fork();
        if (p.pid == 0) {
            std::string listen = "127.0.0.1:" + std::to_string(port);
            execl(Program().c_str(), "quillmoor-server", "--listen", listen.c_str(), "--db",
                  pgUrl.c_str(), "--db-schema", schema.c_str(), "--dev", "--secrets",
                  secrets.c_str(), "--content", contentPath.c_str(), "--quiet", "--db-pool", "4",
                  "--threads", "16", static_cast<char*>(nullptr));
            // Reached only if execl failed. _exit ends the forked copy at once, so it doesn't go
            // on running the test or the parent's exit handlers; the parent then sees the exit in
            // its polling loop.
            _exit(127);
        }
        bool up = false;
        // Up to 2000 probes with 10 ms between them give a slow server at least 20 seconds of
        // waiting.
        for (int i = 0; i < 2000 && !up; ++i) {
            int status = 0;
            // WNOHANG makes waitpid return 0 while the child runs. A match means the child has
            // exited and been reaped, so it must not enter running: its pid may be reused by an
            // unrelated process.
            if (waitpid(p.pid, &status, WNOHANG) == p.pid) return {};  // it gave up (port taken)
            httplib::Client probe("127.0.0.1", port);
            auto res = probe.Get("/healthz");
            up = res && res->status == 200;
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Recorded before the health result is checked, so a child that is alive but never
        // answered is still stopped in TearDown.
        running.push_back(p);
        if (!up) return {};
        return p;
    }
    static void Stop(Process& p) {
        // The guard matters because kill treats 0 and -1 as groups of processes, not as one child.
        // Resetting the pid below makes a second Stop on the same object do nothing.
        if (p.pid <= 0) return;
        kill(p.pid, SIGTERM);
        int status = 0;
        waitpid(p.pid, &status, 0);
        p.pid = -1;
    }

    // The same traffic for `players` players; each player's requests go to
    // the servers in turn, all players at once.
    std::map<std::string, Outcome> Drive(const std::vector<int>& ports, const std::string& schema,
                                         int players) {
        const int tid = content.tournament.CurrentId(time(nullptr));
        const int room = content.tournament.roomId;
        std::vector<std::string> tokens(players), ids(players);
        // Logins first, then each player is made able to play the tournament room.
        for (int i = 0; i < players; ++i) {
            api::RequestContext ctx = Ctx(i, "");
            nlohmann::json answer =
                Post(ports[i % ports.size()], api::Login(ctx, LoginProvider::Guest, ""), "");
            tokens[i] = answer.value("sessionToken", "");
            ids[i] = answer["user"]["userId"].get<std::string>();
        }
        {
            // Experience and level are written straight to the database, not earned through
            // requests. They are set together, to the tournament room's opening level and the
            // least experience for it, and the block closes this storage before the load begins.
            auto storage = OpenStorage(pgUrl, schema, 1);
            EXPECT_TRUE(storage.ok());
            const Room* r = content.FindTournamentRoom(room);
            Status s = (*storage)->Run([&](StoreTx& tx) -> Status {
                for (const std::string& id : ids) {
                    auto a = tx.LoadAccount(std::stoll(id));
                    QUILL_TRY(a);
                    (*a)->exp = content.ExpMin(r->openLevel);
                    (*a)->level = r->openLevel;
                    QUILL_TRY(tx.SaveAccount(**a));
                }
                return Status::Ok();
            });
            EXPECT_TRUE(s.ok()) << s.message();
        }
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        for (int i = 0; i < players; ++i) {
            // i is captured by value because the loop goes on changing it while the threads run;
            // the rest is shared by reference and outlives them, as they are joined below.
            threads.emplace_back([&, i] {
                api::RequestContext ctx = Ctx(i, ids[i]);
                size_t turn = i;
                auto next = [&] { return ports[turn++ % ports.size()]; };
                // Post returns an empty object when it gets no usable answer, so a lost request
                // has no "result" and counts as a failure here too.
                auto ok = [&](const nlohmann::json& a) {
                    if (!a.contains("result") || a["result"]["status"] != 0) {
                        ++failures;
                        ADD_FAILURE() << "player" << i << ": " << a.dump();
                    }
                };
                ok(Post(next(), api::CollectDailyLevelBonus(ctx), tokens[i]));
                // One store purchase reported to both servers at once: credited once.
                std::string product = "com.lumenfold.bingo.iap.coin2";
                // The order id is made from the player's number, so players never share a receipt,
                // while both reports of one player's purchase carry the identical one.
                OrderedJson receipt = SignedReceipt(key, {"GPA.TWO-" + std::to_string(i), product});
                std::thread twin(
                    [&] { ok(Post(next(), api::CashPurchase(ctx, product, receipt), tokens[i])); });
                ok(Post(next(), api::CashPurchase(ctx, product, receipt), tokens[i]));
                // Both reports must be finished before the coin purchase, so that the player's
                // later requests start from a settled balance.
                twin.join();
                ok(Post(next(), api::CoinPurchase(ctx, "quill.ticket.10"), tokens[i]));
                for (int round = 0; round < 3; ++round) {
                    // The report depends only on the player and the round, so both runs send the
                    // same numbers. Player 5 in round 1 plays 1 + 6 % 4 = 3 cards, with 1 bingo,
                    // 16 daubs and 105 coins.
                    api::RoundReport r;
                    r.themeId = room;
                    r.cardCount = 1 + (i + round) % 4;
                    r.bingoCount = round % 2;
                    r.daubCount = 10 + i + round;
                    r.earnCoin = r.bingoCount * 100 + i % 10;
                    r.earnExp = 10;
                    ok(Post(next(), api::StartTournament(ctx, room, r.cardCount), tokens[i]));
                    ok(Post(next(), api::FinishTournament(ctx, r, tid), tokens[i]));
                    ok(Post(next(), api::FinishTournament(ctx, r, tid),
                            tokens[i]));  // the client's resend
                }
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(failures.load(), 0);

        std::map<std::string, Outcome> out;
        // Read only after the threads are joined, since a rank depends on the other players'
        // scores as well.
        auto storage = OpenStorage(pgUrl, schema, 1);
        EXPECT_TRUE(storage.ok());
        Status s = (*storage)->Run([&](StoreTx& tx) -> Status {
            for (int i = 0; i < players; ++i) {
                auto a = tx.LoadAccount(std::stoll(ids[i]));
                QUILL_TRY(a);
                auto e = tx.LoadEntry(tid, (*a)->id);
                QUILL_TRY(e);
                // A player with no tournament entry gets score 0, which the test's check for a
                // positive score then reports.
                int64_t best = e->has_value() ? (*e)->bestScore : 0;
                auto rank = tx.RankOf(tid, best, (*a)->id);
                QUILL_TRY(rank);
                const Wallet& w = (*a)->wallet;
                // Ranks are compared by the players' order, not account ids,
                // which differ between the runs only in their numbering.
                out["player" + std::to_string(i)] = {w.coin, w.ticket, w.key,  (*a)->exp,
                                                     best,   *rank,    w.items};
            }
            return Status::Ok();
        });
        EXPECT_TRUE(s.ok()) << s.message();
        return out;
    }

    static api::RequestContext Ctx(int i, const std::string& userId) {
        api::RequestContext ctx;
        ctx.deviceId = "twoproc" + std::to_string(i);
        ctx.appVersion = "1.0.0";
        ctx.platform = "Google";
        ctx.bundleId = "com.lumenfold.bingo";
        ctx.userId = userId;
        return ctx;
    }

    static nlohmann::json Post(int port, const api::ApiRequest& request, const std::string& token) {
        // A new client for each call means the player threads share no connection.
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(30, 0);
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        auto res =
            c.Post(request.path, headers, FormOf(request), "application/x-www-form-urlencoded");
        // A connection that never opened sent nothing, so trying again is safe;
        // a busy listen queue under this load sometimes refuses one.
        for (int retry = 0; !res && res.error() == httplib::Error::Connection && retry < 3;
             ++retry) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            res =
                c.Post(request.path, headers, FormOf(request), "application/x-www-form-urlencoded");
        }
        if (!res) return nlohmann::json::object();
        auto doc = nlohmann::json::parse(res->body, nullptr, false);
        return doc.is_discarded() ? nlohmann::json::object() : doc;
    }

    std::string NewSchema() {
        // Eight random bytes keep runs on the same database apart. The leading letter matters
        // because TearDown puts the name into its SQL unquoted, where an identifier can't begin
        // with a digit.
        std::string s = "t_" + HexEncode(RandomBytes(8));
        schemas.push_back(s);
        return s;
    }

    std::string pgUrl, dir, secrets, contentPath;
    StoreKey key;
    GameContent content;
    std::vector<Process> running;
    std::vector<std::string> schemas;
};

TEST_F(TwoProcessTest, TwoServersOnOneDatabaseEndLikeOne) {
    const int players = 16;
    std::string shared = NewSchema(), single = NewSchema();
    Process a = Start(shared), b = Start(shared);
    ASSERT_TRUE(a.pid > 0 && b.pid > 0);
    std::map<std::string, Outcome> two = Drive({a.port, b.port}, shared, players);
    Process c = Start(single);
    ASSERT_GT(c.pid, 0);
    std::map<std::string, Outcome> one = Drive({c.port}, single, players);
    // Checked first because two[player] below would quietly insert an all-zero Outcome for a
    // missing player.
    ASSERT_EQ(two.size(), size_t(players));
    for (const auto& [player, outcome] : one) {
        EXPECT_TRUE(two[player] == outcome)
            << player << ": coin " << two[player].coin << " vs " << outcome.coin << ", score "
            << two[player].bestScore << " vs " << outcome.bestScore << ", rank " << two[player].rank
            << " vs " << outcome.rank;
        // Equal results would mean little if nobody had scored, so a positive score is required as
        // well.
        EXPECT_GT(outcome.bestScore, 0) << player;
    }
}

}  // namespace
}  // namespace quill::server::test
