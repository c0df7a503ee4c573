/*
 * Runs the recurring tournament: starting and finishing rounds, rankings, rewards and an early
 * end. StartTournament charges tickets and stores a round with score -1; FinishTournament replaces
 * that with the real score and has Rescore rebuild the player's entry. There is no job that closes
 * a tournament: Settle decides a player's reward when that player next asks for the tournament
 * data, and CollectTournamentReward pays it later. Changes to a player's data happen under the
 * account's lock in one write transaction, while rankings and most data requests need only a read.
 */
#include "server/rules/TournamentRules.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "common/records/ShopModels.h"
#include "common/records/TournamentModels.h"
#include "server/rules/Ledger.h"
#include "server/rules/RoundRules.h"
#include "server/rules/WireModels.h"

namespace quill::server {
namespace {

// Fits 64-bit values into the client's int fields: negatives become 0 and 3000000000 becomes
// 2147483647. Meant for answers; stored scores keep their full width.
int Int(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

DateTime At(int64_t unixSeconds) {
    return DateTime{std::chrono::seconds(unixSeconds)};
}

std::vector<TournamentRecordModel> Records(const std::vector<std::pair<int64_t, int>>& records) {
    std::vector<TournamentRecordModel> out;
    for (const auto& [score, cards] : records) out.push_back({Int(score), cards});
    return out;
}

// The rank is passed in because callers work it out from the row's place in the page.
TournamentUserModel UserRow(const RankRow& r, int64_t rank) {
    TournamentUserModel m;
    m.facebookId = r.facebookId;
    m.level = r.level;
    m.rank = Int(rank);
    m.bestScore = Int(r.bestScore);
    m.avatar = r.avatar;
    m.name = r.name;
    m.bestRecord = Records(r.bestRecords);
    return m;
}

struct Scores {
    int64_t coin, daub, bingo;
    int64_t Total() const { return coin + daub + bingo; }
};

// The counts are widened to 64 bits before multiplying so that large weights cannot overflow an
// int. With weights of 1 per coin, 10 per daub and 100 per bingo, 50 coins, 20 daubs and 2 bingos
// score 50 + 200 + 200 = 450.
Scores Score(const RoundReport& r, const TournamentPlan& t) {
    return {r.earnCoin * t.perCoin, int64_t(r.daubCount) * t.perDaub,
            int64_t(r.bingoCount) * t.perBingo};
}

// The total is clamped on its own, so with huge scores it can be less than the sum of the three
// parts shown.
OrderedJson Summary(int tournamentId, const Scores& s) {
    TournamentSummaryModel m;
    m.tournamentId = tournamentId;
    m.coinScore = Int(s.coin);
    m.daubScore = Int(s.daub);
    m.bingoScore = Int(s.bingo);
    m.totalScore = Int(s.Total());
    return ToJson(m);
}

Result<AccountRow> Locked(StoreTx& tx, int64_t id) {
    auto account = tx.LoadAccount(id);
    if (!account.ok()) return account.status();
    if (!account->has_value()) return Status(Code::NotFound, "account not found");
    return **account;
}

// The same without the lock, for answers that change nothing.
Result<AccountRow> Peeked(StoreTx& tx, int64_t id) {
    auto account = tx.PeekAccount(id);
    if (!account.ok()) return account.status();
    if (!account->has_value()) return Status(Code::NotFound, "account not found");
    return **account;
}

// Whether Settle has anything to do for the account.
template <class Tournament>
Result<bool> Unsettled(StoreTx& tx, const Tournament& t, int64_t accountId, int64_t now) {
    // Repeats the guard and the query of Settle. The two must stay in step: if this said no where
    // Settle has work, GetTournamentData would not reach its write pass and the reward would not
    // be created.
    int lastSettled = t.CurrentId(now) - 1;
    if (now < t.Epoch() || lastSettled < t.firstId) return false;
    auto open = tx.UnsettledEntries(accountId, lastSettled);
    if (!open.ok()) return open.status();
    return !open->empty();
}

}  // namespace

// Rebuilds the best records and their sum from the stored rounds instead of adding to the old sum,
// so running it twice changes nothing. Rounds still at -1 are started but unreported and are
// skipped; a real 0 counts. With 4 counted rounds, scores 300, 500, -1, 200, 400 and 100 keep 500,
// 400, 300 and 200, giving 1400. It changes only the entry in memory; the caller must save it.
Status TournamentRules::Rescore(StoreTx& tx, TournamentEntryRow& entry,
                                const GameContent& content) {
    auto rounds = tx.TournamentRounds(entry.tournamentId, entry.accountId);
    QUILL_TRY(rounds);
    std::vector<std::pair<int64_t, int>> scored;
    for (const TournamentRoundRow& r : *rounds)
        if (r.score >= 0) scored.emplace_back(r.score, r.cards);
    // Highest first; among equal scores the earlier round.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (scored.size() > size_t(content.tournament.rounds)) scored.resize(content.tournament.rounds);
    entry.bestRecords = scored;
    entry.bestScore = 0;
    for (const auto& [score, cards] : scored) entry.bestScore += score;
    return Status::Ok();
}

// Decides the rewards of the account's ended tournaments, up to the one before the current id. The
// caller must hold the account's lock, or two requests could both find the same entry open and
// insert two rewards. Ranks are final by then, since FinishTournament refuses reports from
// SettledAt on.
Status TournamentRules::Settle(StoreTx& tx, int64_t accountId, int64_t now) {
    const auto& t = _ctx.content.tournament;
    int lastSettled = t.CurrentId(now) - 1;
    if (now < t.Epoch() || lastSettled < t.firstId) return Status::Ok();
    auto open = tx.UnsettledEntries(accountId, lastSettled);
    QUILL_TRY(open);
    for (int id : *open) {
        auto entry = tx.LoadEntry(id, accountId);
        QUILL_TRY(entry);
        // An entry without points is settled unranked, so it cannot win a prize merely because few
        // played.
        if (entry->has_value() && (*entry)->bestScore > 0) {
            auto rank = tx.RankOf(id, (*entry)->bestScore, accountId);
            QUILL_TRY(rank);
            if (const TournamentReward* w = t.RewardFor(*rank)) {
                // The prize is copied into the row, so later changes to the reward table do not
                // alter what was won.
                TournamentRewardRow row{0, id, accountId, *rank, w->ticket, w->coin, w->chest, 0};
                QUILL_TRY(tx.InsertReward(row));
            }
        }
        // Done for entries that won nothing as well; otherwise they would come back as unsettled
        // on each later request.
        QUILL_TRY(tx.SettleEntry(id, accountId));
    }
    return Status::Ok();
}

Result<Answer> TournamentRules::GetTournamentData(const Call& call) {
    const GameContent& c = _ctx.content;
    const auto& t = c.tournament;
    int64_t now = _ctx.clock.Now();
    int id = t.CurrentId(now);
    TournamentModel m;
    m.tournamentId = id;
    m.startTime = At(t.StartOf(id));
    m.endTime = At(t.EndOf(id));
    // The next tournament starts when this one's calculating pause is over, not when its play
    // ends.
    m.nextStartTime = At(t.SettledAt(id));
    std::optional<TournamentRewardRow> reward;
    const TournamentModel dates = m;
    // Most asks find no ended tournament of the player's to settle: those are
    // answered from a read, without the account's lock or the writer.
    bool settle = false;
    // One body serves both passes. The read pass stops as soon as it finds something to settle and
    // sets the flag; the write pass then locks, settles and gathers the whole answer, so a reward
    // just created is already in it.
    auto gather = [&](StoreTx& tx, bool write) -> Status {
        // Starts from the bare dates, as the lambda may run more than once: topRank is appended to
        // and would otherwise hold its rows twice.
        m = dates;
        reward.reset();
        auto account = write ? Locked(tx, call.accountId) : Peeked(tx, call.accountId);
        QUILL_TRY(account);
        if (write) {
            QUILL_TRY(Settle(tx, account->id, now));
        } else {
            auto open = Unsettled(tx, t, account->id, now);
            QUILL_TRY(open);
            if (*open) {
                settle = true;
                return Status::Ok();
            }
        }
        auto entry = tx.LoadEntry(id, account->id);
        QUILL_TRY(entry);
        if (entry->has_value()) {
            const TournamentEntryRow& e = **entry;
            auto rounds = tx.TournamentRounds(id, e.accountId);
            QUILL_TRY(rounds);
            std::vector<std::pair<int64_t, int>> played;
            for (const TournamentRoundRow& r : *rounds)
                if (r.score >= 0) played.emplace_back(r.score, r.cards);
            // The lobby shows four boxes and offers play while one is empty: with
            // a bought round left, the best three are shown beside an empty box.
            bool roundLeft = e.roundsStarted < t.rounds + e.extraRounds;
            // Beyond the content's rounds the boxes hold the best rounds instead.
            size_t boxes = roundLeft ? t.rounds - 1 : t.rounds;
            // With 4 content rounds, a player who bought one extra and has played 4 still has a
            // round left, so boxes is 3 and the best three are shown. After the fifth, boxes is 4
            // and the best four are shown. While the rounds fit, they keep the order in which
            // storage returned them instead of being sorted by score.
            if (played.size() > boxes) {
                played = e.bestRecords;
                if (played.size() > boxes) played.resize(boxes);
            }
            m.record = Records(played);
            m.bestRecord = Records(e.bestRecords);
            m.bestScore = Int(e.bestScore);
            if (e.bestScore > 0) {
                auto rank = tx.RankOf(id, e.bestScore, e.accountId);
                QUILL_TRY(rank);
                m.rank = Int(*rank);
            }
        }
        // The top three of the world ranking are sent even to a player without an entry.
        auto top = tx.RankPage(id, false, 0, 3);
        QUILL_TRY(top);
        for (size_t i = 0; i < top->size(); ++i)
            m.topRank.push_back(UserRow((*top)[i], int64_t(i) + 1));
        auto pending = tx.PendingReward(account->id);
        QUILL_TRY(pending);
        reward = *pending;
        return Status::Ok();
    };
    Status s = _ctx.storage.Read([&](StoreTx& tx) { return gather(tx, false); });
    if (s.ok() && settle) s = _ctx.storage.Run([&](StoreTx& tx) { return gather(tx, true); });
    if (!s.ok()) return s;
    Answer answer{{"tournament", ToJson(m)}};
    if (reward) {
        TournamentRewardModel w;
        w.id = Int(reward->id);
        w.rank = Int(reward->rank);
        w.ticket = reward->ticket;
        w.coin = reward->coin;
        TournamentReward shape;
        shape.chest = reward->chest;
        // The client learns here only that there is a chest; its contents follow when the reward
        // is collected.
        w.chest = shape.HasChest() ? 1 : 0;
        answer["tournamentUserReward"] = ToJson(w);
    }
    return answer;
}

Result<Answer> TournamentRules::StartTournament(const Call& call) {
    const auto& p = call.params;
    const GameContent& c = _ctx.content;
    const auto& t = c.tournament;
    int themeId = p["themeId"].get<int>();
    int cardCount = p["cardCount"].get<int>();
    // The theme must be the tournament's own room, so a different room cannot be entered through
    // this call even if it exists.
    const Room* room = themeId == t.roomId ? c.FindTournamentRoom(themeId) : nullptr;
    if (!room) return Status(Code::NotFound, "no such tournament room");
    if (cardCount < 1 || cardCount > room->cardCountMax)
        return Status(Code::BadRequest,
                      "cardCount must be 1 to " + std::to_string(room->cardCountMax));
    int64_t now = _ctx.clock.Now();
    int id = t.CurrentId(now);
    // During the calculating pause the id is still current, but the end has passed: starting is
    // refused while open rounds may still report.
    if (now < t.StartOf(id) || now >= t.EndOf(id))
        return Status(Code::Conflict, "no tournament is running");

    AccountRow committed;
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = Locked(tx, call.accountId);
        QUILL_TRY(account);
        AccountRow& a = *account;
        if (a.level < room->openLevel)
            return Status(Code::Conflict, "room is not open at this level");
        auto loaded = tx.LoadEntry(id, a.id);
        QUILL_TRY(loaded);
        // The first round creates the entry; storage receives it with the SaveEntry below.
        TournamentEntryRow entry = loaded->value_or(TournamentEntryRow{id, a.id, 0, {}, 0, 0, 0});
        // With 4 rounds and 1 bought extra, a player who has started 4 may start a fifth and is
        // refused a sixth. Started rounds count, so an abandoned one is used up.
        if (entry.roundsStarted >= t.rounds + entry.extraRounds)
            return Status(Code::LimitReached, "every tournament round is played");
        // Inserted before the charge because the ledger key needs the new round's id.
        auto roundId = tx.InsertRound(RoundRow{0, a.id, themeId, cardCount, 0, now, 0, ""});
        QUILL_TRY(roundId);
        QUILL_TRY(tx.InsertTournamentRound({*roundId, id, a.id, cardCount, -1}));
        ++entry.roundsStarted;
        QUILL_TRY(tx.SaveEntry(entry));
        LedgerEntry e{LedgerReason::TournamentEntry, "start:" + std::to_string(*roundId), {}, 0};
        // Negative because it is a cost: 3 cards at 2 tickets each give -6. The product is taken
        // in 64 bits.
        e.delta.ticket = -int64_t(cardCount) * room->cardPrice;
        auto applied = Ledger::Apply(tx, a, e, now, c);
        QUILL_TRY(applied);
        if (!*applied) return Status(Code::Conflict, "round already charged");
        committed = a;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    return Answer{{"user", wire::User(committed, c, now)}};
}

Result<Answer> TournamentRules::FinishTournament(const Call& call) {
    RoundReport report = RoundReport::From(call.params);
    int tournamentId = call.params["tournamentId"].get<int>();
    const GameContent& c = _ctx.content;
    const Room* room =
        report.themeId == c.tournament.roomId ? c.FindTournamentRoom(report.themeId) : nullptr;
    if (!room) return Status(Code::NotFound, "no such tournament room");
    std::string digest = report.Digest();
    Scores scores = Score(report, c.tournament);

    int64_t now = _ctx.clock.Now();
    AccountRow committed;
    CollectionMap pieces;
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = Locked(tx, call.accountId);
        QUILL_TRY(account);
        AccountRow& a = *account;
        // Only the latest started round can be reported; starting another gives up the one before
        // it.
        auto round = tx.LastRound(a.id);
        QUILL_TRY(round);
        if (!round->has_value() || (*round)->themeId != report.themeId)
            return Status(Code::Conflict, "no started round in this room");
        const RoundRow& r = **round;
        auto tround = tx.FindTournamentRound(r.id);
        QUILL_TRY(tround);
        if (!tround->has_value() || (*tround)->tournamentId != tournamentId)
            return Status(Code::Conflict, "the last round belongs to another tournament");
        auto collections = tx.LoadCollections(a.id);
        QUILL_TRY(collections);
        // The digest tells a resent report from a different one. The same report is answered with
        // the account as it stands now and credits nothing, which lets a client retry after a lost
        // answer; a changed report for the same round is a conflict.
        if (r.reportedAt != 0) {
            if (r.reportDigest != digest) return Status(Code::Conflict, "round already reported");
            committed = a;
            pieces = std::move(*collections);
            return Status::Ok();
        }
        // Rounds started before the end may report during the calculating pause.
        if (now >= c.tournament.SettledAt(tournamentId))
            return Status(Code::Conflict, "the tournament is settled");
        // Checked before anything is credited, against the account and collections as they were
        // before this report.
        QUILL_TRY(RoundRules::CheckReport(report, r, *room, a, *collections));

        QUILL_TRY(RoundRules::CreditReport(tx, report, r, *room, a, *collections, now, c));
        // The score must be stored before Rescore, which reads the rounds back from storage; the
        // other way round this one would still be at -1 and be left out.
        QUILL_TRY(tx.ScoreTournamentRound(r.id, scores.Total()));
        auto entry = tx.LoadEntry(tournamentId, a.id);
        QUILL_TRY(entry);
        TournamentEntryRow row =
            entry->value_or(TournamentEntryRow{tournamentId, a.id, 0, {}, 1, 0, 0});
        QUILL_TRY(Rescore(tx, row, c));
        QUILL_TRY(tx.SaveEntry(row));
        // Stores the digest that the repeat test above compares with, in the same transaction as
        // the credit.
        QUILL_TRY(tx.MarkRoundReported(r.id, now, digest));
        committed = a;
        pieces = std::move(*collections);
        return Status::Ok();
    });
    if (!s.ok()) return s;
    return Answer{{"user", wire::User(committed, c, now)},
                  {"collection", wire::Collection(pieces, c.rooms)},
                  {"tournamentSummary", Summary(tournamentId, scores)}};
}

