/*
 * Turns a template name into a node. Screen code hands over builder functions through
 * AddRegistrar, Init runs them against the world's engine::Templates, and Instantiate later looks
 * a name up there and builds it under the given parent. The list of registrars is kept apart from
 * the pool object, so code can register before a pool exists. A name has to be registered before
 * it is instantiated. The constants are the keys on which the registering and the requesting side
 * must agree.
 */
#pragma once
// The templates popups and repeated objects are made from, one name per
// template. The builders live in the engine's template registry of the world;
// each screen's code registers its own, and the pool registers every set it
// knows when it is made.
#include <array>
#include <functional>
#include <string>

#include "engine/node/Templates.h"
#include "game/ui/TarnSingleton.h"

namespace quill {

// Has no data members of its own: the names are compile-time constants, the builders belong to the
// world's registry, and the registrar list is a static in the source file. Has and Instantiate ask
// for the world on each call instead of caching it, so without a world they answer false and
// nullptr.
class PrefabPool : public TarnSingleton<PrefabPool> {
  public:
    // The text of each name equals its identifier. Registration and lookup meet only through that
    // text: RegisterTutorialTemplates stores its builder under POPUP_TUTORIAL, and Instantiate
    // with the same constant finds it. Use the constant on both sides, so that a changed text
    // changes for both at once. Two constants with equal text would mean the same template, so a
    // new name needs a text of its own.
    static constexpr const char* POPUP_INTERNET = "POPUP_INTERNET";
    static constexpr const char* POPUP_INVITE = "POPUP_INVITE";
    static constexpr const char* POPUP_LEVEL_UP = "POPUP_LEVEL_UP";
    static constexpr const char* POPUP_ROUND_OVER = "POPUP_ROUND_OVER";
    static constexpr const char* POPUP_REWARD = "POPUP_REWARD";
    // Names without the POPUP_ prefix are registered and looked up in the same way; the pool's
    // code never examines the prefix.
    static constexpr const char* REWARD_MY_KEY = "REWARD_MY_KEY";
    static constexpr const char* REWARD_EXP = "REWARD_EXP";
    static constexpr const char* REWARD_TICKET = "REWARD_TICKET";
    static constexpr const char* REWARD_COIN = "REWARD_COIN";
    static constexpr const char* REWARD_KEY = "REWARD_KEY";
    static constexpr const char* POPUP_COLLECTION = "POPUP_COLLECTION";
    static constexpr const char* POPUP_COUNT_DOWN = "POPUP_COUNT_DOWN";
    static constexpr const char* POPUP_UPDATE = "POPUP_UPDATE";
    static constexpr const char* POPUP_LEAVE_GAME = "POPUP_LEAVE_GAME";
    static constexpr const char* POPUP_RATE_US = "POPUP_RATE_US";
    static constexpr const char* POPUP_LIKE_PAGE = "POPUP_LIKE_PAGE";
    static constexpr const char* POPUP_SETTING = "POPUP_SETTING";
    static constexpr const char* POPUP_NO_COIN = "POPUP_NO_COIN";
    static constexpr const char* POPUP_NO_KEY = "POPUP_NO_KEY";
    static constexpr const char* POPUP_NO_TICKET = "POPUP_NO_TICKET";
    static constexpr const char* POPUP_QUIT = "POPUP_QUIT";
    // Its builder puts a TutorialPopup component on the root node it is given, so the instantiated
    // node carries the popup's logic as well as its pictures and buttons.
    static constexpr const char* POPUP_TUTORIAL = "POPUP_TUTORIAL";
    static constexpr const char* POPUP_UNLOCK_THEME = "POPUP_UNLOCK_THEME";
    static constexpr const char* POPUP_TOURNAMENT_PRIZE = "POPUP_TOURNAMENT_PRIZE";
    static constexpr const char* POPUP_TOURNAMENT_RANK = "POPUP_TOURNAMENT_RANK";
    static constexpr const char* POPUP_TOURNAMENT_PROMO = "POPUP_TOURNAMENT_PROMO";
    static constexpr const char* POPUP_TOURNAMENT_REWARD = "POPUP_TOURNAMENT_REWARD";
    static constexpr const char* POPUP_TOURNAMENT_NICKNAME = "POPUP_TOURNAMENT_NICKNAME";
    static constexpr const char* POPUP_TOURNAMENT_SUMMARY = "POPUP_TOURNAMENT_SUMMARY";
    static constexpr const char* POPUP_DAILY_BONUS = "POPUP_DAILY_BONUS";
    static constexpr const char* POPUP_DAILY_WHEEL = "POPUP_DAILY_WHEEL";
    static constexpr const char* POPUP_DAILY_CALENDAR = "POPUP_DAILY_CALENDAR";
    static constexpr const char* POPUP_DAILY_CALENDAR_ITEM = "POPUP_DAILY_CALENDAR_ITEM";
    // Only days 8, 15, 22 and 30 have a name of their own. A key put together from another day
    // number, such as DAILY_CALENDAR_DAY_9, matches no constant here.
    static constexpr const char* DAILY_CALENDAR_DAY_8 = "DAILY_CALENDAR_DAY_8";
    static constexpr const char* DAILY_CALENDAR_DAY_15 = "DAILY_CALENDAR_DAY_15";
    static constexpr const char* DAILY_CALENDAR_DAY_22 = "DAILY_CALENDAR_DAY_22";
    static constexpr const char* DAILY_CALENDAR_DAY_30 = "DAILY_CALENDAR_DAY_30";
    static constexpr const char* POPUP_REWARD_ADS = "POPUP_REWARD_ADS";
    static constexpr const char* POPUP_SOCIAL = "POPUP_SOCIAL";
    static constexpr const char* SOCIAL_CELL = "SOCIAL_CELL";
    static constexpr const char* POPUP_BE_SOCIAL = "POPUP_BE_SOCIAL";
    static constexpr const char* POPUP_DELETE_ACCOUNT = "POPUP_DELETE_ACCOUNT";
    static constexpr const char* POPUP_SUMMARY = "POPUP_SUMMARY";
    static constexpr const char* SUMMARY_BINGO_CARD = "SUMMARY_BINGO_CARD";
    static constexpr const char* POPUP_USER_SUMMARY = "POPUP_USER_SUMMARY";
    static constexpr const char* USER_COLLECTION_SUMMARY = "USER_COLLECTION_SUMMARY";
    static constexpr const char* AVATAR_SELECTOR = "AVATAR_SELECTOR";
    static constexpr const char* POPUP_PACKAGE_PROMO = "POPUP_PACKAGE_PROMO";
    static constexpr const char* BUTTON_PACKAGE_BUY = "BUTTON_PACKAGE_BUY";
    static constexpr const char* POPUP_COMBO_PROMOTION = "POPUP_COMBO_PROMOTION";
    static constexpr const char* COMBO_PROMOTION_ITEM = "COMBO_PROMOTION_ITEM";
    static constexpr const char* POPUP_SHOP = "POPUP_SHOP";
    static constexpr const char* SHOP_ITEM_BUBBLE = "SHOP_ITEM_BUBBLE";
    static constexpr const char* THEME_THUMBNAIL = "THEME_THUMBNAIL";
    static constexpr const char* GAME_BALL = "GAME_BALL";
    static constexpr const char* GAME_CARD = "GAME_CARD";
    static constexpr const char* GAME_CELL = "GAME_CELL";
    static constexpr const char* GAME_WINNER = "GAME_WINNER";
    static constexpr const char* CELL_EXP = "CELL_EXP";
    static constexpr const char* ITEM_ANIMATION = "ITEM_ANIMATION";
    // The top bar of the lobby, card selection and round scenes.
    static constexpr const char* USER_DISPLAY = "USER_DISPLAY";

