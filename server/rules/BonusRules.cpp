/*
 * Pays the timed bonuses and the rewarded video, each as one ledger entry applied to the caller's
 * account inside a storage transaction. A collect checks that the payment is due, builds the entry
 * and its key from the period being paid, moves the account on to the next period, then applies
 * the entry. The key therefore has to be built before the timer or day changes. A false result
 * from the ledger becomes a Conflict. Answers come from a copy of the account taken at the end of
 * a successful change, while NotDue and Conflict refusals of the three timed collects trigger a
 * second read that adds the current timers.
 */
#include "server/rules/BonusRules.h"

#include "server/core/TimeText.h"
#include "server/rules/Ledger.h"
#include "server/rules/WireModels.h"

namespace quill::server {
namespace {

// Key("wheel", 42, 1000) gives "wheel:42:1000". The kind keeps two bonuses of one account apart
// even when their periods have the same number.
std::string Key(const char* kind, int64_t account, int64_t period) {
    return std::string(kind) + ":" + std::to_string(account) + ":" + std::to_string(period);
}

// Sums prizes so that several of them fit in one ledger entry. A field added to Wallet has to be
// added here too, or calendar prizes of that kind are dropped.
void AddWallet(Wallet& into, const Wallet& w) {
    into.coin += w.coin;
    into.ticket += w.ticket;
    into.key += w.key;
    for (int i = 0; i < kPowerItemCount; ++i) into.items[i] += w.items[i];
}

// Loads the caller's account, runs `change` in the transaction, and writes
// the answer from the account as committed.
template <class Change, class Build>
Result<Answer> WithAccount(const RulesContext& ctx, const Call& call, Change&& change,
                           Build&& build) {
    // Lives outside the lambda so that build can run after the transaction has ended. It is filled
    // only when change succeeds, and build is skipped on a failed status.
    AccountRow committed;
    Status s = ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        QUILL_TRY(change(tx, **account));
        committed = **account;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    return build(committed);
}

// A bonus refused because it is not due or was already collected (often on
// another device): the refusal carries the account's timers as they stand,
// so the game stops offering a collect that cannot succeed.
template <class Members>
void AttachTimers(const RulesContext& ctx, const Call& call, const Status& refused,
                  Members&& members) {
    if (!call.refusal || (refused.code() != Code::NotDue && refused.code() != Code::Conflict))
        return;
    // The refused transaction has already ended, so the timers need a read of their own. If that
    // read fails, the refusal simply goes out without them.
    AccountRow current;
    bool found = false;
    Status s = ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        // A vanished account is no error here; found stays false and nothing is attached.
        if (!account->has_value()) return Status::Ok();
        current = **account;
        found = true;
        return Status::Ok();
    });
    if (s.ok() && found) members(current, *call.refusal);
}

// The answer argument is evaluated before this body starts, so the collecting transaction is over
// by the time AttachTimers opens another. The refusal's status is returned unchanged.
template <class Members>
Result<Answer> WithTimersOnRefusal(const RulesContext& ctx, const Call& call, Result<Answer> answer,
                                   Members&& members) {
    if (!answer.ok()) AttachTimers(ctx, call, answer.status(), members);
    return answer;
}

}  // namespace

Result<Answer> BonusRules::CollectDailyLevelBonus(const Call& call) {
    int64_t now = _ctx.clock.Now();
    const GameContent& c = _ctx.content;
    return WithTimersOnRefusal(
        _ctx, call,
        WithAccount(
            _ctx, call,
            [&](StoreTx& tx, AccountRow& a) -> Status {
                if (now < a.levelBonusAt)
                    return Status(Code::NotDue, "daily level bonus is not due yet");
                auto collections = tx.LoadCollections(a.id);
                QUILL_TRY(collections);
                // Keyed by the due moment being paid, which two requests for the same period
                // share. Taking it after levelBonusAt moves would give the key of the next period.
                LedgerEntry e{
                    LedgerReason::DailyLevelBonus, Key("level", a.id, a.levelBonusAt), {}, 0};
                // For an integer level the division rounds down: level 27 with 3 complete
                // collections pays the default plus 2 plus 3 times the multiplier.
                e.delta.ticket = c.config.dailyBonusDefault + a.level / 10 +
                                 wire::CollectionModel(*collections).GetCompleteCount() *
                                     c.config.collectionBonusMultiplier;
                // Counts from the moment of collection, not from the old due time, so missed
                // periods do not pile up. Due at 100 and collected at 150 with a period of 60, the
                // next bonus is due at 210. It is set before Apply, the last call here that
                // receives the account.
                a.levelBonusAt = now + c.levelBonusPeriod;
                auto applied = Ledger::Apply(tx, a, e, now, c);
                QUILL_TRY(applied);
                if (!*applied) return Status(Code::Conflict, "daily level bonus already collected");
                return Status::Ok();
            },
            [&](const AccountRow& a) {
                return Answer{{"user", wire::User(a, c, now)}, {"bonusTime", wire::BonusTime(a)}};
            }),
        [](const AccountRow& a, Answer& out) { out["bonusTime"] = wire::BonusTime(a); });
}

