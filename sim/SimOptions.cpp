/*
 * Turns the command-line words into SimOptions in one pass from left to right, and holds the usage
 * text. ParseSimOptions writes accepted values straight into the options, so when it answers
 * false, whatever came before the bad word is already stored and only the return value counts. The
 * number helpers answer just yes or no; the parser words the reason. Room ids are checked for
 * their form only, since no content is loaded yet; RunSim looks them up later.
 */
#include "sim/SimOptions.h"

#include <charconv>
#include <sstream>

namespace quill::sim {
namespace {

// The whole text has to be the number. from_chars skips no spaces and takes no plus sign, and p
// stops at the first character it cannot use, so "12x" stores 12 in out yet answers false. Empty
// text and values too large for a long come back as an error in ec.
bool ToLong(const std::string& s, long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// stod throws on text that does not start with a number and on a value out of range; the catch
// turns both into a plain false, so the parser can word the error itself.
bool ToDouble(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        // stod stops quietly at the first character it cannot use: "30s" gives 30 with 2 of 3
        // characters used, which is refused here.
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// Empty parts are dropped, so "1,,3" gives two parts and "," gives none. Spaces are kept: "1, 3"
// gives " 3", which ToLong refuses.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.push_back(part);
    return out;
}

// "1-6", "4", "1,3,6".
bool ParseCards(const std::string& s, std::vector<int>& out) {
    out.clear();
    for (const std::string& part : Split(s)) {
        // Only the first dash splits. "-3" leaves an empty left side and "1-3-5" a right side of
        // "3-5", and ToLong refuses both.
        const auto dash = part.find('-');
        long a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!ToLong(part, a)) return false;
            // A single number is a range of one, so "4" goes through the same check and loop as
            // "4-4".
            b = a;
        } else if (!ToLong(part.substr(0, dash), a) || !ToLong(part.substr(dash + 1), b)) {
            return false;
        }
        // Together the three tests keep both ends within 1 to 6, so the loop is short and the cast
        // to int loses nothing. "4-2" is refused instead of passing as an empty range.
        if (a < 1 || b > 6 || a > b) return false;
        // Counts are added in the order written: "4,1-2" gives 4, 1, 2.
        for (long n = a; n <= b; ++n) out.push_back(static_cast<int>(n));
    }
    // Text made of commas alone runs through the loop without a single part and is refused here.
    return !out.empty();
}

}  // namespace

