#pragma once
// Every key the game keeps in the device's preference store, spelled once.
#include <string>

namespace quill {

struct PrefKeys {
    static constexpr const char* IS_BGM_ON = "isBgmOn";           // int 1/0, absent = 1
    static constexpr const char* IS_SOUND_FX_ON = "isSoundFxOn";  // int 1/0, absent = 1
    static constexpr const char* VOICE_TYPE = "VoiceType";        // int VoiceType, absent = 1
    static constexpr const char* IS_6_CARDS_ON = "is6CardsOn";    // int 1/0, absent = 0
    // Accessibility, each an int 1/0, absent = 0.
    static constexpr const char* IS_COLOR_SAFE_ON = "isColorSafeOn";
    static constexpr const char* IS_LARGE_NUMBERS_ON = "isLargeNumbersOn";
    static constexpr const char* IS_REDUCED_MOTION_ON = "isReducedMotionOn";
    static constexpr const char* IS_KEYBOARD_PLAY_ON = "isKeyboardPlayOn";
    static constexpr const char* LAUNCH_COUNT = "launch_count";
    static constexpr const char* REVIEW_POPUP_ID = "REVIEW_POPUP_ID";
    static constexpr const char* LIKE_FB_POPUP_ID = "LIKE_FB_POPUP_ID";
    static constexpr const char* TUTORIAL = "tutorial";
    static constexpr const char* NICK_NAME_POPUP_SHOWN = "nick_name_popup_shown";
    static constexpr const char* FIRST_OPEN = "FirstOpen";        // text: ticks since 0001-01-01
    static constexpr const char* FIRST_INSTALL = "FirstInstall";  // text: ticks of a UTC midnight
    static constexpr const char* STRICT_RETENTION_DAY1 = "StrictRetentionDay1";
    static constexpr const char* STRICT_RETENTION_DAY2 = "StrictRetentionDay2";
    static constexpr const char* STRICT_RETENTION_DAY3 = "StrictRetentionDay3";
    static constexpr const char* STRICT_RETENTION_DAY7 = "StrictRetentionDay7";
    static constexpr const char* INVITE_USER_ID = "INVITE_USER_ID";
    static constexpr const char* INVITE_ACCEPTED = "INVITE_ACCEPTED";
    static constexpr const char* INVITE_URL = "INVITE_URL";
    static constexpr const char* GAME_CENTER_FAIL = "GameCenterFail";
    // int 1 once a guest sign-in succeeded on this device; gone after a
    // social sign-in, so the login scene shows its buttons again.
    static constexpr const char* GUEST_SIGNED_IN = "guest_signed_in";

    // "StrictRetentionDay<day>" for the days 1, 2, 3 and 7; empty for any other.
    static std::string StrictRetentionDay(int day);
};

}  // namespace quill
