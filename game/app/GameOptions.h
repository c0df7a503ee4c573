#pragma once
// The game's whole command line: the engine's standard options, the platform
// layer's, and the game's own development and automation flags.
//   --room ID        the room of a development round (with --scene Scene_Game)
//   --cards N        cards in that round (1 to the room's maximum)
//   --auto-daub N    of those, how many daub by themselves
//   --autoplay       a bot plays: the round alone, or the whole road against a server
//   --autoplay-rounds N   the road bot stops after N reported rounds
//   --report-fail N  the first N round reports are lost on the way (kept-report checks)
//   --autoplay-hold-reward  the road bot stays at the reward popup (a game closed there)
//   --autoplay-buy ID        the road bot buys ID in the lobby through the store's sheet, then
//   stops
//   --autoplay-buy-cancel    ... and cancels the sheet instead of paying
//   --autoplay-buy-offers IDS  the road bot buys these promotion offers in their popups, then
//                            stops in the lobby
//   --autoplay-stop-in-lobby the road bot stops in the lobby once no purchase is pending
//   --autoplay-super-spin    the road bot buys the daily wheel's super spin when offered
//   --purchase-report-fail N the first N purchase reports are lost on the way
//   --tutorial-report-fail N the first N "tutorial finished" reports are lost on the way
//   --autoplay-social SCRIPT  the social bot runs its steps instead (SocialBot.h)
#include <optional>
#include <string>
#include <vector>

#include "engine/app/AppOptions.h"
#include "engine/app/CommandLine.h"
#include "platform/PlatformOptions.h"

namespace quill {

struct GameOptions {
    engine::AppOptions app;
    platform::PlatformOptions platform;
    std::optional<int> room;
    std::optional<int> cards;
    int autoDaub = 0;
    bool autoplay = false;
    int autoplayRounds = 0;  // 0: no limit
    int reportFail = 0;
    bool holdAtReward = false;
    bool remind = false;
    bool showFps = false;
    std::string autoplayBuy;
    bool autoplayBuyCancel = false;
    std::vector<std::string> autoplayOffers;
    int autoplayExtraRounds = 0;
    bool autoplayStopInLobby = false;
    bool autoplaySuperSpin = false;
    std::string autoplayMiniShop;
    int purchaseReportFail = 0;
    int tutorialReportFail = 0;
    std::string autoplaySocial;

    // Registers every option on a parser that writes into `options`.
    static void AddTo(engine::CommandLine& line, GameOptions& options);
    // Parses argv; false with `error` on a bad line or contradicting values.
    static bool Parse(int argc, const char* const* argv, GameOptions& options,
                      engine::CommandLine& line, std::string& error);
};

}  // namespace quill
