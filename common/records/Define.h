#pragma once
// Constants shared by the whole game. The product's settings (server address,
// support mail, store page, ad ids, share picture, platform ids) come from the
// settings asset "Define" (assets/settings/Define.json), read on first use.
#include <string>

#include "common/records/PrefKeys.h"

namespace quill {

class Define {
  public:
    static constexpr const char* GameTitle = "Quillmoor";
    static constexpr int CardCellSize = 50;
    static constexpr float BadBingoDuration = 5.0f;
    static constexpr float BallInterval = 5.0f;
    static constexpr float ItemCoolTime = 20.0f;
    static constexpr const char* InviteMessage = "Let's play Quillmoor with me!";
    static constexpr const char* IAP_Tournament = "com.lumenfold.bingo.iap.tournament";
    static constexpr const char* IAP_SUPER_WHEEL = "com.lumenfold.bingo.iap.superwheel";

    static constexpr const char* SCENE_SPLASH = "Scene_Splash";
    static constexpr const char* SCENE_LOGIN = "Scene_Login";
    static constexpr const char* SCENE_LOBBY = "Scene_Lobby";
    static constexpr const char* SCENE_CARD_SELECT = "Scene_CardSelect";
    static constexpr const char* SCENE_GAME = "Scene_Game";
    static constexpr const char* SCENE_TOURNAMENT = "Scene_Tournament";
    static constexpr const char* SCENE_TOURNAMENT_CARD = "Scene_TournamentCard";
    static constexpr const char* SCENE_TUTO_CARD_SELECT = "Scene_TutoCardSelect";
    static constexpr const char* SCENE_TUTO_GAME = "Scene_TutoGame";

    static constexpr const char* KEY_LAUNCH_COUNT = PrefKeys::LAUNCH_COUNT;
    static constexpr const char* REVIEW_POPUP_ID = PrefKeys::REVIEW_POPUP_ID;
    static constexpr const char* LIKE_FB_POPUP_ID = PrefKeys::LIKE_FB_POPUP_ID;

    // Room ids above this are tournament rooms.
    static constexpr int THEME_RANGE_TOURNAMENT = 20000;

    // Settings asset name.
    static constexpr const char* SETTINGS_NAME = "Define";

    // Server base URL: scheme and host (and port), no trailing slash.
    static std::string ServerUrl();
    // The game's --server flag; a trailing slash is dropped.
    static void SetServerUrl(const std::string& url);
    static std::string SupportEmail();
    // Where RATE and LIKE send the player. The settings may start an address
    // with "{server}", which stands for ServerUrl(), so by default they are
    // pages the game's own server serves. An empty app link means the web
    // page is used everywhere.
    static std::string ReviewUrl();
    static std::string LikePageUrl();
    static std::string LikePageAppLink();
    static constexpr const char* SERVER_PLACEHOLDER = "{server}";
    static std::string ApplovinSdkKey();
    static std::string ApplovinRewardKey();
    static std::string ApsAppId();
    static std::string ApsRewardId();
    static std::string ShareImage();
    static std::string LEADER_BOARD_LEVEL();
    // The platform achievement of playing / unlocking a room; empty for a room
    // without one (10010 has no unlock achievement).
    static std::string ACHIEVEMENT_PLAY_THEME(int themeId);
    static std::string ACHIEVEMENT_UNLOCK_THEME(int themeId);

    // Count-up texts: digits without group separators.
    static std::string numFormat(long long value);

    // Reads the settings asset again (tests point the assets folder elsewhere).
    static void ReloadSettings();
};

}  // namespace quill