Result<Answer> BonusRules::CollectWheelBonus(const Call& call) {
    int64_t now = _ctx.clock.Now();
    const GameContent& c = _ctx.content;
    int win = call.params["win"].get<int>();
    // The member list admits 0 to 7, but the wheel's size comes from the content, so the index is
    // checked again before it is used below. This refusal returns early and carries no timers.
    if (win < 0 || win >= static_cast<int>(c.wheel.size()))
        return Status(Code::BadRequest, "win is not a slice of the wheel");
    return WithTimersOnRefusal(
        _ctx, call,
        WithAccount(
            _ctx, call,
            [&](StoreTx& tx, AccountRow& a) -> Status {
                if (now < a.wheelBonusAt)
                    return Status(Code::NotDue, "free wheel spin is not due yet");
                const Prize& slice = c.wheel[win];
                // The key takes the old wheelBonusAt, so this entry has to be built before the
                // timer moves on.
                LedgerEntry e{LedgerReason::WheelBonus, Key("wheel", a.id, a.wheelBonusAt),
                              wire::GoodsWallet(slice.type, slice.value, slice.item), 0};
                a.wheelBonusAt = now + c.wheelPeriod;
                auto applied = Ledger::Apply(tx, a, e, now, c);
                QUILL_TRY(applied);
                if (!*applied) return Status(Code::Conflict, "free wheel spin already collected");
                return Status::Ok();
            },
            [&](const AccountRow& a) {
                return Answer{{"user", wire::User(a, c, now)}, {"bonusTime", wire::BonusTime(a)}};
            }),
        [](const AccountRow& a, Answer& out) { out["bonusTime"] = wire::BonusTime(a); });
}

Result<Answer> BonusRules::CollectCalendarBonus(const Call& call) {
    int64_t now = _ctx.clock.Now();
    const GameContent& c = _ctx.content;
    int day = call.params["day"].get<int>();
    return WithTimersOnRefusal(
        _ctx, call,
        WithAccount(
            _ctx, call,
            [&](StoreTx& tx, AccountRow& a) -> Status {
                // Checked before the timer, so a repeat of a day already collected gets Conflict
                // rather than NotDue. Both refusals return the current day, from which the game
                // can catch up.
                if (day != a.calendarDay)
                    return Status(Code::Conflict, "day is not the account's current calendar day");
                if (now < a.calendarBonusAt)
                    return Status(Code::NotDue, "calendar day is not due yet");
                // Keyed by the day number instead of a due moment, since calendarDay rises by one
                // with each collect and does not repeat.
                LedgerEntry e{
                    LedgerReason::CalendarBonus, Key("calendar", a.id, a.calendarDay), {}, 0};
                // Days count from 0, so day 36 takes weekly entry 1 (36 % 7). calendarWeekly needs
                // entries 0 to 6.
                for (const Prize& p : c.calendarWeekly[day % 7])
                    AddWallet(e.delta, wire::GoodsWallet(p.type, p.value, p.item));
                // Chests are keyed from 1 to 30, hence the added 1: day 36 looks up chest 7 (36 %
                // 30 + 1). A day without a chest pays the weekly prizes alone.
                auto chest = c.calendarMonthly.find(day % 30 + 1);
                if (chest != c.calendarMonthly.end())
                    for (const Prize& p : chest->second)
                        AddWallet(e.delta, wire::GoodsWallet(p.type, p.value, p.item));
                a.calendarDay += 1;
                a.calendarBonusAt = now + c.calendarPeriod;
                auto applied = Ledger::Apply(tx, a, e, now, c);
                QUILL_TRY(applied);
                if (!*applied) return Status(Code::Conflict, "calendar day already collected");
                return Status::Ok();
            },
            [&](const AccountRow& a) {
                // calendarDay has already been raised here, so calendarBonus describes the next
                // day to collect, not the one just paid.
                return Answer{{"user", wire::User(a, c, now)},
                              {"bonusTime", wire::BonusTime(a)},
                              {"calendarBonus", wire::CalendarBonus(c, a.calendarDay)}};
            }),
        [&c](const AccountRow& a, Answer& out) {
            out["bonusTime"] = wire::BonusTime(a);
            out["calendarBonus"] = wire::CalendarBonus(c, a.calendarDay);
        });
}

Result<Answer> BonusRules::RewardAdsComplete(const Call& call) {
    int64_t now = _ctx.clock.Now();
    const GameContent& c = _ctx.content;
    return WithAccount(
        _ctx, call,
        [&](StoreTx& tx, AccountRow& a) -> Status {
            int64_t today = UtcDayIndex(now);
            // The count belongs to one UTC day. It has to be reset before the cap is tested, or
            // yesterday's videos would use up today's allowance.
            if (a.adsDay != today) {
                a.adsDay = today;
                a.adsCount = 0;
            }
            if (a.adsCount >= c.rewardedVideoDailyCap)
                return Status(Code::LimitReached, "rewarded videos are used up for today");
            a.adsCount += 1;
            // The count is raised first and becomes part of the key, so each video of a day has
            // its own entry: the third one of account 42 on day 20000 is "ads:42:20000:3".
            LedgerEntry e{LedgerReason::RewardedVideo,
                          "ads:" + std::to_string(a.id) + ":" + std::to_string(today) + ":" +
                              std::to_string(a.adsCount),
                          {},
                          0};
            e.delta.ticket = c.config.videoAdsTicketCount;
            auto applied = Ledger::Apply(tx, a, e, now, c);
            QUILL_TRY(applied);
            if (!*applied) return Status(Code::Conflict, "rewarded video already credited");
            return Status::Ok();
        },
        [&](const AccountRow& a) {
            return Answer{{"user", wire::User(a, c, now)}};
        });
}

}  // namespace quill::server