    // Holds the names above in the order of their declaration, except USER_DISPLAY. The size is
    // written by hand: a 61st entry without raising 60 does not compile, while raising it without
    // adding an entry leaves a null pointer at the end, which must not be turned into a
    // std::string. Being listed registers nothing; a name can be instantiated only after some
    // registrar has supplied its builder.
    static constexpr std::array<const char*, 60> ALL = {POPUP_INTERNET,
                                                        POPUP_INVITE,
                                                        POPUP_LEVEL_UP,
                                                        POPUP_ROUND_OVER,
                                                        POPUP_REWARD,
                                                        REWARD_MY_KEY,
                                                        REWARD_EXP,
                                                        REWARD_TICKET,
                                                        REWARD_COIN,
                                                        REWARD_KEY,
                                                        POPUP_COLLECTION,
                                                        POPUP_COUNT_DOWN,
                                                        POPUP_UPDATE,
                                                        POPUP_LEAVE_GAME,
                                                        POPUP_RATE_US,
                                                        POPUP_LIKE_PAGE,
                                                        POPUP_SETTING,
                                                        POPUP_NO_COIN,
                                                        POPUP_NO_KEY,
                                                        POPUP_NO_TICKET,
                                                        POPUP_QUIT,
                                                        POPUP_TUTORIAL,
                                                        POPUP_UNLOCK_THEME,
                                                        POPUP_TOURNAMENT_PRIZE,
                                                        POPUP_TOURNAMENT_RANK,
                                                        POPUP_TOURNAMENT_PROMO,
                                                        POPUP_TOURNAMENT_REWARD,
                                                        POPUP_TOURNAMENT_NICKNAME,
                                                        POPUP_TOURNAMENT_SUMMARY,
                                                        POPUP_DAILY_BONUS,
                                                        POPUP_DAILY_WHEEL,
                                                        POPUP_DAILY_CALENDAR,
                                                        POPUP_DAILY_CALENDAR_ITEM,
                                                        DAILY_CALENDAR_DAY_8,
                                                        DAILY_CALENDAR_DAY_15,
                                                        DAILY_CALENDAR_DAY_22,
                                                        DAILY_CALENDAR_DAY_30,
                                                        POPUP_REWARD_ADS,
                                                        POPUP_SOCIAL,
                                                        SOCIAL_CELL,
                                                        POPUP_BE_SOCIAL,
                                                        POPUP_DELETE_ACCOUNT,
                                                        POPUP_SUMMARY,
                                                        SUMMARY_BINGO_CARD,
                                                        POPUP_USER_SUMMARY,
                                                        USER_COLLECTION_SUMMARY,
                                                        AVATAR_SELECTOR,
                                                        POPUP_PACKAGE_PROMO,
                                                        BUTTON_PACKAGE_BUY,
                                                        POPUP_COMBO_PROMOTION,
                                                        COMBO_PROMOTION_ITEM,
                                                        POPUP_SHOP,
                                                        SHOP_ITEM_BUBBLE,
                                                        THEME_THUMBNAIL,
                                                        GAME_BALL,
                                                        GAME_CARD,
                                                        GAME_CELL,
                                                        GAME_WINNER,
                                                        CELL_EXP,
                                                        ITEM_ANIMATION};

    // A set of builders that registers itself into a registry.
    using Registrar = std::function<void(engine::Templates&)>;
    // Sets registered into every pool made from now on (and into the running
    // one at once): screens built apart add theirs at start-up.
    static void AddRegistrar(Registrar registrar);

    // False either because the name is not registered or because there is no world; the result
    // does not tell which. Unlike Instantiate, it logs nothing, so it suits asking about a
    // template that may be absent.
    bool Has(const std::string& name) const;
    // nullptr for a template nobody registered.
    engine::Node* Instantiate(const std::string& name, engine::Node& parent) const;

  protected:
    // Applies the registrars known so far, in the order they were added, and needs the world to be
    // there, since without one it returns before registering anything. Sets that arrive later do
    // not pass through here: AddRegistrar runs each of them directly on the existing pool's world.
    void Init() override;
};

}  // namespace quill
