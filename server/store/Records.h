#pragma once
// Rows as the storage layer hands them to the rules. Times are Unix seconds;
// 0 means "never" (an unreported round, an account not deleted).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quill::server {

enum class Provider : int { Guest = 0, Facebook = 1, Apple = 2 };

// Everything an account owns that changes only together with a ledger row.
struct Wallet {
    int64_t coin = 0;
    int64_t ticket = 0;
    int64_t key = 0;
    std::array<int64_t, 6> items{};  // index = PowerItem

    bool IsZero() const;
};

struct AccountRow {
    int64_t id = 0;
    Provider provider = Provider::Guest;
    std::string deviceId;    // guests: the device the account belongs to
    std::string facebookId;  // social accounts
    std::string name;
    int avatar = 0;
    int level = 1;
    int64_t exp = 0;
    Wallet wallet;
    int64_t bingoCount = 0;
    int tutorial = 0;
    int64_t createdAt = 0;
    int64_t levelBonusAt = 0;  // moment the daily level bonus is next due
    int64_t wheelBonusAt = 0;
    int64_t calendarBonusAt = 0;
    int calendarDay = 0;  // calendar days collected so far
    int64_t adsDay = 0;   // UTC day of the rewarded-video count
    int adsCount = 0;
    int64_t deletedAt = 0;
};

// Why a balance changed. Stored as text so new reasons need no migration.
enum class LedgerReason {
    NewAccount,
    DailyLevelBonus,
    WheelBonus,
    CalendarBonus,
    RewardedVideo,
    StartGame,
    FinishGame,
    CoinPurchase,
    CashPurchase,
    Gift,
    InviteReward,
    TournamentEntry,
    TournamentReward,
    OperatorAdjustment,
};
const char* LedgerReasonName(LedgerReason reason);

// "score:cards,score:cards", the stored form of a tournament's best rounds.
std::string RecordsText(const std::vector<std::pair<int64_t, int>>& records);
std::vector<std::pair<int64_t, int>> RecordsFromText(const std::string& text);
// "n,n,n,n,n,n", the stored form of a reward chest's six power items.
std::string ChestText(const std::array<int, 6>& chest);
std::array<int, 6> ChestFromText(const std::string& text);

struct LedgerRow {
    int64_t accountId = 0;
    LedgerReason reason = LedgerReason::NewAccount;
    std::string idempotencyKey;  // unique over the whole ledger
    Wallet delta;                // signed change
    int64_t expDelta = 0;
    int64_t createdAt = 0;
};

struct SessionRow {
    std::string tokenHash;  // SHA-256 hex of the token; the token itself is never stored
    int64_t accountId = 0;
    int64_t createdAt = 0;
    int64_t expiresAt = 0;
};

struct RoundRow {
    int64_t id = 0;
    int64_t accountId = 0;
    int themeId = 0;
    int cardCount = 0;
    int autoDaubCount = 0;
    int64_t startedAt = 0;
    int64_t reportedAt = 0;    // 0 while the round waits for its report
    std::string reportDigest;  // digest of the accepted report, to recognise repeats
};

// Room id -> 16 pieces, 1 = owned.
using CollectionMap = std::map<int, std::array<int, 16>>;

// One store purchase, credited once: order id and purchase token are each unique.
struct PurchaseRow {
    std::string orderId;
    std::string purchaseToken;
    int64_t accountId = 0;
    std::string productId;
    int64_t createdAt = 0;
};

// A player's standing in one tournament. bestRecords: the best rounds'
// (score, cards), highest first, at most the rounds that count.
struct TournamentEntryRow {
    int tournamentId = 0;
    int64_t accountId = 0;
    int64_t bestScore = 0;
    std::vector<std::pair<int64_t, int>> bestRecords;
    int roundsStarted = 0;
    int extraRounds = 0;  // bought beyond the content's rounds
    int settled = 0;      // 1 once its reward (if any) was decided
};

// A tournament round: the round row it extends; score -1 until reported.
struct TournamentRoundRow {
    int64_t roundId = 0;
    int tournamentId = 0;
    int64_t accountId = 0;
    int cards = 0;
    int64_t score = -1;
};

// Ranked entries are counted per bucket of 1024 points of best score
// (tournament_score_buckets); a score of 0 or less is in no bucket, below
// them all. low..high are the scores of the bucket.
struct ScoreBucket {
    int64_t bucket = -1;
    int64_t low = 0;
    int64_t high = -1;
};
constexpr int kScoreBucketBits = 10;
inline ScoreBucket ScoreBucketOf(int64_t bestScore) {
    if (bestScore <= 0) return {};
    const int64_t bucket = bestScore >> kScoreBucketBits;
    return {bucket, bucket << kScoreBucketBits, ((bucket + 1) << kScoreBucketBits) - 1};
}

// Where a ranking page starts: the bucket holding its first row (its top
// score, high) and that row's place inside the bucket. Buckets come highest
// first with their counts; nullopt past the last ranked entry.
struct PageStart {
    int64_t high = 0;
    int64_t skip = 0;
};
inline std::optional<PageStart> StartInBuckets(
    const std::vector<std::pair<int64_t, int64_t>>& bucketsDesc, int64_t offset) {
    int64_t above = 0;
    for (const auto& [bucket, players] : bucketsDesc) {
        if (above + players > offset)
            return PageStart{((bucket + 1) << kScoreBucketBits) - 1, offset - above};
        above += players;
    }
    return std::nullopt;
}

// One row of a ranking page.
struct RankRow {
    int64_t accountId = 0;
    std::string facebookId;
    std::string name;
    int level = 1;
    int avatar = 0;
    int64_t bestScore = 0;
    std::vector<std::pair<int64_t, int>> bestRecords;
};

struct TournamentRewardRow {
    int64_t id = 0;
    int tournamentId = 0;
    int64_t accountId = 0;
    int64_t rank = 0;
    int ticket = 0, coin = 0;
    std::array<int, 6> chest{};
    int64_t collectedAt = 0;  // 0 while waiting
};

// InboxType on the wire: 0 gift from a friend, 1 invite bonus, 2 special gift.
struct InboxRow {
    int64_t id = 0;
    int64_t accountId = 0;  // the owner
    int type = 0;
    std::string fromFacebookId;
    int64_t coin = 0;
    int64_t ticket = 0;
    int64_t createdAt = 0;
    int64_t collectedAt = 0;  // 0 while waiting
};

struct FriendRow {
    std::string facebookId;
    std::string name;
    int level = 1;
    bool canGift = true;  // no gift sent to this friend today
};

}  // namespace quill::server
