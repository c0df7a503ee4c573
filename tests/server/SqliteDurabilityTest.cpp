// SQLite answers a write only once it is on disk: the WAL is synced in the
// commit, requests queued together share that commit and its one sync, and
// everything answered is still there when the file is opened again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/store/SqliteStorage.h"
#include "tests/TestFolder.h"

namespace quill::server {
namespace {

std::unique_ptr<Storage> OpenAt(const std::string& path, const SqliteTuning& tuning = {}) {
    auto opened = SqliteStorage::Open(path, nullptr, tuning);
    EXPECT_TRUE(opened.ok()) << opened.status().message();
    return opened.ok() ? std::move(*opened) : nullptr;
}

Status CreateGuest(Storage& s, const std::string& device) {
    return s.Run([&](StoreTx& tx) -> Status {
        AccountRow row;
        row.deviceId = device;
        row.name = device;
        auto id = tx.CreateAccount(row);
        if (!id.ok()) return id.status();
        return id->has_value() ? Status::Ok() : Status(Code::Internal, "not created");
    });
}

bool HasGuest(Storage& s, const std::string& device) {
    bool found = false;
    Status read = s.Read([&](StoreTx& tx) -> Status {
        auto row = tx.FindGuest(device);
        if (!row.ok()) return row.status();
        found = row->has_value();
        return Status::Ok();
    });
    EXPECT_TRUE(read.ok()) << read.message();
    return found;
}

TEST(SqliteDurabilityTest, AnAnsweredWriteWasSyncedBeforeItsAnswer) {
    struct Case {
        const char* name;
        SqliteTuning tuning;
        bool syncsEachCommit;
    };
    const Case cases[] = {
        {"full, batched", {false, false}, true},
        {"full, one commit each", {false, true}, true},
        // The operator's fast choice: answered before the WAL reaches the disk.
        {"normal", {true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = quilltest::TestFolder("quill-durable");
        auto storage = OpenAt((dir / "q.db").string(), c.tuning);
        ASSERT_TRUE(storage);
        int syncedBeforeAnswer = 0;
        constexpr int kWrites = 20;
        for (int i = 0; i < kWrites; ++i) {
            uint64_t before = storage->Counters()->syncs;
            ASSERT_TRUE(CreateGuest(*storage, "one-by-one-" + std::to_string(i)).ok());
            if (storage->Counters()->syncs > before) ++syncedBeforeAnswer;
        }
        StoreCounters n = *storage->Counters();
        EXPECT_EQ(n.commits, static_cast<uint64_t>(kWrites));
        EXPECT_EQ(n.batches, static_cast<uint64_t>(kWrites)) << "one writer: one request a batch";
        if (c.syncsEachCommit)
            EXPECT_EQ(syncedBeforeAnswer, kWrites);
        else  // only the checkpointer's own syncs, now and then
            EXPECT_LT(syncedBeforeAnswer, kWrites / 2);
    }
}

// Many writers: one holds the writer inside its transaction until the others
// have queued, so they all share the next commit.
TEST(SqliteDurabilityTest, QueuedWritersShareOneCommitAndEveryAnswerSurvivesReopening) {
    auto dir = quilltest::TestFolder("quill-durable");
    const std::string path = (dir / "q.db").string();
    auto storage = OpenAt(path);
    ASSERT_TRUE(storage);
    ASSERT_TRUE(CreateGuest(*storage, "warm-up").ok());  // the WAL exists, its header synced
    const StoreCounters start = *storage->Counters();

    constexpr int kWriters = 48, kEach = 5;
    std::atomic<int> arrived{0};
    std::atomic<int> answered{0};
    std::thread holder([&] {
        Status s = storage->Run([&](StoreTx& tx) -> Status {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (arrived.load() < kWriters && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // They called Run; give the last of them a moment to be queued.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            AccountRow row;
            row.deviceId = "holder";
            auto id = tx.CreateAccount(row);
            return id.ok() ? Status::Ok() : id.status();
        });
        EXPECT_TRUE(s.ok()) << s.message();
        if (s.ok()) ++answered;
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                if (i == 0) ++arrived;
                Status s =
                    CreateGuest(*storage, "writer-" + std::to_string(w) + "-" + std::to_string(i));
                EXPECT_TRUE(s.ok()) << s.message();
                if (s.ok()) ++answered;
            }
        });
    holder.join();
    for (auto& t : writers) t.join();

    const StoreCounters end = *storage->Counters();
    const uint64_t commits = end.commits - start.commits;
    const uint64_t batches = end.batches - start.batches;
    const uint64_t syncs = end.syncs - start.syncs;
    EXPECT_EQ(commits, static_cast<uint64_t>(kWriters * kEach + 1));
    EXPECT_EQ(static_cast<uint64_t>(answered.load()), commits);
    // The first round of writers was queued behind the holder: one batch at
    // least holds all of them, and the later rounds queue up behind the syncs.
    EXPECT_LE(batches, commits - kWriters + 1);
    EXPECT_LT(syncs * 4, commits) << syncs << " syncs for " << commits << " commits";
    EXPECT_GE(syncs, batches) << "a batch was answered without a sync";

    storage.reset();
    storage = OpenAt(path);
    ASSERT_TRUE(storage);
    EXPECT_TRUE(HasGuest(*storage, "holder"));
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEach; ++i)
            if (!HasGuest(*storage, "writer-" + std::to_string(w) + "-" + std::to_string(i)))
                ++missing;
    EXPECT_EQ(missing, 0) << "answered writes lost on reopening";
}

// A write that throws half way is undone and answered as a failure; the
// writes after it go on (the connection is not left inside its transaction).
TEST(SqliteDurabilityTest, AWriteThatThrowsIsUndoneAndTheNextOneGoesOn) {
    auto dir = quilltest::TestFolder("quill-throws");
    auto storage = OpenAt((dir / "q.db").string());
    ASSERT_TRUE(storage);
    Status thrown = storage->Run([&](StoreTx& tx) -> Status {
        AccountRow row;
        row.deviceId = row.name = "half-done";
        (void)tx.CreateAccount(row);
        throw std::runtime_error("rule fault");
    });
    EXPECT_EQ(thrown.code(), Code::Internal);
    EXPECT_NE(thrown.message().find("rule fault"), std::string::npos) << thrown.message();
    ASSERT_TRUE(CreateGuest(*storage, "after").ok());
    EXPECT_FALSE(HasGuest(*storage, "half-done"));
    EXPECT_TRUE(HasGuest(*storage, "after"));
}

}  // namespace
}  // namespace quill::server
