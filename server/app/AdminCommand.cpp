/*
 * Runs one operator command and hands back its report, its problems and an exit code. RunAdmin
 * sorts the arguments into options and words, then loads the content, which is needed even by
 * commands about accounts; checking and listing end there without a database. The others open the
 * storage and go to ShowAccount, GrantGift or Standings, which work inside storage transactions
 * and return a Status. RunAdmin turns that Status into the exit code.
 */
#include "server/app/AdminCommand.h"

#include <cstdio>

#include "server/app/ServerOptions.h"
#include "server/content/ContentLoader.h"
#include "server/rules/SocialRules.h"
#include "server/store/Storage.h"

namespace quill::server {
namespace {

// An empty `db` or `content` means the default, which RunAdmin fills in once the arguments are
// read.
struct AdminOptions {
    std::string db;
    std::string dbSchema;
    std::string content;
    std::vector<std::string> words;  // the command and its operands
};

// The values go through C varargs, so callers pass c_str() for strings and cast int64_t to long
// long to match %lld. snprintf keeps at most 511 characters of a line.
std::string Line(const char* format, auto... values) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// Digits alone pass: a sign, a space or an empty string is refused. Eighteen digits stay below the
// int64_t limit of about 9.2e18, so stoll cannot overflow. `out` is left alone on failure.
bool ParseId(const std::string& s, int64_t& out) {
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoll(s);
    return true;
}

Status ShowAccount(Storage& storage, const GameContent& content, int64_t id, int64_t now,
                   std::string& out) {
    // Only reads: a live server's requests on the account go on meanwhile.
    return storage.Read([&](StoreTx& tx) -> Status {
        auto account = tx.PeekAccount(id);
        QUILL_TRY(account);
        if (!account->has_value())
            return Status(Code::NotFound, "no live account " + std::to_string(id));
        const AccountRow& a = **account;
        // Indexed by the provider's numeric value, so the names must stay in the enum's order.
        static const char* kProviders[] = {"Guest", "Facebook", "Apple"};
        out += Line("account %lld (%s)%s%s\n", (long long)a.id,
                    kProviders[static_cast<int>(a.provider)],
                    a.facebookId.empty() ? "" : " facebookId ", a.facebookId.c_str());
        out += Line("name \"%s\" avatar %d level %d exp %lld\n", a.name.c_str(), a.avatar, a.level,
                    (long long)a.exp);
        out += Line("coin %lld ticket %lld key %lld\n", (long long)a.wallet.coin,
                    (long long)a.wallet.ticket, (long long)a.wallet.key);
        for (int i = 0; i < kPowerItemCount; ++i)
            out += Line("%s %lld\n", kPowerItemFields[i], (long long)a.wallet.items[i]);
        auto inbox = tx.CountInbox(a.id);
        QUILL_TRY(inbox);
        out += Line("inbox %lld waiting\n", (long long)*inbox);
        int tid = content.tournament.CurrentId(now);
        auto entry = tx.LoadEntry(tid, a.id);
        QUILL_TRY(entry);
        if (entry->has_value()) {
            auto rank = tx.RankOf(tid, (*entry)->bestScore, a.id);
            QUILL_TRY(rank);
            // An entry with a best score of 0 shows rank 0, whatever RankOf gave. Extra rounds
            // raise the allowance: 5 rounds in the content and 2 extra print as "of 7".
            out += Line("tournament %d: best score %lld, rank %lld, rounds %d of %d\n", tid,
                        (long long)(*entry)->bestScore,
                        (long long)((*entry)->bestScore > 0 ? *rank : 0), (*entry)->roundsStarted,
                        content.tournament.rounds + (*entry)->extraRounds);
        }
        return Status::Ok();
    });
}

Status GrantGift(Storage& storage, const SpecialGift& gift, const std::string& who, int64_t now,
                 std::string& out) {
    int64_t granted = 0;
    if (who != "--all") {
        int64_t id = 0;
        if (!ParseId(who, id))
            return Status(Code::BadRequest, "grant-gift takes an account id or --all");
        QUILL_TRY(storage.Run([&](StoreTx& tx) -> Status {
            // Loading the account first turns an unknown id into NotFound instead of a gift for
            // nobody.
            auto account = tx.LoadAccount(id);
            QUILL_TRY(account);
            if (!account->has_value()) return Status(Code::NotFound, "no live account " + who);
            auto entry = SocialRules::GrantSpecial(tx, id, gift, now);
            return entry.ok() ? Status::Ok() : entry.status();
        }));
        granted = 1;
    } else {
        // In batches, so a large player base never holds one long transaction.
        int64_t after = 0;
        // Pages by id: each pass asks for up to 500 accounts after the last one handled. With 1200
        // accounts the passes take 500, 500 and 200, and a fourth, empty one ends the loop. This
        // relies on AccountIds giving rising ids above `after`. An error leaves the function at
        // once, with earlier batches already done and no summary line.
        for (;;) {
            // Declared outside the transaction because the count and the next starting point are
            // taken from it once the batch has succeeded.
            std::vector<int64_t> ids;
            QUILL_TRY(storage.Run([&](StoreTx& tx) -> Status {
                auto batch = tx.AccountIds(after, 500);
                QUILL_TRY(batch);
                ids = *batch;
                for (int64_t id : ids) {
                    auto entry = SocialRules::GrantSpecial(tx, id, gift, now);
                    if (!entry.ok()) return entry.status();
                }
                return Status::Ok();
            }));
            if (ids.empty()) break;
            granted += static_cast<int64_t>(ids.size());
            after = ids.back();
        }
    }
    out += Line("special gift \"%s\" (%d coins, %d tickets) put in %lld inbox(es)\n",
                gift.id.c_str(), gift.coin, gift.ticket, (long long)granted);
    return Status::Ok();
}

Status Standings(Storage& storage, int tournamentId, int top, std::string& out) {
    // Both queries share one read, so the count and the page belong to the same transaction.
    return storage.Read([&](StoreTx& tx) -> Status {
        auto count = tx.CountRanked(tournamentId, false);
        QUILL_TRY(count);
        out += Line("tournament %d: %lld ranked\n", tournamentId, (long long)*count);
        auto page = tx.RankPage(tournamentId, false, 0, top);
        QUILL_TRY(page);
        for (size_t i = 0; i < page->size(); ++i) {
            const RankRow& r = (*page)[i];
            out += Line("%5zu  %10lld  account %lld  %s\n", i + 1, (long long)r.bestScore,
                        (long long)r.accountId, r.name.c_str());
        }
        return Status::Ok();
    });
}

// Needs no database: running promotions and the current tournament follow from the content and
// `now`.
void ListContent(const GameContent& c, int64_t now, std::string& out) {
    out += Line("rooms %zu, tournament rooms %zu, levels %zu\n", c.rooms.size(),
                c.tournamentRooms.size(), c.levelExpMin.size());
    for (const ShopProduct& p : c.shop)
        out += Line("product %s %s %g\n", p.productId.c_str(),
                    p.paymentMethod == 0 ? "cash" : "coins", p.price);
    for (const Promotion& p : c.promotions)
        out +=
            Line("promotion %d %s %zu offers %s\n", p.promotionId, p.type == 0 ? "Bundle" : "Combo",
                 p.offers.size(), p.RunningAt(now) ? "running" : "not running");
    const auto& t = c.tournament;
    int id = t.CurrentId(now);
    out += Line("tournament %d: ends %lld, next starts %lld, %zu reward bands\n", id,
                (long long)t.EndOf(id), (long long)t.SettledAt(id), t.rewards.size());
    for (const SpecialGift& g : c.social.specialGifts)
        out += Line("special gift %s: %d coins, %d tickets\n", g.id.c_str(), g.coin, g.ticket);
}

}  // namespace

const char* AdminUsage() {
    return "usage: quillmoor-server admin [--db URL] [--db-schema NAME] [--content FILE] COMMAND\n"
           "\n"
           "  show-account ID            balances, inbox and tournament standing of an account\n"
           "  grant-gift GIFT ID|--all   put a special gift of the content in one or every inbox\n"
           "  list-content               the content's products, promotions, tournament and gifts\n"
           "  check-content [FILE]       check a content file (default: the one in use)\n"
           "  standings [ID] [--top N]   a tournament's ranking (default: the current one, top "
           "20)\n"
           "  --help                     this text\n"
           "\n"
           "--db and --content default as for the server itself.\n";
}

int RunAdmin(const std::vector<std::string>& args, const Clock& clock, std::string& out,
             std::string& err) {
    AdminOptions o;
    int top = 20;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves `i` past it, so the loop does not read it
        // again as a word.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            out += AdminUsage();
            return 0;
        } else if (a == "--db" || a == "--db-schema" || a == "--content" || a == "--top") {
            std::string v;
            if (!value(v)) {
                err += a + " needs a value\n" + AdminUsage();
                return 2;
            }
            if (a == "--db")
                o.db = v;
            else if (a == "--db-schema")
                o.dbSchema = v;
            else if (a == "--content")
                o.content = v;
            else {
                int64_t n = 0;
                // ParseId refuses signs, so a negative count fails here too; the upper bound makes
                // the cast to int lossless.
                if (!ParseId(v, n) || n < 1 || n > 100000) {
                    err += "--top takes 1 to 100000\n";
                    return 2;
                }
                top = static_cast<int>(n);
            }
        } else {
            // --all lands here as well, which is how grant-gift sees it as its operand.
            o.words.push_back(a);
        }
    }
    if (o.words.empty()) {
        err += AdminUsage();
        return 2;
    }
    const std::string command = o.words[0];
    std::string contentPath = o.content.empty() ? DefaultContentPath() : o.content;
    // A file named after check-content wins over --content.
    if (command == "check-content") contentPath = o.words.size() > 1 ? o.words[1] : contentPath;
    // Loading is itself the check, so check-content has nothing left to do but report. A bad file
    // stops the other commands here with code 1, before a database is opened.
    auto content = ContentLoader::LoadFile(contentPath);
    if (!content.ok()) {
        err += content.status().message() + "\n";
        return 1;
    }
    int64_t now = clock.Now();
    if (command == "check-content") {
        out += contentPath + ": valid\n";
        return 0;
    }
    if (command == "list-content") {
        ListContent(*content, now, out);
        return 0;
    }

    // The same default file as ServerApp::Create uses, but the data folder is not created here.
    std::string db = o.db.empty() ? "sqlite:" + DefaultDataDir() + "/quillmoor.db" : o.db;
    auto storage = OpenStorage(db, o.dbSchema, 2);
    if (!storage.ok()) {
        err += "cannot open the database: " + storage.status().message() + "\n";
        return 1;
    }
    // Stays in place when no branch below matches, so an unknown command ends with code 2.
    Status s = Status(Code::BadRequest, "unknown command " + command);
    int64_t id = 0;
    // The operand tests are part of the condition: show-account with a non-numeric id falls
    // through to the wrong-operands branch.
    if (command == "show-account" && o.words.size() == 2 && ParseId(o.words[1], id)) {
        s = ShowAccount(**storage, *content, id, now, out);
    } else if (command == "grant-gift" && o.words.size() == 3) {
        const SpecialGift* gift = content->social.FindSpecial(o.words[1]);
        s = gift ? GrantGift(**storage, *gift, o.words[2], now, out)
                 : Status(Code::NotFound, "no special gift " + o.words[1] + " in the content");
    } else if (command == "standings" && o.words.size() <= 2) {
        int tid = content->tournament.CurrentId(now);
        if (o.words.size() == 2) {
            // The limit keeps the id within a 32-bit int, whose largest value is 2147483647.
            if (!ParseId(o.words[1], id) || id > 1000000000) {
                err += "standings takes a tournament id\n";
                return 2;
            }
            tid = static_cast<int>(id);
        }
        s = Standings(**storage, tid, top, out);
    } else if (command == "show-account" || command == "grant-gift" || command == "standings") {
        err += "wrong operands for " + command + "\n" + AdminUsage();
        return 2;
    }
    if (!s.ok()) {
        err += s.message() + "\n";
        // BadRequest means the operator typed something wrong, so it gives 2 like the usage
        // errors; a missing account or gift gives 1.
        return s.code() == Code::BadRequest ? 2 : 1;
    }
    return 0;
}

}  // namespace quill::server