Result<Answer> TournamentRules::Ranking(const Call& call, bool friends) {
    const auto& t = _ctx.content.tournament;
    int id = call.params["tournamentId"].get<int>();
    int64_t begin = call.params["begin"].get<int64_t>();
    int64_t now = _ctx.clock.Now();
    // Past tournaments stay readable; future ids and those before the first are refused.
    if (id < t.firstId || id > t.CurrentId(now))
        return Status(Code::NotFound, "no such tournament");
    TournamentLeaderboardModel board;
    // Development: every social account is a friend; production: the friends
    // stored at the latest login, plus the player.
    bool stored = friends && _ctx.social && !_ctx.social->EveryoneIsFriend();
    auto body = [&](StoreTx& tx) -> Status {
        if (friends) {
            // A guest has no friends.
            auto me = tx.PeekAccount(call.accountId);
            QUILL_TRY(me);
            if (!me->has_value() || (*me)->facebookId.empty()) return Status::Ok();
        }
        // The count and the page must choose their source by the same test, or rankMax would
        // describe another group than the rows listed. It counts the whole ranking, not the page.
        auto count =
            stored ? tx.CountRankedFriends(id, call.accountId) : tx.CountRanked(id, friends);
        QUILL_TRY(count);
        board.rankMax = Int(*count);
        auto page = stored ? tx.RankPageFriends(id, call.accountId, begin, kPageSize)
                           : tx.RankPage(id, friends, begin, kPageSize);
        QUILL_TRY(page);
        // begin counts from zero: with begin 20 the first row is rank 21. Equal scores still get
        // different ranks here, by their order in the page.
        for (size_t i = 0; i < page->size(); ++i)
            board.rankUsers.push_back(UserRow((*page)[i], begin + int64_t(i) + 1));
        return Status::Ok();
    };
    Status s = _ctx.storage.Read(body);
    if (!s.ok()) return s;
    return Answer{{"leaderboard", ToJson(board)}};
}

