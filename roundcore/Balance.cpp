/*
 * Measures game balance by playing simulated rounds and turning their sums into forecasts and
 * warnings. RunBalance lists a job for each content file, room and card count, then worker threads
 * play the jobs through PlayOneRound or PlayBotRound and add each outcome to private RoomStats.
 * These are merged under a lock, and only after all threads have joined are the progress and
 * economy tables worked out from the totals. CheckBalance is a separate later step that reads
 * nothing but the finished report and the limits.
 */
#include "roundcore/Balance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

namespace quill {

const char* RoundEndName(RoundEnd end) {
    switch (end) {
        case RoundEnd::SlotsGone:
            return "slots gone";
        case RoundEnd::EveryCard:
            return "every card";
        case RoundEnd::AllCalls:
            return "75 calls";
        case RoundEnd::None:
            break;
    }
    return "none";
}

// Adds one round to the totals. It reads this object's own cards and autoDaub to price the round,
// so both must be set before the first call.
void RoomStats::Add(const RoundOutcome& r, const ThemeModel& room) {
    ++rounds;
    if (r.bingos > 0) ++withBingo;
    places += r.places;
    // Slot 0 stays empty because 0 calls means no bingo; the upper bound keeps the write inside
    // the 76 slots.
    if (r.callsToFirstBingo > 0 && r.callsToFirstBingo < 76) ++firstBingo[r.callsToFirstBingo];
    // Each comparison adds 0 or 1, so a round that ended as None counts in none of the three.
    endSlots += r.end == RoundEnd::SlotsGone;
    endCards += r.end == RoundEnd::EveryCard;
    endCalls += r.end == RoundEnd::AllCalls;
    seconds += r.seconds;
    earned += r.earned;
    chests += r.chests;
    pieces += r.piece;
    Purse c;
    // Cards are paid in tickets or in coins depending on the room, while auto-daub below is
    // charged in coins either way. Three cards at a price of 2 with no auto-daub cost 6 of the
    // room's currency.
    if (room.cardPriceType == "Ticket")
        c.ticket = double(room.cardPrice) * cards;
    else
        c.coin = double(room.cardPrice) * cards;
    c.coin += double(room.autoPrice) * autoDaub;
    // One key is charged for each chest opened.
    c.key = r.chests;
    c.items = r.itemsUsed;
    cost += c;
}

// Adds only the sums. The content, room, cards and autoDaub that identify the row are left alone,
// so both sides must describe the same configuration.
void RoomStats::Merge(const RoomStats& o) {
    rounds += o.rounds;
    withBingo += o.withBingo;
    places += o.places;
    endSlots += o.endSlots;
    endCards += o.endCards;
    endCalls += o.endCalls;
    for (std::size_t i = 0; i < firstBingo.size(); ++i) firstBingo[i] += o.firstBingo[i];
    seconds += o.seconds;
    earned += o.earned;
    chests += o.chests;
    pieces += o.pieces;
    cost += o.cost;
}

// Weighted mean over the histogram: 2 rounds at 10 calls and 1 round at 40 give 60 / 3 = 20.
double RoomStats::FirstBingoMean() const {
    double sum = 0, n = 0;
    for (std::size_t i = 1; i < firstBingo.size(); ++i) {
        sum += double(i) * firstBingo[i];
        n += firstBingo[i];
    }
    return n > 0 ? sum / n : 0;
}

// Returns the smallest number of calls by which a share p of the rounds with a bingo had their
// first one. With 4 such rounds at 8, 12, 20 and 30 calls, p = 0.5 wants 2 rounds and returns 12.
// Rounds without a bingo are left out, and 0 means there were none at all.
int RoomStats::FirstBingoPercentile(double p) const {
    long n = 0;
    for (long c : firstBingo) n += c;
    if (n == 0) return 0;
    const double want = p * n;
    long seen = 0;
    for (std::size_t i = 1; i < firstBingo.size(); ++i) {
        seen += firstBingo[i];
        if (seen >= want) return static_cast<int>(i);
    }
    return 75;
}

// Net tickets of an average round times the rounds that fit in an hour: earning 5 for a cost of 4
// every 120 seconds gives 1 * 3600 / 120 = 30.
double RoomStats::NetTicketsPerHour(double between) const {
    const double s = RoundSeconds(between);
    return s > 0 ? Per(earned.ticket - cost.ticket) * 3600 / s : 0;
}

namespace {

void StartRound(RoundCore& core, const ThemeModel& room, const UserModel& user, int cards,
                int autoDaub, std::uint64_t seed) {
    RoundSetup setup;
    setup.room = &room;
    setup.cards = cards;
    setup.autoDaub = autoDaub;
    setup.user = user;
    core.Start(setup, seed);
}

// Declared ahead because both round functions below call it; the later unnamed namespace in this
// file is the same one, so this is the same function.
RoundOutcome Outcome(RoundCore& core);

}  // namespace

// The deal and the player draw from separate seeds, both derived from the run seed and the round
// index, so a round depends on its index and not on which thread plays it.
RoundOutcome PlayOneRound(RoundCore& core, PlayerModel& player, const ThemeModel& room,
                          const UserModel& user, int cards, int autoDaub, std::uint64_t runSeed,
                          std::uint64_t index) {
    StartRound(core, room, user, cards, autoDaub, RoundSeed(runSeed, index));
    player.Play(core, PlayerSeed(runSeed, index));
    return Outcome(core);
}

RoundOutcome PlayBotRound(RoundCore& core, BotPlayer& bot, const ThemeModel& room,
                          const UserModel& user, int cards, int autoDaub, std::uint64_t runSeed,
                          std::uint64_t index) {
    StartRound(core, room, user, cards, autoDaub, RoundSeed(runSeed, index));
    bot.Play(core, PlayerSeed(runSeed, index));
    return Outcome(core);
}

namespace {

// Gathers the result of a round that has been started and played. The round is run to its end
// first, so the counters, end reason and end time are final when read.
RoundOutcome Outcome(RoundCore& core) {
    core.RunToEnd();

    const RoundCounters& c = core.Counters();
    RoundOutcome r;
    r.bingos = c.bingoCount;
    r.places = static_cast<int>(c.bingoPlaces.size());
    r.callsToFirstBingo = core.CallsToFirstBingo();
    r.calls = core.Calls();
    r.end = core.End();
    r.seconds = double(core.EndTime()) / RoundCore::TICKS_PER_SECOND;
    // What the chests pay is not in the round's counters, so it is added to them below; the
    // collection piece comes from the chests alone.
    const ChestOpening chest = core.OpenChests(true);
    const EarnProperty& e = c.earnProperty;
    r.earned.ticket = e.Ticket() + chest.ticket;
    r.earned.coin = e.Coin() + chest.coin;
    r.earned.key = e.Key() + chest.key;
    r.earned.exp = e.Exp() + chest.exp;
    r.chests = chest.chests;
    r.itemsUsed = c.usedProperty.UsedItemCount();
    r.piece = chest.piece;
    return r;
}

}  // namespace

namespace {

// One room and card count to simulate. The room pointer refers into the caller's contents, which
// must stay unchanged while the workers run.
struct Job {
    int content;
    const ThemeModel* room;
    int cards;
    int autoDaub;
};

// Forecasts one account's way through levels, rooms and collections from average rounds. A value
// of -1 means the goal is not reached with the simulated rooms.
void ProgressFor(const SimContent& content, const std::vector<RoomStats>& stats, int contentIndex,
                 int cards, const BalanceOptions& o, Progress& out) {
    out.cards = cards;
    // Rows are stored under the clamped card count, so a forecast for 6 cards reads the 4-card row
    // of a room that allows at most 4. Null means the room was not simulated.
    auto statsFor = [&](int roomId) -> const RoomStats* {
        for (const RoomStats& s : stats) {
            if (s.content == contentIndex && s.roomId == roomId &&
                s.cards == std::min(cards, content.Room(roomId)->cardCountMax))
                return &s;
        }
        return nullptr;
    };
    // The highest open room at each level, among the simulated ones.
    auto roomAt = [&](int level) -> const RoomStats* {
        const RoomStats* best = nullptr;
        int bestLevel = -1;
        for (const ThemeModel& r : content.rooms) {
            const RoomStats* s = statsFor(r.id);
            // Rooms left out of the run are passed over, so a lower simulated room stands in for
            // them. Of two rooms opening at the same level the first listed wins.
            if (s && r.openLevel <= level && r.openLevel > bestLevel) {
                best = s;
                bestLevel = r.openLevel;
            }
        }
        return best;
    };
    double rounds = 0;
    out.roundsToLevel.assign(content.levels.size(), -1);
    if (!content.levels.empty()) out.roundsToLevel[0] = 0;
    // Index i stands for level i + 1, so this step goes from level `level` to the next in the best
    // room open at that level. With thresholds 0, 100, 300 and 50 experience a round, the entries
    // are 0, 2 and 6.
    for (std::size_t level = 1; level < content.levels.size(); ++level) {
        const RoomStats* s = roomAt(static_cast<int>(level));
        const double exp = s ? s->Per(s->earned.exp) : 0;
        // Without experience no further level can be reached, so the remaining entries keep their
        // -1.
        if (exp <= 0) break;
        rounds += double(content.levels[level] - content.levels[level - 1]) / exp;
        out.roundsToLevel[level] = rounds;
    }
    for (const ThemeModel& r : content.rooms) {
        // A room opening at level 5 reads entry 4. Open levels below 1 count as level 1, and a
        // level past the table gives -1.
        const int lv = std::max(1, r.openLevel);
        const double at = lv - 1 < static_cast<int>(out.roundsToLevel.size())
                              ? out.roundsToLevel[static_cast<std::size_t>(lv - 1)]
                              : -1;
        out.roundsToRoom.emplace_back(r.id, at);
        const RoomStats* s = statsFor(r.id);
        const double pieces = s ? s->Per(double(s->pieces)) : 0;
        // Every piece won is counted towards the collection: 500 pieces in 2000 rounds is 0.25 a
        // round, hence four rounds per piece needed.
        out.roundsToCollection.emplace_back(r.id, pieces > 0 ? COLLECTION_PIECES / pieces : -1);
    }
    (void)o;
}

}  // namespace

BalanceReport RunBalance(const std::vector<SimContent>& contents, const BalanceOptions& o,
                         const std::function<void(long, long)>& progress) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<Job> jobs;
    for (std::size_t ci = 0; ci < contents.size(); ++ci) {
        for (const ThemeModel& room : contents[ci].rooms) {
            if (!o.rooms.empty() &&
                std::find(o.rooms.begin(), o.rooms.end(), room.id) == o.rooms.end())
                continue;
            std::vector<int> seen;
            for (int want : o.cards) {
                // Clamping can make two requested counts equal: 4 and 6 both become 4 in a room
                // with a maximum of 4. The list of seen counts keeps that configuration from being
                // simulated twice.
                const int cards = std::clamp(want, 1, std::max(1, room.cardCountMax));
                if (std::find(seen.begin(), seen.end(), cards) != seen.end()) continue;
                seen.push_back(cards);
                jobs.push_back(
                    {static_cast<int>(ci), &room, cards, o.autoDaub && cards >= 3 ? cards : 0});
            }
        }
    }
    BalanceReport report;
    report.stats.resize(jobs.size());
    // Rows share their index with the jobs, which lets the workers merge by position.
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        report.stats[j].content = jobs[j].content;
        report.stats[j].roomId = jobs[j].room->id;
        report.stats[j].cards = jobs[j].cards;
        report.stats[j].autoDaub = jobs[j].autoDaub;
    }
    const long total = static_cast<long>(jobs.size()) * o.rounds;
    int threads = o.threads > 0 ? o.threads : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, and at least one worker is needed to play the rounds.
    threads = std::max(1, threads);

    // Work goes out in blocks of rounds; round i of every configuration plays
    // on the same seeds, so configurations compare on equal luck.
    constexpr long BLOCK = 64;
    std::atomic<long> next{0};
    std::atomic<long> done{0};
    std::mutex merge;
    auto work = [&] {
        RoundCore core;
        PlayerModel player(o.player);
        BotPlayer bot;
        // Private totals let a worker play without locking; the shared report is touched once,
        // after its last block.
        std::vector<RoomStats> mine(jobs.size());
        for (;;) {
            const long start = next.fetch_add(BLOCK);
            if (start >= total) break;
            const long end = std::min(total, start + BLOCK);
            for (long k = start; k < end; ++k) {
                // The running number k covers all jobs in turn. With 2000 rounds a job, the block
                // from 1984 to 2047 holds the last 16 rounds of job 0 and the first 48 of job 1.
                const std::size_t j = static_cast<std::size_t>(k / o.rounds);
                const auto index = static_cast<std::uint64_t>(k % o.rounds);
                const Job& job = jobs[j];
                const UserModel& user = contents[job.content].newAccount;
                const RoundOutcome r = o.bot ? PlayBotRound(core, bot, *job.room, user, job.cards,
                                                            job.autoDaub, o.seed, index)
                                             : PlayOneRound(core, player, *job.room, user,
                                                            job.cards, job.autoDaub, o.seed, index);
                // Set before Add, which prices the round by these two fields.
                mine[j].cards = job.cards;
                mine[j].autoDaub = job.autoDaub;
                mine[j].Add(r, *job.room);
            }
            done.fetch_add(end - start);
        }
        std::lock_guard lock(merge);
        for (std::size_t j = 0; j < jobs.size(); ++j) report.stats[j].Merge(mine[j]);
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    // The count of done rounds rises only when a block is finished. Without a callback this loop
    // is skipped and the joins do the waiting.
    while (progress && done.load() < total) {
        progress(done.load(), total);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The report must not be read before every worker has merged its totals.
    for (auto& t : pool) t.join();
    if (progress) progress(total, total);
    report.roundsPlayed = total;

    for (std::size_t ci = 0; ci < contents.size(); ++ci) {
        std::vector<Progress> perCards;
        std::vector<int> seen;
        for (int cards : o.cards) {
            if (std::find(seen.begin(), seen.end(), cards) != seen.end()) continue;
            seen.push_back(cards);
            Progress p;
            ProgressFor(contents[ci], report.stats, static_cast<int>(ci), cards, o, p);
            perCards.push_back(std::move(p));
        }
        report.progress.push_back(std::move(perCards));

        std::vector<Economy> eco;
        const SimContent& content = contents[ci];
        for (const RoomStats& s : report.stats) {
            if (s.content != static_cast<int>(ci)) continue;
            const ThemeModel* room = content.Room(s.roomId);
            Economy e;
            e.roomId = s.roomId;
            e.cards = s.cards;
            const double secs = s.RoundSeconds(o.betweenRounds);
            e.roundsPerHour = secs > 0 ? 3600 / secs : 0;
            // Turns run totals into hourly amounts: at 30 rounds an hour over 2000 rounds the
            // factor is 0.015. The lower bound of 1 avoids dividing by zero.
            e.rounds = s.earned.Scaled(e.roundsPerHour / std::max(1L, s.rounds));
            e.sinks = s.cost.Scaled(e.roundsPerHour / std::max(1L, s.rounds));
            // Daily bonuses are spread over the hours played, so 2 hours a day count half of each
            // per hour. The minimum of 0.01 keeps the division finite when the option is 0.
            const double perHour = 1.0 / std::max(0.01, o.hoursPerDay);
            // The level bonus at the level the room opens.
            e.levelBonus.ticket =
                content.LevelBonusTickets(room ? std::max(1, room->openLevel) : 1, 0) * perHour;
            e.wheel = content.wheelPerDay.Scaled(perHour);
            e.calendar = content.calendarPerDay.Scaled(perHour);
            eco.push_back(e);
        }
        report.economy.push_back(std::move(eco));
    }
    report.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

// Collects warnings on ticket return, levels and collections. The shared text buffer is copied
// into each warning, and longer messages are cut to its size.
std::vector<BalanceWarning> CheckBalance(const std::vector<SimContent>& contents,
                                         const BalanceReport& report, const BalanceLimits& limits) {
    std::vector<BalanceWarning> out;
    char text[256];
    for (const RoomStats& s : report.stats) {
        const double ret = s.TicketReturn();
        // A room that takes no tickets has a return of 0 by definition and would otherwise fall
        // below the floor.
        if (s.cost.ticket <= 0) continue;
        if (ret > 1) {
            std::snprintf(text, sizeof text,
                          "room %d with %d card(s) returns %.2f tickets per ticket: a money pump",
                          s.roomId, s.cards, ret);
            out.push_back({"pump", s.content, text});
        } else if (limits.ticketFloor > 0 && ret < limits.ticketFloor) {
            std::snprintf(text, sizeof text,
                          "room %d with %d card(s) returns %.2f tickets per ticket, below %.2f",
                          s.roomId, s.cards, ret, limits.ticketFloor);
            out.push_back({"floor", s.content, text});
        }
    }
    for (std::size_t ci = 0; ci < report.progress.size(); ++ci) {
        if (report.progress[ci].empty()) continue;
        // The largest card count is the fastest way up.
        const Progress& p = report.progress[ci].back();
        for (std::size_t lv = 1; lv < p.roundsToLevel.size(); ++lv) {
            const double need = p.roundsToLevel[lv] - p.roundsToLevel[lv - 1];
            if (p.roundsToLevel[lv] < 0) {
                std::snprintf(text, sizeof text, "level %zu cannot be reached (no experience)",
                              lv + 1);
                out.push_back({"level", static_cast<int>(ci), text});
                // Every later level is unreachable too, so one warning is enough.
                break;
            }
            if (limits.maxLevelRounds > 0 && need > limits.maxLevelRounds) {
                std::snprintf(text, sizeof text,
                              "level %zu takes %.0f rounds with %d card(s), more than %.0f", lv + 1,
                              need, p.cards, limits.maxLevelRounds);
                out.push_back({"level", static_cast<int>(ci), text});
            }
        }
        for (const auto& [roomId, rounds] : p.roundsToCollection) {
            bool simulated = false;
            for (const RoomStats& s : report.stats)
                simulated |= s.content == static_cast<int>(ci) && s.roomId == roomId;
            // The forecast lists all rooms of the content, and those left out of the run also
            // carry -1; only a simulated room without a piece deserves the warning.
            if (!simulated || rounds >= 0) continue;
            std::snprintf(text, sizeof text,
                          "room %d: its collection cannot be completed (no piece in %ld rounds)",
                          roomId, report.stats.empty() ? 0L : report.stats.front().rounds);
            out.push_back({"collection", static_cast<int>(ci), text});
        }
    }
    (void)contents;
    return out;
}

}  // namespace quill
