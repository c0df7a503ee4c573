// The PostgreSQL connection pool after the database refused a connection:
// the refused checkout must give its place back once, not twice, or every
// later request waits for a place that never frees.
#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "common/util/Crypto.h"
#include "server/store/Storage.h"

namespace quill::server {
namespace {

TEST(PostgresPoolTest, ARefusedConnectionLeavesThePoolUsable) {
    const char* url = std::getenv("QUILL_TEST_PG_URL");
    if (!url || !*url) {
        if (std::getenv("CI")) FAIL() << "QUILL_TEST_PG_URL is not set under CI";
        GTEST_SKIP() << "QUILL_TEST_PG_URL not set";
    }
    const std::string admin = url;
    const std::string role = "pool_" + HexEncode(RandomBytes(6));
    const auto at = admin.find("quill@");
    ASSERT_NE(at, std::string::npos) << admin;
    const std::string limited = admin.substr(0, at) + role + admin.substr(at + 5);
    auto sql = [&](const std::string& statement) {
        pqxx::connection c(admin);
        pqxx::nontransaction n(c);
        n.exec(statement);
    };
    // A role that may hold one connection at a time.
    sql("CREATE ROLE " + role + " LOGIN CONNECTION LIMIT 1");
    sql("GRANT CREATE ON DATABASE postgres TO " + role);
    struct Cleanup {
        std::function<void()> run;
        ~Cleanup() { run(); }
    } cleanup{[&] {
        try {
            sql("DROP SCHEMA IF EXISTS " + role + " CASCADE");
            sql("REVOKE CREATE ON DATABASE postgres FROM " + role);
            sql("DROP ROLE IF EXISTS " + role);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cleanup: " << e.what();
        }
    }};

    auto opened = OpenStorage(limited, role, 1);
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    std::shared_ptr<Storage> store(std::move(*opened));
    auto nothing = [](StoreTx&) { return Status::Ok(); };
    {
        // The role's one connection is taken: the pool cannot connect.
        pqxx::connection blocker(limited);
        EXPECT_EQ(store->Run(nothing).code(), Code::Internal);
    }
    // Once the place is free again a request runs. A pool that counted the
    // refusal twice would wait for ever, so the attempt runs on a thread of
    // its own that the test can leave behind.
    auto done = std::make_shared<std::promise<bool>>();
    auto answered = done->get_future();
    std::thread([store, done, nothing] {
        for (int i = 0; i < 200; ++i) {
            if (store->Run(nothing).ok()) {
                done->set_value(true);
                return;
            }
            // The blocker's server process may still be ending.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        done->set_value(false);
    }).detach();
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the pool waits for a place that never frees";
    EXPECT_TRUE(answered.get());
    // The thread lets go of the storage as it ends; its connection must be
    // closed before the role goes.
    for (int i = 0; i < 1000 && store.use_count() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    store.reset();
}

}  // namespace
}  // namespace quill::server
