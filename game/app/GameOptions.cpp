/*
 * Turns the command line into a filled GameOptions. AddTo hands the parser one callback per
 * option, each holding a reference to the same GameOptions, and Parse then runs the parser, which
 * fills that object through the callbacks. So AddTo must have been called on the same parser and
 * object before Parse, and the object must outlive the parsing. Callbacks judge one value at a
 * time; rules that tie two options together wait until Parse has the whole line, so the order of
 * flags doesn't matter.
 */
#include "game/app/GameOptions.h"

#include <algorithm>
#include <charconv>

namespace quill {
namespace {

// Accepts text only if all of it is one decimal number within min and max, both included.
// from_chars skips no spaces and takes no plus sign, reports empty text and overflow through ec,
// and stops at the first foreign character, so "12x" fails because end falls short of the text's
// end. On failure out keeps its old value, which lets callbacks pass an option's field directly
// and keep its default.
bool ReadInt(const std::string& text, int min, int max, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

void GameOptions::AddTo(engine::CommandLine& line, GameOptions& o) {
    engine::AppOptions::AddTo(line, o.app);
    platform::PlatformOptions::AddTo(line, o.platform);
    line.AddOption("--room", "ID", "room of a development round (use with --scene Scene_Game)",
                   [&o](const std::string& v) {
                       // ReadInt needs a plain int, while the field is an optional that must stay
                       // unset unless a valid number came in.
                       int id = 0;
                       if (!ReadInt(v, 1, 99999, id)) return false;
                       o.room = id;
                       return true;
                   });
    line.AddOption("--cards", "N", "cards in a development round (1-6)",
                   [&o](const std::string& v) {
                       int n = 0;
                       if (!ReadInt(v, 1, 6, n)) return false;
                       o.cards = n;
                       return true;
                   });
    line.AddOption("--auto-daub", "N", "how many of those cards daub by themselves (0-6)",
                   [&o](const std::string& v) { return ReadInt(v, 0, 6, o.autoDaub); });
    line.AddFlag("--autoplay",
                 "a bot plays: a development round, or the whole road against the server",
                 [&o] { o.autoplay = true; });
    line.AddOption("--report-fail", "N",
                   "the first N round reports are lost on the way to the server",
                   [&o](const std::string& v) { return ReadInt(v, 0, 1000000000, o.reportFail); });
    line.AddFlag("--autoplay-hold-reward",
                 "with --autoplay: wait at the reward popup, neither opening nor skipping",
                 [&o] { o.holdAtReward = true; });
    line.AddFlag("--show-fps", "the frame time and rate at the top-left corner",
                 [&o] { o.showFps = true; });
    line.AddFlag("--remind", "show the reminders that have come due, then exit",
                 [&o] { o.remind = true; });
    line.AddOption("--autoplay-buy", "ID",
                   "with --autoplay: buy this store product in the lobby, then stop",
                   [&o](const std::string& v) {
                       // An empty value is refused because Parse reads an empty string as the
                       // option not being given.
                       o.autoplayBuy = v;
                       return !v.empty();
                   });
    line.AddOption("--autoplay-buy-offers", "IDS",
                   "with --autoplay: buy these promotion offers (comma-separated) in their "
                   "popups, then stop in the lobby",
                   [&o](const std::string& v) {
                       // Starting afresh makes a repeated option replace the earlier list instead
                       // of adding to it.
                       o.autoplayOffers.clear();
                       std::size_t from = 0;
                       while (from <= v.size()) {
                           // Without a further comma, find returns npos, and min turns that into
                           // the end of the text, so the last piece is cut like the others. For
                           // "a,,b" the pieces start at 0, 2 and 3: "a" is kept, the empty one at
                           // 2 is skipped, "b" is kept, and from becomes 5, past the size of 4,
                           // which ends the loop.
                           const std::size_t comma = std::min(v.find(',', from), v.size());
                           if (comma > from)
                               o.autoplayOffers.push_back(v.substr(from, comma - from));
                           from = comma + 1;
                       }
                       // A value of nothing but commas, or an empty one, leaves no offers and is
                       // refused.
                       return !o.autoplayOffers.empty();
                   });
    line.AddFlag("--autoplay-buy-cancel", "with --autoplay-buy: cancel the purchase sheet",
                 [&o] { o.autoplayBuyCancel = true; });
    line.AddOption("--autoplay-extra-rounds", "N",
                   "with --autoplay: buy up to N extra tournament rounds through the store",
                   [&o](const std::string& v) {
                       try {
                           o.autoplayExtraRounds = std::stoi(v);
                       } catch (...) {
                           return false;
                       }
                       return o.autoplayExtraRounds >= 0;
                   });
    line.AddFlag("--autoplay-stop-in-lobby",
                 "with --autoplay: stop in the lobby once no purchase is pending",
                 [&o] { o.autoplayStopInLobby = true; });
    line.AddFlag("--autoplay-super-spin",
                 "with --autoplay: buy the daily wheel's super spin when it is offered",
                 [&o] { o.autoplaySuperSpin = true; });
    line.AddOption("--autoplay-mini-shop", "ID",
                   "with --autoplay: buy this product in a round's mini shop when it is offered",
                   [&o](const std::string& v) {
                       o.autoplayMiniShop = v;
                       return !v.empty();
                   });
    line.AddOption(
        "--purchase-report-fail", "N",
        "the first N purchase reports are lost on the way to the server",
        [&o](const std::string& v) { return ReadInt(v, 0, 1000000000, o.purchaseReportFail); });
    line.AddOption(
        "--tutorial-report-fail", "N",
        "the first N \"tutorial finished\" reports are lost on the way to the server",
        [&o](const std::string& v) { return ReadInt(v, 0, 1000000000, o.tutorialReportFail); });
    line.AddOption("--autoplay-social", "SCRIPT",
                   "with --autoplay: the social bot's steps (send:ID,collect:ID ...)",
                   [&o](const std::string& v) {
                       o.autoplaySocial = v;
                       return !v.empty();
                   });
    line.AddOption("--autoplay-rounds", "N", "with --autoplay: stop after N reported rounds",
                   [&o](const std::string& v) { return ReadInt(v, 1, 100000, o.autoplayRounds); });
}

// Reads options only after the parser has filled it, and stops at the first rule broken, so error
// names one problem even when there are several. When false is returned, options may already hold
// values from the line.
bool GameOptions::Parse(int argc, const char* const* argv, GameOptions& options,
                        engine::CommandLine& line, std::string& error) {
    if (!line.Parse(argc, argv, error)) return false;
    // Compared only when --cards was given, since without it there is no count to compare with
    // here. With --cards 4, --auto-daub 4 passes this test and 5 does not.
    if (options.cards && options.autoDaub > *options.cards) {
        error = "--auto-daub cannot exceed --cards";
        return false;
    }
    // The option itself accepts nothing below 1, so a value above 0 means it was given.
    if (options.autoplayRounds > 0 && !options.autoplay) {
        error = "--autoplay-rounds needs --autoplay";
        return false;
    }
    if ((!options.autoplayBuy.empty() || !options.autoplayOffers.empty() ||
         options.autoplayStopInLobby || options.autoplaySuperSpin ||
         !options.autoplayMiniShop.empty()) &&
        !options.autoplay) {
        error =
            "--autoplay-buy, --autoplay-buy-offers, --autoplay-stop-in-lobby, "
            "--autoplay-super-spin and --autoplay-mini-shop need --autoplay";
        return false;
    }
    // No separate test for --autoplay is needed: a purchase without it was already turned down
    // above, so passing here with the cancel flag implies both.
    if (options.autoplayBuyCancel && options.autoplayBuy.empty()) {
        error = "--autoplay-buy-cancel needs --autoplay-buy";
        return false;
    }
    if (!options.autoplaySocial.empty() && !options.autoplay) {
        error = "--autoplay-social needs --autoplay";
        return false;
    }
    if (options.holdAtReward && !options.autoplay) {
        error = "--autoplay-hold-reward needs --autoplay";
        return false;
    }
    // Applies even when the daub count fits the cards: --cards 2 --auto-daub 1 passes the first
    // comparison and is refused here.
    if (options.autoDaub > 0 && options.cards && *options.cards < 3) {
        error = "auto-daub needs three or more cards";
        return false;
    }
    return true;
}

}  // namespace quill
