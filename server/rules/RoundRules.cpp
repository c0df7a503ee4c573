/*
 * Charges a round at its start and credits the client's report of it at the end. StartGame stores
 * the round and takes its price through the ledger. FinishGame turns the request into a
 * RoundReport, finds the last round, lets CheckReport hold the claims against the room's limits,
 * and has CreditReport book them. Account work runs in one storage transaction per call, and the
 * answer is built afterwards from a copy of the row. The stored digest tells a repeated report
 * from a different second one.
 */
#include "server/rules/RoundRules.h"

#include <algorithm>

#include "common/util/Crypto.h"
#include "server/rules/Ledger.h"
#include "server/rules/WireModels.h"

namespace quill::server {
namespace {

constexpr int kCellsPerCard = 24;  // the centre is free

// What one bingo can pay at most: the best place multiplier (never below the
// base of 1), truncated in single precision like the round itself.
int64_t BestBingo(const Room& room, int base) {
    float best = 1.0f;
    for (size_t i = 0; i < room.winMultiplier.size() && i < 3; ++i)
        best = std::max(best, room.winMultiplier[i]);
    // A multiplier of 1.5 on a base of 25 gives 37.5, so the limit is 37.
    return static_cast<int64_t>(best * static_cast<float>(base));
}

Status Impossible(const std::string& what) {
    return Status(Code::BadRequest, "report not possible for this round: " + what);
}

}  // namespace

// Reads through the const operator[], which must not be given an absent key: each member named
// here has to be a required one in the endpoint's specs.
RoundReport RoundReport::From(const nlohmann::json& p) {
    RoundReport r{};
    r.themeId = p["themeId"].get<int>();
    r.cardCount = p["cardCount"].get<int>();
    r.bingoCount = p["bingoCount"].get<int>();
    r.daubCount = p["daubCount"].get<int>();
    r.earnExp = p["earnExp"].get<int64_t>();
    r.earnCoin = p["earnCoin"].get<int64_t>();
    r.earnTicket = p["earnTicket"].get<int64_t>();
    r.earnKey = p["earnKey"].get<int64_t>();
    r.earnCollection = p["earnCollection"].get<int>();
    r.usedTicket = p["usedTicket"].get<int64_t>();
    r.usedKey = p["usedKey"].get<int64_t>();
    const char* used[6] = {"usedItemCoin",       "usedItemChest", "usedItemSingleDaub",
                           "usedItemDoubleDaub", "usedItemBomb",  "usedItemInstantBingo"};
    // The names above stand in PowerItem order, since CheckReport and CreditReport use the same
    // index on the wallet's items.
    for (int i = 0; i < 6; ++i) r.usedItems[i] = p[used[i]].get<int64_t>();
    r.autoDaubCount = p["autoDaubCount"].get<int>();
    return r;
}

// Joins every field of the report with commas in a fixed order and hashes the text. The result is
// stored with the round, so a change to the order or the fields would make a repeat of an already
// credited report look like a different one.
std::string RoundReport::Digest() const {
    std::string s = std::to_string(themeId);
    for (int64_t v : {int64_t(cardCount), int64_t(bingoCount), int64_t(daubCount), earnExp,
                      earnCoin, earnTicket, earnKey, int64_t(earnCollection), usedTicket, usedKey,
                      int64_t(autoDaubCount)})
        s += "," + std::to_string(v);
    for (int64_t v : usedItems) s += "," + std::to_string(v);
    return Sha256Hex(s);
}

// Compares the values fixed at the start, then the spending with the wallet as it is now, then the
// earnings with the most the room could pay. The limits are maxima, so a smaller claim passes.
Status RoundRules::CheckReport(const RoundReport& r, const RoundRow& round, const Room& room,
                               const AccountRow& account, const CollectionMap& collections) {
    if (r.cardCount != round.cardCount) return Impossible("cardCount differs from the start");
    if (r.autoDaubCount != round.autoDaubCount)
        return Impossible("autoDaubCount differs from the start");
    if (r.bingoCount > r.cardCount) return Impossible("more bingos than cards");
    // Each cell is daubed once, by hand, by auto-daub, by a bomb or a free daub.
    if (r.daubCount > r.cardCount * kCellsPerCard * 2) return Impossible("too many daubs");

    const Wallet& owned = account.wallet;
    for (int i = 0; i < kPowerItemCount; ++i)
        if (r.usedItems[i] > owned.items[i])
            return Impossible(std::string("more ") + kPowerItemFields[i] + " used than owned");
    if (r.usedTicket > owned.ticket) return Impossible("more tickets used than owned");
    if (r.usedKey > owned.key) return Impossible("more keys used than owned");

    // Chests: one default per card, one per chest item spent (on every card),
    // one per bingo. Each opened chest costs one key and pays one reward.
    const int64_t cards = r.cardCount;
    const int64_t chestItems = r.usedItems[static_cast<int>(PowerItem::Chest)];
    const int64_t coinItems = r.usedItems[static_cast<int>(PowerItem::Coin)];
    // With 2 cards, 1 chest item and 1 bingo this is 2 * (1 + 1) + 1 = 5, so up to 5 keys may be
    // used.
    int64_t chests = std::max<int64_t>(1, cards * (1 + chestItems) + r.bingoCount);
    if (r.usedKey > chests) return Impossible("more keys used than chests earned");
    // The limits below count the keys spent, not the chests earned, because an unopened chest pays
    // nothing.
    const int64_t opened = r.usedKey;

    int64_t maxExp =
        cards * kCellsPerCard * room.daubExp + cards * room.itemExp + opened * room.chestExp;
    int64_t maxCoin = r.bingoCount * BestBingo(room, room.bingoCoin) +
                      cards * (1 + coinItems) * room.itemCoin + opened * room.chestCoin;
    int64_t maxTicket =
        r.bingoCount * BestBingo(room, room.bingoTicket) + opened * room.chestTicket;
    int64_t maxKey = cards * room.itemKey + opened * room.chestKey;
    if (r.earnExp > maxExp) return Impossible("more experience than the room pays");
    if (r.earnCoin > maxCoin) return Impossible("more coins than the room pays");
    if (r.earnTicket > maxTicket) return Impossible("more tickets than the room pays");
    if (r.earnKey > maxKey) return Impossible("more keys than the room pays");

    // A negative value means that no piece is claimed.
    if (r.earnCollection >= 0) {
        // A piece only comes out of an opened chest, and only a missing one.
        if (opened < 1 || room.chestCollection <= 0)
            return Impossible("no chest could hold a piece");
        // A room without an entry in the map counts as having no owned pieces.
        auto it = collections.find(room.id);
        if (it != collections.end() && it->second[r.earnCollection] > 0)
            return Impossible("the piece is owned already");
    }
    return Status::Ok();
}

Result<Answer> RoundRules::StartGame(const Call& call) {
    const auto& p = call.params;
    int themeId = p["themeId"].get<int>();
    int cardCount = p["cardCount"].get<int>();
    int autoDaub = p["autoDaubCount"].get<int>();
    const GameContent& c = _ctx.content;
    const Room* room = c.FindRoom(themeId);
    if (!room) return Status(Code::NotFound, "no such room");
    if (cardCount < 1 || cardCount > room->cardCountMax)
        return Status(Code::BadRequest,
                      "cardCount must be 1 to " + std::to_string(room->cardCountMax));
    // Auto-daub is sold from three cards on, for all cards but one: 3 cards allow 2, 4 allow 3.
    int autoMax = cardCount <= 2 ? 0 : cardCount - 1;
    if (autoDaub < 0 || autoDaub > autoMax)
        return Status(Code::BadRequest, "autoDaubCount must be 0 to " + std::to_string(autoMax));

    int64_t now = _ctx.clock.Now();
    AccountRow committed;
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        AccountRow& a = **account;
        if (a.level < room->openLevel)
            return Status(Code::Conflict, "room is not open at this level");
        // The round goes in first because its new id makes the ledger key. The 0 and the empty
        // text at the end mark it as not yet reported, which is what FinishGame tests.
        auto roundId = tx.InsertRound(RoundRow{0, a.id, themeId, cardCount, autoDaub, now, 0, ""});
        QUILL_TRY(roundId);
        LedgerEntry e{LedgerReason::StartGame, "start:" + std::to_string(*roundId), {}, 0};
        // Costs are negative deltas, so 3 cards at 2 tickets each give -6, and Ledger::Apply
        // refuses the start if that is more than the account holds.
        e.delta.ticket = -int64_t(cardCount) * room->cardPrice;
        e.delta.coin = -int64_t(autoDaub) * room->autoPrice;
        auto applied = Ledger::Apply(tx, a, e, now, c);
        QUILL_TRY(applied);
        if (!*applied) return Status(Code::Conflict, "round already charged");
        // The loaded row is local to this lambda, so a copy carries it out to the answer.
        committed = a;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    return Answer{{"user", wire::User(committed, c, now)}};
}

// Expects a report that passed CheckReport, as it tests none of the claims itself. Earned and used
// amounts are netted into one ledger entry under the round's key, so a round is credited once.
Status RoundRules::CreditReport(StoreTx& tx, const RoundReport& report, const RoundRow& round,
                                const Room& room, AccountRow& a, CollectionMap& collections,
                                int64_t now, const GameContent& c) {
    LedgerEntry e{
        LedgerReason::FinishGame, "finish:" + std::to_string(round.id), {}, report.earnExp};
    e.delta.coin = report.earnCoin;
    e.delta.ticket = report.earnTicket - report.usedTicket;
    e.delta.key = report.earnKey - report.usedKey;
    for (int i = 0; i < kPowerItemCount; ++i) e.delta.items[i] = -report.usedItems[i];
    // Set before Ledger::Apply, which saves the account row; raised after it, the count would not
    // be stored.
    a.bingoCount += report.bingoCount;
    auto applied = Ledger::Apply(tx, a, e, now, c);
    QUILL_TRY(applied);
    if (!*applied) return Status(Code::Conflict, "round already credited");
    if (report.earnCollection >= 0) {
        QUILL_TRY(tx.SetCollectionPiece(a.id, room.id, report.earnCollection));
        // Keeps the caller's map in step with the store, as FinishGame builds its answer from it
        // without loading again.
        collections[room.id][report.earnCollection] = 1;
    }
    return Status::Ok();
}

Result<Answer> RoundRules::FinishGame(const Call& call) {
    RoundReport report = RoundReport::From(call.params);
    const GameContent& c = _ctx.content;
    const Room* room = c.FindRoom(report.themeId);
    if (!room) return Status(Code::NotFound, "no such room");
    std::string digest = report.Digest();

    int64_t now = _ctx.clock.Now();
    AccountRow committed;
    CollectionMap pieces;
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        // The account row is locked first: a second copy of this report waits
        // here and then finds the round reported.
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        AccountRow& a = **account;
        auto round = tx.LastRound(a.id);
        QUILL_TRY(round);
        // Only the last round is considered, so once another is started, an earlier one can no
        // longer be reported.
        if (!round->has_value() || (*round)->themeId != report.themeId)
            return Status(Code::Conflict, "no started round in this room");
        const RoundRow& r = **round;
        auto collections = tx.LoadCollections(a.id);
        QUILL_TRY(collections);

        // This has to come before CheckReport: after the credit the keys are spent and the piece
        // is owned, so an identical repeat could be refused there. The repeat is answered with the
        // account as it stands now.
        if (r.reportedAt != 0) {
            // The client repeats its report until it sees OK.
            if (r.reportDigest != digest) return Status(Code::Conflict, "round already reported");
            committed = a;
            pieces = std::move(*collections);
            return Status::Ok();
        }
        QUILL_TRY(CheckReport(report, r, *room, a, *collections));

        QUILL_TRY(CreditReport(tx, report, r, *room, a, *collections, now, c));
        // Stores the time and digest that the repeat branch above reads, in the same transaction
        // as the credit.
        QUILL_TRY(tx.MarkRoundReported(r.id, now, digest));
        committed = a;
        pieces = std::move(*collections);
        return Status::Ok();
    });
    if (!s.ok()) return s;
    return Answer{{"user", wire::User(committed, c, now)},
                  {"collection", wire::Collection(pieces, c.rooms)}};
}

Result<Answer> RoundRules::FinishTutorial(const Call& call) {
    int64_t now = _ctx.clock.Now();
    AccountRow committed;
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        AccountRow& a = **account;
        // A repeated call finds the flag set, skips the save and still gets the current user.
        if (a.tutorial == 0) {
            a.tutorial = 1;
            QUILL_TRY(tx.SaveAccount(a));
        }
        committed = a;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    return Answer{{"user", wire::User(committed, _ctx.content, now)}};
}

}  // namespace quill::server
