// The text of one login answer for the shipped content, as the front writes
// it: the content's members copied into the answer and merged into the
// envelope (as it was), against the same members written once and spliced
// in; then the gzip the game's client gets it in.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "common/wire/ServerAnswer.h"
#include "server/content/ContentLoader.h"
#include "server/http/AnswerBody.h"
#include "server/http/AnswerText.h"
#include "server/rules/WireModels.h"

namespace {

using namespace quill;
using namespace quill::server;

// Compares two ways of producing the same login answer and times its compression separately.
// Content() loads the game content once for all three benchmarks, and the wire functions turn it
// into JSON members. The fixed members are converted before the timed loops, while those that
// depend on the account are rebuilt in each iteration of both login forms, so the difference
// between the two lies in how the fixed ones reach the text. This constant stands in for the
// current time, which keeps the time-dependent members equal from run to run.
constexpr int64_t kNow = 1767225600;

const GameContent& Content() {
    // A function-local static is initialised on the first call, so the file is read once however
    // many benchmarks run. A failed load ends the process, because no benchmark here can work
    // without content.
    static GameContent content = [] {
        auto loaded = ContentLoader::LoadFile(QUILL_BUILD_DIR "/assets/content/game.json");
        if (!loaded.ok()) {
            std::fprintf(stderr, "content: %s\n", loaded.status().message().c_str());
            std::exit(1);
        }
        return std::move(*loaded);
    }();
    return content;
}

// What changes per account, the same in both forms.
void PutAccountMembers(Answer& answer, const AccountRow& account, const GameContent& c) {
    answer["user"] = wire::User(account, c, kNow);
    answer["collection"] = wire::Collection({}, c.rooms);
}
// Kept apart from PutAccountMembers() so that the fixed members can be added between the two
// groups, in the same sequence in both benchmarks.
void PutLaterMembers(Answer& answer, const AccountRow& account, const GameContent& c) {
    answer["promotions"] = wire::Promotions(c, {}, kNow);
    answer["bonusTime"] = wire::BonusTime(account);
}

void BM_LoginTextCopied(benchmark::State& state) {
    const GameContent& c = Content();
    // Built once outside the loop: the iterations pay for copying these trees, not for making
    // them.
    const Answer config = wire::Config(c.config), rooms = wire::Themes(c.rooms),
                 tournamentRooms = wire::Themes(c.tournamentRooms),
                 products = wire::ShopProducts(c), wheel = wire::WheelBonus(c),
                 iap = wire::IapConsumable(c);
    AccountRow account;
    account.id = 12;
    for (auto _ : state) {
        Answer answer = Answer::object();
        answer["config"] = config;
        PutAccountMembers(answer, account, c);
        answer["normalTheme"] = rooms;
        answer["tournamentTheme"] = tournamentRooms;
        answer["shopProduct"] = products;
        PutLaterMembers(answer, account, c);
        answer["wheelBonus"] = wheel;
        answer["calendarBonus"] = wire::CalendarBonus(c, 0);
        answer["iapConsumable"] = iap;
        answer["sessionToken"] = std::string(64, 'a');
        Answer out = api::MakeAnswer(0, "");
        // Copies each value a second time, as v is a reference into answer. This merge is part of
        // the cost being measured.
        for (auto& [k, v] : answer.items()) out[k] = v;
        benchmark::DoNotOptimize(DumpJson(out));
    }
}
BENCHMARK(BM_LoginTextCopied);

void BM_LoginTextSpliced(benchmark::State& state) {
    const GameContent& c = Content();
    // Each fixed member is prepared once under the key it has in the answer, so the loop does not
    // convert it again.
    const PreparedMember config = Prepare("config", wire::Config(c.config)),
                         rooms = Prepare("normalTheme", wire::Themes(c.rooms)),
                         tournamentRooms =
                             Prepare("tournamentTheme", wire::Themes(c.tournamentRooms)),
                         products = Prepare("shopProduct", wire::ShopProducts(c)),
                         wheel = Prepare("wheelBonus", wire::WheelBonus(c)),
                         iap = Prepare("iapConsumable", wire::IapConsumable(c));
    AccountRow account;
    account.id = 12;
    size_t bytes = 0;
    for (auto _ : state) {
        // A fresh list for each answer. The call carries a pointer to it, and AnswerText() below
        // gets the same list together with the answer, so it must live until the text is made.
        PreparedMembers prepared;
        Answer answer = Answer::object();
        nlohmann::json params;
        Call call{params, {}, 0, nullptr, nullptr, &prepared};
        PutPrepared(answer, config, call);
        PutAccountMembers(answer, account, c);
        PutPrepared(answer, rooms, call);
        PutPrepared(answer, tournamentRooms, call);
        PutPrepared(answer, products, call);
        PutLaterMembers(answer, account, c);
        PutPrepared(answer, wheel, call);
        answer["calendarBonus"] = wire::CalendarBonus(c, 0);
        PutPrepared(answer, iap, call);
        answer["sessionToken"] = std::string(64, 'a');
        std::string text = AnswerText(0, "", &answer, &prepared);
        // Holds the size from the last iteration, reported as a counter after the loop.
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LoginTextSpliced);

void BM_LoginGzip(benchmark::State& state) {
    const GameContent& c = Content();
    // Holds five of the fixed members and nothing about an account, so the "in" size is smaller
    // than that of a full login answer.
    Answer answer = {{"config", wire::Config(c.config)},
                     {"normalTheme", wire::Themes(c.rooms)},
                     {"tournamentTheme", wire::Themes(c.tournamentRooms)},
                     {"shopProduct", wire::ShopProducts(c)},
                     {"wheelBonus", wire::WheelBonus(c)}};
    // No prepared list is passed, since all members sit in the answer itself. The text is made
    // before the loop, which leaves just the compression on the clock.
    const std::string text = AnswerText(0, "", &answer, nullptr);
    size_t packed = 0;
    for (auto _ : state) {
        auto out = Gzip(text);
        // An empty result from Gzip() counts as 0 bytes, so a failure shows as out = 0.
        packed = out ? out->size() : 0;
        benchmark::DoNotOptimize(out);
    }
    state.counters["in"] = static_cast<double>(text.size());
    state.counters["out"] = static_cast<double>(packed);
}
BENCHMARK(BM_LoginGzip);

}  // namespace

BENCHMARK_MAIN();