Result<Answer> TournamentRules::GetWorldRank(const Call& call) {
    return Ranking(call, false);
}
Result<Answer> TournamentRules::GetFriendsRank(const Call& call) {
    return Ranking(call, true);
}

Result<Answer> TournamentRules::CollectTournamentReward(const Call& call) {
    const GameContent& c = _ctx.content;
    int64_t rewardId = call.params["rewardId"].get<int64_t>();
    int64_t now = _ctx.clock.Now();
    AccountRow committed;
    std::optional<TournamentRewardRow> paid;
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = Locked(tx, call.accountId);
        QUILL_TRY(account);
        AccountRow& a = *account;
        auto reward = tx.LoadReward(rewardId);
        QUILL_TRY(reward);
        // Another player's reward is reported as missing, the same as an unknown id.
        if (!reward->has_value() || (*reward)->accountId != a.id)
            return Status(Code::NotFound, "no such reward");
        const TournamentRewardRow& w = **reward;
        if (w.collectedAt != 0) return Status(Code::Conflict, "reward already collected");
        // A key made from the reward's id, such as "treward:12", lets the ledger recognise a
        // second payment even apart from collectedAt.
        LedgerEntry e{LedgerReason::TournamentReward, "treward:" + std::to_string(w.id), {}, 0};
        e.delta.ticket = w.ticket;
        e.delta.coin = w.coin;
        // Chest slots and ledger items share one index order, which the named chest fields in the
        // answer below follow too; reordering one means reordering them together.
        for (int i = 0; i < kPowerItemCount; ++i) e.delta.items[i] = w.chest[i];
        auto applied = Ledger::Apply(tx, a, e, now, c);
        QUILL_TRY(applied);
        if (!*applied) return Status(Code::Conflict, "reward already collected");
        QUILL_TRY(tx.MarkRewardCollected(w.id, now));
        committed = a;
        paid = w;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    Answer answer{{"user", wire::User(committed, c, now)}};
    TournamentReward shape;
    // paid is set on the one path that returns Ok, so it holds a value here.
    shape.chest = paid->chest;
    if (shape.HasChest()) {
        ChestItemModel chest;
        chest.itemCoin = paid->chest[0];
        chest.itemChest = paid->chest[1];
        chest.itemSingleDaub = paid->chest[2];
        chest.itemDoubleDaub = paid->chest[3];
        chest.itemBomb = paid->chest[4];
        chest.itemInstantBingo = paid->chest[5];
        answer["chestItem"] = ToJson(chest);
    }
    return answer;
}

// Ends the current tournament early for everyone served by this content, not just the caller. With
// pause set to 1 it moves to the end of play, leaving the calculating pause to run; otherwise it
// moves past that pause to the next tournament.
Result<Answer> TournamentRules::EndTournament(const Call& call) {
    const auto& t = _ctx.content.tournament;
    bool pauseOnly = call.params.contains("pause") && call.params["pause"].get<int>() == 1;
    int64_t now = _ctx.clock.Now();
    if (now < t.Epoch()) return Status(Code::Conflict, "the first tournament has not started");
    int id = t.CurrentId(now);
    bool running = now < t.EndOf(id);
    if (pauseOnly && !running) return Status(Code::Conflict, "the tournament has already ended");
    int64_t target = pauseOnly ? t.EndOf(id) : t.SettledAt(id);
    // Rewards are decided per player when each next asks for the tournament
    // data, as after a real pause.
    t.pulled->fetch_add(target - now);
    // CurrentId is asked again with the same now, after the shift, so the answer carries both the
    // ended id and the one current from here on.
    return Answer{{"endedTournamentId", id}, {"tournamentId", t.CurrentId(now)}};
}

}  // namespace quill::server