// One string literal, so the caller has nothing to free. The defaults and exit codes in it are
// plain text that nothing ties to the code: a change to the default card list or to RunSim's
// return values has to be made here too.
const char* SimUsage() {
    return "usage: quillmoor-sim [options]\n"
           "Plays many rounds of the game's own round rules (deal, calls, opponents, power\n"
           "meter, claims, winner places, chests) on a virtual clock and reports the balance\n"
           "of every room and card count.\n"
           "\n"
           "  --content FILE      content file (default the shipped assets/content/game.json);\n"
           "                      give it more than once to compare files side by side\n"
           "  --rooms IDS         rooms to play, comma-separated (default every classic room)\n"
           "  --cards N|A-B|LIST  card counts, e.g. 4, 1-6 or 1,4,6 (default 1-6; each room\n"
           "                      plays at most its own maximum)\n"
           "  --auto-daub         every card daubs itself (rounds of three or more cards)\n"
           "  --rounds N          rounds per room and card count (default 2000)\n"
           "  --seed N            seed of the run (default 1); round i of a run deals, calls\n"
           "                      and draws as the game's round i with --seed N\n"
           "  --threads N         worker threads (default every core)\n"
           "  --player perfect|casual|bot\n"
           "                      who plays the cards (default casual):\n"
           "                      perfect  daubs each called number 0.4-1.2 s after the call,\n"
           "                               one tap every 0.25-0.45 s, claims a complete card at\n"
           "                               once and fires the power item as soon as it is offered\n"
           "                               (as the game's round bot plays)\n"
           "                      casual   notices a call after 0.8-2.5 s, taps every 0.4-1.0 s,\n"
           "                               overlooks a number on a card with a chance of 12 %\n"
           "                               until the next call, looks 0.5-3 s at a complete card\n"
           "                               before claiming it, fires the power item 1-6 s after\n"
           "                               the meter fills\n"
           "                      bot      the game's round bot itself, frame by frame (far\n"
           "                               slower): round i of --seed N is the\n"
           "                               game's round i of --seed N --autoplay\n"
           "  --between-rounds S  seconds between two rounds (card selection, countdown,\n"
           "                      popups; default 30), for the figures per hour\n"
           "  --hours-per-day H   hours of play a day over which the daily bonuses spread\n"
           "                      (default 1)\n"
           "  --out DIR           write balance.csv, progress.csv, economy.csv, warnings.txt\n"
           "                      and report.html (one file with its charts) into DIR\n"
           "  --ticket-floor X    warn when a casual player gets back fewer than X tickets\n"
           "                      per ticket paid in a room (default 0: off)\n"
           "  --max-level-rounds N\n"
           "                      warn when one level takes more than N rounds (default 400;\n"
           "                      0: off)\n"
           "  --fail-on RULES     exit 1 when a warning of these rules comes up: pump (a\n"
           "                      casual player's ticket return above 1), floor, level,\n"
           "                      collection (cannot be completed), or all; comma-separated\n"
           "  --quiet             no progress bar\n"
           "  --help              this text\n"
           "\n"
           "Every round starts with the content's new-account power items and opens its\n"
           "chests with keys. The warnings are always judged on a casual player; with\n"
           "--player perfect the casual rounds are played as well for them. Exit codes:\n"
           "0 done, 1 a --fail-on rule tripped, 2 a bad command line or content file.\n";
}

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    // Set before the loop so that a run without --cards plays all six counts; ParseCards clears
    // the list before filling it.
    o.balance.cards = {1, 2, 3, 4, 5, 6};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the word after the option and moves i onto it, so the loop's own step then passes
        // over it. The word is not examined: "--out --quiet" names a folder called --quiet. The
        // reference a stays on the option's own word, so messages written after the move still
        // name the option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        double d = 0;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad word later in the line still ends in an error
            // instead of the help text.
            o.help = true;
        } else if (a == "--auto-daub") {
            o.balance.autoDaub = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--content") {
            if (!value(v)) return false;
            o.contents.push_back(v);
        } else if (a == "--rooms") {
            if (!value(v)) return false;
            // The last --rooms counts alone, whereas --content and --fail-on add to their lists
            // with each use.
            o.balance.rooms.clear();
            for (const std::string& id : Split(v)) {
                if (!ToLong(id, n)) {
                    error = "--rooms takes room ids, comma-separated";
                    return false;
                }
                o.balance.rooms.push_back(static_cast<int>(n));
            }
        } else if (a == "--cards") {
            if (!value(v)) return false;
            if (!ParseCards(v, o.balance.cards)) {
                error = "--cards takes 1 to 6, a range such as 1-6 or a list such as 1,4,6";
                return false;
            }
        } else if (a == "--rounds") {
            if (!value(v)) return false;
            if (!ToLong(v, n) || n < 1) {
                error = "--rounds takes a number of rounds, 1 or more";
                return false;
            }
            o.balance.rounds = n;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ToLong(v, n) || n < 0) {
                error = "--seed takes a number";
                return false;
            }
            // n is 0 or more here, so the unsigned cast keeps its value.
            o.balance.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--threads") {
            if (!value(v)) return false;
            if (!ToLong(v, n) || n < 1 || n > 1024) {
                error = "--threads takes a number of threads, 1 or more";
                return false;
            }
            o.balance.threads = static_cast<int>(n);
        } else if (a == "--player") {
            if (!value(v)) return false;
            // Written on every --player, so a later "--player casual" takes back an earlier
            // "--player bot". The bot shares the perfect style below, and this flag tells the two
            // apart.
            o.balance.bot = v == "bot";
            if (v == "perfect" || v == "bot") {
                o.balance.player = PlayerStyle::Perfect();
            } else if (v == "casual") {
                o.balance.player = PlayerStyle::Casual();
            } else {
                error = "--player is perfect, casual or bot";
                return false;
            }
            o.player = v;
        } else if (a == "--between-rounds" || a == "--hours-per-day" || a == "--ticket-floor" ||
                   a == "--max-level-rounds") {
            if (!value(v)) return false;
            if (!ToDouble(v, d) || d < 0) {
                error = a + " takes a number, 0 or more";
                return false;
            }
            if (a == "--between-rounds") o.balance.betweenRounds = d;
            // 0 passes the shared check above but is replaced by 1, the default the usage names.
            if (a == "--hours-per-day") o.balance.hoursPerDay = d > 0 ? d : 1;
            if (a == "--ticket-floor") o.limits.ticketFloor = d;
            if (a == "--max-level-rounds") o.limits.maxLevelRounds = d;
        } else if (a == "--out") {
            if (!value(o.outDir)) return false;
        } else if (a == "--fail-on") {
            if (!value(v)) return false;
            for (const std::string& rule : Split(v)) {
                // A misspelt rule is refused here; once stored, it would match no warning in Trips
                // and could not fail the run.
                if (rule != "pump" && rule != "floor" && rule != "level" && rule != "collection" &&
                    rule != "all") {
                    error = "--fail-on rules are pump, floor, level, collection or all";
                    return false;
                }
                o.failOn.push_back(rule);
            }
        } else {
            // Bare words end up here too: a content file is taken only after --content.
            error = "unknown option " + a + " (--help lists them)";
            return false;
        }
    }
    return true;
}

}  // namespace quill::sim
