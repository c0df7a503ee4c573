/*
 * Plays the app headlessly by injecting taps, text and key presses, one small step at a time.
 * Update throttles by game time and hands over to Step, which serves the topmost popup first and
 * otherwise the handler of the current scene. A handler returns true when it acted or wants to
 * wait stepSeconds, and false when it has nothing to press yet and should be asked again on the
 * next update. Purchases, videos and offers span many steps, so their progress lives in member
 * flags that later steps and store callbacks read. Stop ends the run and quits the app.
 */
#include "game/app/RoadBot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/records/Define.h"
#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/http/HttpClient.h"
#include "engine/input/InputEvent.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "game/app/RoundPlayer.h"
#include "game/lobby/LobbyScene.h"
#include "game/lobby/ThemeThumbnail.h"
#include "game/lobby/ads/AdsPopup.h"
#include "game/lobby/ads/VideoAd.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/net/Static.h"
#include "game/round/GameScene.h"
#include "game/round/RoundOver.h"
#include "game/round/SummaryPopup.h"
#include "game/round/autoplay/RoundBot.h"
#include "game/round/reward/RewardPopup.h"
#include "game/round/select/CardSelectScene.h"
#include "game/round/tutorial/TutoCardSelectScene.h"
#include "game/round/tutorial/TutoGameScene.h"
#include "game/round/tutorial/TutorialPopup.h"
#include "game/shell/login/LoginScene.h"
#include "game/shell/login/NickNamePopup.h"
#include "game/shop/ComboShopPopup.h"
#include "game/shop/PackagePopup.h"
#include "game/shop/PurchaseSheet.h"
#include "game/shop/ShopElement.h"
#include "game/shop/ShopPackageButton.h"
#include "game/shop/ShopPopup.h"
#include "game/shop/StoreManager.h"
#include "game/tournament/TournamentCardScene.h"
#include "game/tournament/TournamentPopups.h"
#include "game/tournament/TournamentScene.h"
#include "game/ui/Taps.h"
#include "game/ui/TarnPopup.h"

namespace quill {
namespace {

// What a person presses on a popup they want to get through, in order
// (closing an update offer rather than following it to the store).
constexpr const char* POPUP_BUTTONS[] = {"btnCollect", "btnSpinNormal", "btnTryAgain", "btnClose",
                                         "btnContinue"};
// Counted per popup and button name, and for the back key as well. A popup that shows only
// btnClose and ignores it gets three taps, then three back keys, and is then left alone.
constexpr int TAPS_PER_BUTTON = 3;

// Looks the component up afresh at each call, so no pointer outlives a scene change. It is null
// while there is no root or the root holds no such component, which callers answer by returning
// false and trying again.
template <class T>
T* InScene(engine::App& app) {
    engine::Node* root = app.Scenes().CurrentRoot();
    return root ? root->GetComponentInChildren<T>() : nullptr;
}

// Needs the headless backend. Update returns early without one, so code reached through Step can
// call this without checking.
void PressKey(engine::App& app, engine::Key key) {
    app.Headless()->Inject(engine::InputEvent::KeyDown(key));
    app.Headless()->Inject(engine::InputEvent::KeyUp(key));
}

}  // namespace

void RoadBot::Awake() {
    // The round folder's bot plays each round; ours takes over at the
    // reward popup (chests, the report, continue).
    autoplay::RoundBot::AttachTo(GetNode());
    _rounds = GetNode().AddComponent<RoundPlayer>(_seed);
    _rounds->playRound = false;
    _rounds->quitWhenReported = true;
    // The hook is a static slot that captures this bot, so a second bot would take it over from
    // the first. OnDestroy has to empty it before the pointer goes stale.
    ShopElement::onCredited = [this](const platform::StoreProduct& product) {
        ++_purchasesCredited;
        std::printf("autoplay: credited %s\n", product.id.c_str());
        std::fflush(stdout);
    };
    // Only the outcome is stored here. The next BuyOffer step consumes it, so buyOffers is not
    // changed from inside the shop's callback. Answers for another offer, or arriving before the
    // bot has pressed, are dropped.
    ShopPackageButton::onAnswered = [this](const std::string& offerId, bool credited) {
        if (!_offerPressed || buyOffers.empty() || buyOffers.front() != offerId) return;
        _offerOutcome = credited ? "credited" : "not credited";
    };
}

// Both hooks hold a raw pointer to this bot, and a purchase answered after its destruction would
// call into freed memory if they stayed set.
void RoadBot::OnDestroy() {
    ShopElement::onCredited = nullptr;
    ShopPackageButton::onAnswered = nullptr;
}

namespace {

void PrintLobbyBalance() {
    const UserModel& user = GameData::Instance().user;
    std::printf("autoplay: lobby as user %s, %d coins, %d tickets, %d keys\n", user.userId.c_str(),
                user.coin, user.ticket, user.key);
    // Standard output is usually block buffered when it goes to a pipe or file. Flushing after
    // each report lets a reader follow the run live and keeps the line if the process dies.
    std::fflush(stdout);
}

}  // namespace

void RoadBot::Update(double) {
    engine::App* app = engine::App::Current();
    if (!app || !app->Headless() || _stopped) return;
    // The virtual clock runs thousands of frames a second: while the server
    // is asked, let real time pass so an answer takes the few frames it
    // would take on a phone, not minutes of game time.
    if (app->Http() && app->Http()->Pending() > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    engine::World* world = GetWorld();
    const double now = world ? world->GetClock().GameTime() : 0;
    if (now < _nextAt) return;
    // Tested before Step, so once the limit is reached no further tap can begin another round.
    if (maxRounds > 0 && _rounds->RoundsFinished() >= maxRounds) {
        Stop(*app, "stopped at the round limit");
        return;
    }
    // Only a true result spends the interval. With stepSeconds at 0.8, a step that acts at 12.0 is
    // followed by the next at 12.8 or later, while a false result leaves _nextAt alone and Step
    // runs again on the next update.
    if (Step(*app)) _nextAt = now + stepSeconds;
}

// Raises _stopped first, so whatever updates still come before the app is gone take no further
// step. Reads _rounds, so Awake must have run. Store callbacks call it too, not just the steps.
void RoadBot::Stop(engine::App& app, const std::string& why) {
    _stopped = true;
    engine::LogInfo("Autoplay stops: ", why);
    std::printf("autoplay: %s after %d rounds, %d purchases credited, %d videos credited\n",
                why.c_str(), _rounds->RoundsFinished(), _purchasesCredited, _videosCredited);
    std::fflush(stdout);
    app.Quit();
}

bool RoadBot::Step(engine::App& app) {
    // A scene change is under way: a tap now would land on a scene that is about to go.
    if (!app.Scenes().PendingName().empty()) return false;
    const std::string& scene = app.Scenes().CurrentName();

    if (GameScene* round = Static::gameScene) {
        // The round player plays the round and its own popups; what opens over
        // them afterwards (level up, a room unlocked, no connection) is ours.
        if (!round->IsGameFinish() || TarnPopup::listPopup.empty()) return false;
        // The list's last entry is taken as the popup on top, the one a tap can reach.
        TarnPopup* top = TarnPopup::listPopup.back();
        if (top == nullptr) return false;
        // These three belong to the round player. Pressing them from here as well would have two
        // drivers answering the same popup.
        if (dynamic_cast<RewardPopup*>(top) || dynamic_cast<SummaryPopup*>(top) ||
            dynamic_cast<RoundOver*>(top)) {
            return false;
        }
        return HandlePopup(app, *top);
    }
    // A popup goes before its scene, and it restarts the lobby's quiet count, so the popup chain
    // must have ended before Lobby acts.
    if (!TarnPopup::listPopup.empty()) {
        _quietLobbySteps = 0;
        return HandlePopup(app, *TarnPopup::listPopup.back());
    }
    // Popups are told apart by address, and a later one may be allocated where a closed one stood.
    // Forgetting the pointer makes it count as new, with fresh tap counts.
    _popup = nullptr;
    if (scene == Define::SCENE_LOGIN) return Login(app);
    if (scene == Define::SCENE_LOBBY) return Lobby(app);
    if (scene == Define::SCENE_CARD_SELECT) return CardSelect(app);
    if (scene == Define::SCENE_TOURNAMENT) return Tournament(app);
    if (scene == Define::SCENE_TOURNAMENT_CARD) return TournamentCard(app);
    if (scene == Define::SCENE_TUTO_CARD_SELECT) return TutoCardSelect(app);
    if (scene == Define::SCENE_TUTO_GAME) return TutoGame(app);
    return false;
}

bool RoadBot::TutoCardSelect(engine::App& app) {
    _quietLobbySteps = 0;
    TutoCardSelectScene* select = InScene<TutoCardSelectScene>(app);
    // While the touch block is active the card is not tapped. False means the test is repeated on
    // the next update instead of after a full step.
    if (!select || (select->touchBlock && select->touchBlock->ActiveSelf())) return false;
    engine::Node* card = taps::FindActive(select->GetNode(), "btnCard");
    if (!card || !taps::Tap(app, *card)) return false;
    engine::LogInfo("Autoplay: the practice card");
    return true;
}

bool RoadBot::TutoGame(engine::App& app) {
    TutoGameScene* tutorial = InScene<TutoGameScene>(app);
    if (!tutorial) return false;
    // The hand shows what to press: a person follows it.
    engine::Node* control = tutorial->Highlighted();
    if (!control || !taps::Reachable(app, *control)) return false;
    // A step is recorded only once its tap went through, so a failed tap is tried again and a
    // successful one is not repeated while the hand still points at the same control. The field
    // starts at 0, so pressing begins when Step() differs from 0.
    if (_tutorialStep == tutorial->Step()) return false;  // the last tap is on its way
    if (!taps::Tap(app, *control)) return false;
    _tutorialStep = tutorial->Step();
    std::printf("autoplay: tutorial step %d, %s pressed\n", tutorial->Step(),
                control->Name().c_str());
    std::fflush(stdout);
    return true;
}

// Special popups are tested before the general button loop, because that loop would press
// btnContinue or btnClose on them and cut a purchase, video or name entry short. A special case
// that has nothing left to do falls through, and the loop then closes the popup.
bool RoadBot::HandlePopup(engine::App& app, TarnPopup& popup) {
    if (&popup != _popup) {
        _popup = &popup;
        // The map also holds once-only marks and wait counters such as rewardSeen, superWait and
        // creditWait. A missing key reads as 0, and clearing here resets them with the button
        // counts. Progress that must survive another popup opening on top therefore lives in
        // members instead.
        _popupTaps.clear();
        return true;  // let it open before pressing anything
    }
    // The mark keeps the report to one line while this popup stays on top. There is no return
    // here, so the reward popup is then pressed through like the rest.
    if (dynamic_cast<TournamentRewardPopup*>(&popup) && _popupTaps["rewardSeen"]++ == 0) {
        if (const auto& reward = GameData::Instance().tournamentUserReward) {
            std::printf("autoplay: tournament reward offered: rank %d, coins %d, tickets %d\n",
                        reward->rank, reward->coin, reward->ticket);
            std::fflush(stdout);
        }
    }
    if (auto* nick = dynamic_cast<NickNamePopup*>(&popup)) return AnswerNickName(app, *nick);
    if (dynamic_cast<TutorialPopup*>(&popup)) {
        // A new player takes the practice round.
        engine::Node* button = taps::FindActive(popup.GetNode(), "btnContinue");
        if (!button || _popupTaps["btnContinue"] >= TAPS_PER_BUTTON ||
            !taps::Reachable(app, *button))
            return false;
        // Each tap raises the count, but only the first prints, so a retry does not report the
        // offer twice.
        if (_popupTaps["btnContinue"]++ == 0) {
            std::printf("autoplay: tutorial offered, accepted\n");
            std::fflush(stdout);
        }
        taps::Tap(app, *button);
        return true;
    }
    // Without a coin purchase in progress the shop is a popup like others, and the loop below gets
    // through it.
    if (auto* shop = dynamic_cast<ShopPopup*>(&popup); shop && _coinBuy)
        return BuyInShop(app, *shop);
    // The video plays to its end before its close button shows; the back key
    // would close it unpaid.
    if (auto* video = dynamic_cast<VideoAd*>(&popup); video && !video->Finished()) return true;
    // False from WatchVideo means the video is dealt with or never came, and control goes on to
    // the buttons that close the popup.
    if (auto* ads = dynamic_cast<AdsPopup*>(&popup);
        ads && app.Scenes().CurrentName() == Define::SCENE_CARD_SELECT && WatchVideo(app, *ads))
        return true;
    // When this popup does not hold the offer, BuyOffer returns false and the popup is closed
    // below, which lets Lobby open the right one.
    if (!buyOffers.empty() &&
        (dynamic_cast<PackagePopup*>(&popup) || dynamic_cast<ComboShopPopup*>(&popup))) {
        if (BuyOffer(app, popup)) return true;
    }
    if (dynamic_cast<PurchaseSheet*>(&popup)) {
        // Answering the sheet only settles the payment. The result reaches the bot through the
        // callbacks passed to PerformIAP, or through onAnswered for an offer.
        const char* name = payWhenAsked ? "btnBuy" : "btnCancel";
        engine::Node* button = taps::FindActive(popup.GetNode(), name);
        if (!button || _popupTaps[name] >= TAPS_PER_BUTTON || !taps::Reachable(app, *button))
            return false;
        ++_popupTaps[name];
        engine::LogInfo("Autoplay: purchase sheet ", name);
        taps::Tap(app, *button);
        return true;
    }
    // The super spin shows once the free spin has turned: spin, then wait for it
    // (a while at most) rather than close the wheel.
    if (buySuperSpin && _popupTaps["btnSpinSuper"] == 0 &&
        popup.GetNode().FindDeep("btnSpinSuper") && ++_popupTaps["superWait"] < 60) {
        // The wait counter lets this block run for 59 steps, about 47 seconds at 0.8 a step. After
        // that the general loop takes over, so a super spin that never shows cannot hold the run.
        engine::Node* button = taps::FindActive(popup.GetNode(), "btnSpinSuper");
        if (button && taps::Reachable(app, *button)) {
            ++_popupTaps["btnSpinSuper"];
            engine::LogInfo("Autoplay: ", popup.GetNode().Name(), " btnSpinSuper");
            taps::Tap(app, *button);
            return true;
        }
        // The normal spin is tapped once here and its count raised, since the super spin waits for
        // the wheel to turn. A tap that did not help can still be repeated by the loop once this
        // block gives up.
        engine::Node* spin = taps::FindActive(popup.GetNode(), "btnSpinNormal");
        if (spin && _popupTaps["btnSpinNormal"] == 0 && taps::Reachable(app, *spin)) {
            ++_popupTaps["btnSpinNormal"];
            engine::LogInfo("Autoplay: ", popup.GetNode().Name(), " btnSpinNormal");
            taps::Tap(app, *spin);
        }
        return true;
    }
    // The array's order is the priority: btnCollect is tried before btnClose, so a reward is taken
    // before the popup is left. A button that is absent, covered or at its limit gives way to the
    // next name.
    for (const char* name : POPUP_BUTTONS) {
        engine::Node* button = taps::FindActive(popup.GetNode(), name);
        if (!button || _popupTaps[name] >= TAPS_PER_BUTTON) continue;
        if (!taps::Reachable(app, *button)) continue;
        ++_popupTaps[name];
        engine::LogInfo("Autoplay: ", popup.GetNode().Name(), " ", name);
        taps::Tap(app, *button);
        return true;
    }
    // Last resort for a popup with no usable button. Once its three presses are spent the result
    // is false, and the bot merely keeps looking until the popup changes.
    if (_popupTaps["back"] < TAPS_PER_BUTTON) {
        ++_popupTaps["back"];
        engine::LogInfo("Autoplay: ", popup.GetNode().Name(), " back key");
        PressKey(app, engine::Key::Escape);
        return true;
    }
    return false;
}

// Works over several steps, reading the field to tell how far it got: empty and unfocused is
// tapped, empty and focused receives the text, filled is submitted. Text already in the field is
// submitted as it is.
bool RoadBot::AnswerNickName(engine::App& app, NickNamePopup& popup) {
    // Tap the field, type, then submit, a step apart, as a person would.
    engine::InputField* field = popup.inputName;
    // Covers a missing field, no name to give, and a popup still open after the name was sent.
    // Each is left with the back key, pressed at most three times.
    if (!field || nickName.empty() || _popupTaps["nameSent"] > 0) {
        if (_popupTaps["back"]++ >= TAPS_PER_BUTTON) return false;
        PressKey(app, engine::Key::Escape);
        return true;
    }
    if (field->GetText().empty()) {
        if (!field->Focused()) return taps::Tap(app, field->GetNode());
        app.Headless()->Inject(engine::InputEvent::Text(nickName));
        return true;
    }
    if (!popup.btnSubmit || !taps::Tap(app, *popup.btnSubmit)) return false;
    ++_popupTaps["nameSent"];
    std::printf("autoplay: asked for a name, answered %s\n", field->GetText().c_str());
    std::fflush(stdout);
    return true;
}

// First starts the video, then on later steps waits for the credit and reports it. Returning false
// hands the popup back to HandlePopup, which closes it.
bool RoadBot::WatchVideo(engine::App& app, AdsPopup& ads) {
    const int tickets = GameData::Instance().user.ticket;
    // Waiting for the play icon lasts 59 steps, about 47 seconds at 0.8 a step, then false lets
    // the popup be closed. _videoPlayed is a member because the video's own popup clears
    // _popupTaps when it comes on top.
    if (!_videoPlayed) {
        // The play icon shows once a video has loaded.
        if (!ads.iconPlay || !ads.iconPlay->ActiveInHierarchy())
            return ++_popupTaps["videoWait"] < 60;
        engine::Node* play = taps::FindActive(ads.GetNode(), "btnPlay");
        if (!play || !taps::Tap(app, *play)) return false;
        engine::LogInfo("Autoplay: AdsPopup btnPlay");
        _videoPlayed = true;
        // The credit is judged by comparison with this count: 2 tickets before and 3 afterwards is
        // credited, 2 and 2 is not.
        _ticketsBeforeVideo = tickets;
        return true;
    }
    if (_videoAnswered) return false;  // the popup's own close button next
    // Back from the video: the credit's answer comes after it.
    if (!ads.lastCredit && ++_popupTaps["creditWait"] < 40) return true;
    // Reached once lastCredit is set or its 39 waiting steps are over. A request still in flight
    // could change the ticket count, so the verdict waits for it.
    if (app.Http() && app.Http()->Pending() > 0) return true;
    _videoAnswered = true;
    if (tickets > _ticketsBeforeVideo) ++_videosCredited;
    std::printf("autoplay: video watched at card selection, %s, %d tickets now\n",
                tickets > _ticketsBeforeVideo ? "credited" : "not credited", tickets);
    std::fflush(stdout);
    return true;
}

bool RoadBot::Login(engine::App& app) {
    LoginScene* login = InScene<LoginScene>(app);
    if (!login || !login->btnGuest || !taps::Tap(app, *login->btnGuest)) return false;
    engine::LogInfo("Autoplay: login as a guest");
    return true;
}

// Goes through its aims by priority: the requested product, the offers, stopping, the tournament,
// then a normal room. Each step does one thing and returns, so whatever it opened is handled
// before the lobby is looked at again.
bool RoadBot::Lobby(engine::App& app) {
    LobbyScene* lobby = LobbyScene::Live();
    if (!lobby) return false;
    // The quiet count below lets the third step in a row act: two steps pass without a popup,
    // about 1.6 seconds at 0.8 each, longer than the gap between two popups of the chain.
    _reachedLobby = true;
    // The chain opens its popups 0.2 s apart: wait for a quiet lobby.
    if (++_quietLobbySteps < 3) return true;
    // A refill sets buyProduct too, with _buyStarted already true, so Buy just waits here until
    // EndRefill clears the name.
    if (!buyProduct.empty()) return Buy(app);
    if (!buyOffers.empty()) return OpenOfferPopup(app);
    if (stopInLobby || _offersGiven) {
        const StoreManager* store = StoreManager::Existing();
        // Stopping is put off while the store still holds a purchase or a request is out, because
        // quitting then would leave it unanswered and the printed balance out of date.
        const bool pending = store && !store->Pendings().empty();
        if (!pending && (!app.Http() || app.Http()->Pending() == 0)) {
            PrintLobbyBalance();
            Stop(app, "stopped in the lobby");
        }
        return true;
    }
    const GameData& data = GameData::Instance();
    // The first tournament theme's openLevel decides whether the room is open. If the button is
    // absent or cannot be tapped, the bot goes on to the normal rooms in the same step.
    if (!_tournamentDone && !data.tournamentThemes.empty() &&
        data.user.level >= data.tournamentThemes.front().openLevel) {
        engine::Node* button = taps::FindActive(lobby->GetNode(), "btnTournament");
        if (button && taps::Tap(app, *button)) {
            engine::LogInfo("Autoplay: the tournament");
            _quietLobbySteps = 0;
            return true;
        }
    }
    // ThemeIndex may point outside the list, for example while it is empty, so it is checked
    // before it is used.
    const int index = lobby->ThemeIndex();
    if (index < 0 || index >= static_cast<int>(lobby->themes.size())) return false;
    ThemeThumbnail* room = lobby->themes[index];
    // A locked room cannot be entered: one press on the left button per step, then the room in
    // view is judged again.
    if (room->isLocked) {
        if (lobby->rtButtonLeft && taps::Tap(app, *lobby->rtButtonLeft)) return true;
        return false;
    }
    if (_refill) return true;  // a ticket purchase is under way
    const auto& themes = GameData::Instance().normalThemes;
    auto theme = std::find_if(themes.begin(), themes.end(),
                              [&](const ThemeModel& t) { return t.id == room->themeId; });
    // An unknown theme or a price below 1 counts as 1, so a player with no tickets goes to refill
    // instead of entering a room that cannot be played.
    const int cardPrice = theme != themes.end() ? std::max(1, theme->cardPrice) : 1;
    if (GameData::Instance().user.ticket < cardPrice) {
        // Refills are counted over the whole run. After three, or when no ticket pack can be
        // bought, the run ends.
        if (_refills < MAX_REFILLS && Refill()) return true;
        Stop(app, "out of tickets");
        return false;
    }
    if (taps::Tap(app, room->GetNode())) {
        // The balance the rounds start from, once the lobby's bonuses are in.
        const UserModel& user = GameData::Instance().user;
        engine::LogInfo("Autoplay: room ", room->themeId);
        std::printf("autoplay: room %d as user %s, level %d, %d coins, %d tickets, %d keys\n",
                    room->themeId, user.userId.c_str(), user.level, user.coin, user.ticket,
                    user.key);
        std::fflush(stdout);
        _quietLobbySteps = 0;
        return true;
    }
    return false;
}

namespace {

// Searches the bundle promotion, then the combo promotion, and returns a copy, so the caller does
// not depend on GameData keeping its own. Empty when neither holds the offer.
std::optional<PromotionModel> PromotionOf(const std::string& offerId) {
    const GameData& data = GameData::Instance();
    for (const auto& p : {data.BundlePromotion(), data.ComboPromotion()}) {
        if (!p) continue;
        for (const PromotionOfferModel& o : p->offers)
            if (o.offerId == offerId) return p;
    }
    return std::nullopt;
}

}  // namespace

// Closes the front offer whatever became of it and clears the per-offer state for the next one.
// buyOffers must not be empty. Since _offersGiven is set even for a failed offer, Lobby stops once
// the list has run out.
void RoadBot::OfferDone(const std::string& outcome) {
    const UserModel& user = GameData::Instance().user;
    std::printf("autoplay: offer %s %s, %d coins, %d tickets, %d keys\n", buyOffers.front().c_str(),
                outcome.c_str(), user.coin, user.ticket, user.key);
    std::fflush(stdout);
    buyOffers.erase(buyOffers.begin());
    _offersGiven = true;
    _offerPressed = false;
    _offerWaits = 0;
    _offerOpens = 0;
    // Cleared last, because BuyOffer passes this very string as outcome and it must stay intact
    // until printed.
    _offerOutcome.clear();
}

bool RoadBot::BuyOffer(engine::App& app, TarnPopup& popup) {
    // A reference into the list: OfferDone erases the entry, so id must not be used after that
    // call.
    const std::string& id = buyOffers.front();
    if (_offerPressed) {
        if (!_offerOutcome.empty()) {
            OfferDone(_offerOutcome);
            return true;
        }
        // A press that started nothing (a lock, a sold-out or ended offer):
        // no sheet, no request, no busy veil a few steps later.
        const Indicator* busy = Indicator::Instance();
        const StoreManager* store = StoreManager::Existing();
        const bool working = (busy && busy->IsActive()) || (store && store->IsBuying()) ||
                             (app.Http() && app.Http()->Pending() > 0);
        // Counts idle steps since the press, and the third gives the offer up. Steps with the
        // veil, the store or a request at work are not counted, so a slow server does not lose the
        // purchase.
        if (!working && ++_offerWaits >= 3) OfferDone("not bought");
        return true;
    }
    engine::Node* target = nullptr;
    if (auto* package = dynamic_cast<PackagePopup*>(&popup)) {
        if (!package->PictureShown()) return true;  // its picture is still coming
        // The package's button is found by its offer id. A sold-out one is still pressed, and
        // unless an answer comes it ends as not bought through the idle count.
        if (engine::Node* b = package->GetNode().FindDeep("btnPackage_" + id)) {
            target = b->Find("btnBuy");
            if (auto* button = b->GetComponent<ShopPackageButton>(); button && button->SoldOut())
                std::printf("autoplay: offer %s shows sold out\n", id.c_str());
        }
    } else if (auto* combo = dynamic_cast<ComboShopPopup*>(&popup); combo && combo->promotionData) {
        const auto& offers = combo->promotionData->offers;
        // The popup has three places, and the first has no lock, so offer i uses animLockers[i -
        // 1]: the third offer, i = 2, looks at animLockers[1].
        for (std::size_t i = 0; i < offers.size() && i < 3; ++i) {
            if (offers[i].offerId != id) continue;
            // A locked step is pressed where its button shows: on the lock.
            engine::Node* lock = i > 0 ? combo->animLockers[i - 1] : nullptr;
            target = lock && lock->ActiveInHierarchy() ? lock : combo->buyButtons[i];
            if (target && !target->ActiveInHierarchy()) {
                std::printf("autoplay: offer %s shows sold out\n", id.c_str());
                target = combo->soldOuts[i];
            }
        }
    }
    if (!target) return false;
    engine::LogInfo("Autoplay: offer ", id, " pressed on ", target->Name());
    // Set before the tap, because onAnswered ignores answers while it is false. The tap's own
    // result is not needed: a press that did not land runs into the idle count.
    _offerPressed = true;
    _offerWaits = 0;
    _offerOutcome.clear();
    taps::Tap(app, *target);
    return true;
}

bool RoadBot::OpenOfferPopup(engine::App& app) {
    LobbyScene* lobby = LobbyScene::Live();
    const std::string id = buyOffers.front();
    // An id found in neither promotion leaves button null and the offer is dropped as not offered,
    // so the next one gets its turn. The same happens on the fourth attempt, after three openings.
    const auto promotion = PromotionOf(id);
    engine::Node* button = nullptr;
    if (lobby && promotion)
        button =
            promotion->type == PromotionType::Bundle ? lobby->btnBundleShop : lobby->btnComboShop;
    // A popup that closes as it opens (its picture missing) is not offered either.
    if (!button || !button->ActiveInHierarchy() || ++_offerOpens > 3 || !taps::Tap(app, *button)) {
        OfferDone("not offered");
        return true;
    }
    engine::LogInfo("Autoplay: lobby opens the promotion of ", id);
    _quietLobbySteps = 0;
    return true;
}

// The first call taps the product's buy button and later ones wait for the answer. A refill then
// closes the shop and play goes on, while a purchase asked for by the run's settings stops the
// bot.
bool RoadBot::BuyInShop(engine::App& app, ShopPopup& shop) {
    if (_coinBuyTapped) {
        // The coin purchase's answer has come back: the shop shows the new counts.
        if (app.Http() && app.Http()->Pending() > 0) return true;
        if (_refill) {
            if (GameData::Instance().user.ticket > _ticketsBefore) ++_purchasesCredited;
            std::printf("autoplay: bought %s with coins, %d tickets now\n", buyProduct.c_str(),
                        GameData::Instance().user.ticket);
            std::fflush(stdout);
            // Must follow the report above, since it empties buyProduct.
            EndRefill();
            shop.Close();
            return true;
        }
        std::printf("autoplay: purchase of %s answered\n", buyProduct.c_str());
        std::printf("autoplay: shop banner %s\n",
                    shop.isEventBannerLoaded && shop.cgEventBanner && shop.cgEventBanner->alpha > 0
                        ? "shown"
                        : "hidden");
        std::fflush(stdout);
        const UserModel& user = GameData::Instance().user;
        std::printf("autoplay: lobby as user %s, %d coins, %d tickets, %d keys\n",
                    user.userId.c_str(), user.coin, user.ticket, user.key);
        std::fflush(stdout);
        Stop(app, "stopped after the purchase");
        return false;
    }
    // The element is looked up by product id and has to be active, so ShowShopPopup must have
    // opened the tab that lists it.
    engine::Node* element = taps::FindActive(shop.GetNode(), "element_" + buyProduct);
    engine::Node* button = element ? taps::FindActive(*element, "btnBuy") : nullptr;
    if (!button || !taps::Tap(app, *button)) return false;
    engine::LogInfo("Autoplay: shop element ", buyProduct, " btnBuy");
    _coinBuyTapped = true;
    return true;
}

// Clearing buyProduct matters most: while it is set, Lobby keeps going to Buy and never reaches
// the rooms. Also called after a failed purchase, so the next quiet lobby step can try again.
void RoadBot::EndRefill() {
    _refill = false;
    _coinBuy = false;
    _coinBuyTapped = false;
    _buyStarted = false;
    buyProduct.clear();
}

// Starts a purchase and returns at once, and false means the shop has no pack to offer. Coin
// purchases are finished by BuyInShop, store purchases by the callback below.
bool RoadBot::Refill() {
    const GameData& data = GameData::Instance();
    // Coins first, where the shop sells tickets for them; else a pack from the store.
    const ShopProductModel* coinPack = nullptr;
    const ShopProductModel* cashPack = nullptr;
    for (const ShopProductModel& p : data.shopProducts) {
        if (p.type != ShopProductType::Ticket) continue;
        // Takes the first coin pack in list order that the player can pay, not the cheapest. With
        // 500 coins and packs at 800, 300 and 200, the one at 300 is chosen.
        if (p.paymentMethod == PaymentMethod::Coin &&
            p.price <= static_cast<float>(data.user.coin) && !coinPack)
            coinPack = &p;
        if (p.paymentMethod == PaymentMethod::Cash && !cashPack) cashPack = &p;
    }
    const ShopProductModel* pack = coinPack ? coinPack : cashPack;
    if (!pack) return false;
    // Counts attempts, not successes, so a store that keeps failing cannot have the bot ask
    // forever.
    ++_refills;
    _refill = true;
    _ticketsBefore = data.user.ticket;
    buyProduct = pack->productId;
    engine::LogInfo("Autoplay: out of tickets, buys ", buyProduct);
    if (coinPack) {
        _buyStarted = true;
        _coinBuy = true;
        if (LobbyScene* lobby = LobbyScene::Live()) lobby->ShowShopPopup(2);
        return true;
    }
    _buyStarted = true;
    // The callback may run many frames later and uses this bot, which must still exist then. The
    // sheet opened meanwhile is answered by HandlePopup.
    StoreManager::Instance().PerformIAP(
        buyProduct, [this](bool success, const platform::StoreProduct* product) {
            if (!success || !product) {
                ShopElement::OnPurchasePerformed(false, nullptr);
                EndRefill();
                return;
            }
            // The credit itself is counted by ShopElement::onCredited.
            ShopElement::Report(*product, [this](bool) { EndRefill(); });
        });
    return true;
}

// Starts the purchase once, and _buyStarted turns later lobby steps into waiting. Either path ends
// in Stop: the coin one in BuyInShop, the store one in finish.
bool RoadBot::Buy(engine::App& app) {
    if (_buyStarted) return true;  // the purchase's outcome stops the bot
    _buyStarted = true;
    const std::string id = buyProduct;
    const auto& products = GameData::Instance().shopProducts;
    auto coinPaid = std::find_if(products.begin(), products.end(), [&](const ShopProductModel& p) {
        return p.productId == id && p.paymentMethod == PaymentMethod::Coin;
    });
    if (coinPaid != products.end()) {
        // Coin products are bought where a player buys them: the shop's element.
        PrintLobbyBalance();
        _coinBuy = true;
        // The shop tab must match the product's type, or BuyInShop would not find the element
        // active. Types not named here open tab 1.
        const int tab = coinPaid->type == ShopProductType::Ticket  ? 2
                        : coinPaid->type == ShopProductType::Power ? 3
                        : coinPaid->type == ShopProductType::Key   ? 4
                                                                   : 1;
        if (LobbyScene* lobby = LobbyScene::Live()) lobby->ShowShopPopup(tab);
        return true;
    }
    engine::App* running = &app;
    // Copied into both callbacks together with its own id, because Buy has long returned when they
    // run. The bot and the app must outlive the answer.
    auto finish = [this, running, id](const std::string& outcome) {
        std::printf("autoplay: purchase of %s %s\n", id.c_str(), outcome.c_str());
        std::fflush(stdout);
        Stop(*running, "stopped after the purchase");
    };
    engine::LogInfo("Autoplay: buys ", id);
    PrintLobbyBalance();
    StoreManager::Instance().PerformIAP(
        id, [finish](bool success, const platform::StoreProduct* product) {
            if (!success || !product) {
                ShopElement::OnPurchasePerformed(false, nullptr);
                finish("failed");
                return;
            }
            // A successful payment is not yet a credit. The run stops only when the report's
            // answer is in, so the last line tells whether the goods arrived.
            ShopElement::Report(*product, [finish](bool credited) {
                finish(credited ? "credited" : "not credited");
            });
        });
    return true;
}

bool RoadBot::CardSelect(engine::App& app) {
    _quietLobbySteps = 0;
    CardSelectScene* select = InScene<CardSelectScene>(app);
    // Once the start is requested nothing more is tapped, so a choice is not made twice while the
    // round loads.
    if (!select || select->IsStartRequested()) return false;
    const GameData& data = GameData::Instance();
    if (!data.currentTheme) return false;
    // The auto-daub panel, once three or more cards are chosen.
    if (select->btnAutoDaubPlay && select->btnAutoDaubPlay->ActiveInHierarchy()) {
        const int price = std::max(1, data.currentTheme->autoPrice);
        // Auto-daub is considered only with four times its price in hand: at a price of 50, from
        // 200 coins up, and then on an even chance. With fewer coins no random number is drawn, so
        // the coin count also affects the later choices of a given seed.
        const bool daubs =
            data.user.coin >= 4 * price && std::uniform_int_distribution<int>(0, 1)(_rng) == 1;
        engine::Node* button = daubs ? select->btnAutoDaubPlay : select->btnAutoDaubSkip;
        if (!button || !taps::Tap(app, *button)) return false;
        engine::LogInfo("Autoplay: ", daubs ? "auto-daub" : "no auto-daub");
        return true;
    }
    const ThemeModel& room = *data.currentTheme;
    const int price = std::max(1, room.cardPrice);
    // The smallest of three limits: with at most 4 cards, 7 tickets at 2 each and 4 buttons, 7 / 2
    // gives 3 cards.
    const int affordable = std::min(
        {room.cardCountMax, data.user.ticket / price, static_cast<int>(select->rtCards.size())});
    if (affordable <= 0) {
        Stop(app, "out of tickets");
        return false;
    }
    const int wanted = std::uniform_int_distribution<int>(1, affordable)(_rng);
    // Button n - 1 stands for n cards. When the wanted one cannot be tapped, smaller counts are
    // tried, which stay affordable.
    for (int n = wanted; n >= 1; --n) {
        engine::Node* button = select->rtCards[n - 1];
        if (button && taps::Tap(app, *button)) {
            engine::LogInfo("Autoplay: ", n, " cards");
            return true;
        }
    }
    return false;
}

// Called again after each round and popup, it decides from the play button and the tickets: report
// the last round, settle an extra round, buy one, play, look at the ranking, or leave.
bool RoadBot::Tournament(engine::App& app) {
    _quietLobbySteps = 0;
    TournamentScene* lobby = InScene<TournamentScene>(app);
    const GameData& data = GameData::Instance();
    if (!lobby || lobby->isGoingLobby || !data.tournamentData) return false;
    const TournamentModel& t = *data.tournamentData;
    // More records than at the last look mean a round has been added, so each result is printed
    // once.
    if (t.record.size() > _tournamentRecords && data.tournamentSummary) {
        const TournamentSummaryModel& s = *data.tournamentSummary;
        std::printf(
            "autoplay: tournament %d round %zu: score %d (coins %d, daubs %d, bingos %d), "
            "best score %d, rank %d\n",
            t.tournamentId, t.record.size(), s.totalScore, s.coinScore, s.daubScore, s.bingoScore,
            t.bestScore, t.rank);
        std::fflush(stdout);
    }
    _tournamentRecords = t.record.size();
    const int price =
        data.tournamentThemes.empty() ? 1 : std::max(1, data.tournamentThemes.front().cardPrice);
    const bool canPlay = lobby->btnPlay && lobby->btnPlay->ActiveInHierarchy();
    if (_roundBuying) {
        // The sheet, the server's report and the new data come one after the other.
        const StoreManager* store = StoreManager::Existing();
        if ((store && store->IsBuying()) || (app.Http() && app.Http()->Pending() > 0)) return true;
        // With the purchase settled, an active play button is what tells that the extra round was
        // credited.
        _roundBuying = false;
        std::printf("autoplay: tournament %d extra round %s\n", t.tournamentId,
                    canPlay ? "credited" : "not credited");
        std::fflush(stdout);
    }
    if (!canPlay && _extraBought < extraRounds && lobby->btnBuyRound &&
        lobby->btnBuyRound->ActiveInHierarchy()) {
        if (!taps::Tap(app, *lobby->btnBuyRound)) return false;
        // Counted at the tap, so a purchase that fails or is cancelled uses up one of extraRounds
        // and the buying comes to an end.
        ++_extraBought;
        _roundBuying = true;
        std::printf("autoplay: tournament %d buys an extra round after %zu\n", t.tournamentId,
                    t.record.size());
        std::fflush(stdout);
        return true;
    }
    if (canPlay && data.user.ticket >= price) {
        if (!taps::Tap(app, *lobby->btnPlay)) return false;
        engine::LogInfo("Autoplay: a tournament round");
        return true;
    }
    // A player looks at where they stand before leaving; the popup's own
    // close button brings the bot back here.
    if (!_rankingSeen && lobby->btnLeaderBoard && lobby->btnLeaderBoard->ActiveInHierarchy()) {
        if (!taps::Tap(app, *lobby->btnLeaderBoard)) return false;
        _rankingSeen = true;
        std::printf("autoplay: tournament %d ranking opened\n", t.tournamentId);
        std::fflush(stdout);
        return true;
    }
    // Every round played, the tournament over, or no tickets: back to the rooms.
    std::printf("autoplay: tournament %d left with %zu rounds, best score %d, rank %d\n",
                t.tournamentId, t.record.size(), t.bestScore, t.rank);
    std::fflush(stdout);
    // Set before leaving, or Lobby would open the tournament again on its next quiet step.
    _tournamentDone = true;
    PressKey(app, engine::Key::Escape);
    return true;
}

bool RoadBot::TournamentCard(engine::App& app) {
    TournamentCardScene* cards = InScene<TournamentCardScene>(app);
    const GameData& data = GameData::Instance();
    if (!cards || cards->IsStartRequested() || !data.currentTheme) return false;
    const ThemeModel& room = *data.currentTheme;
    const int affordable =
        std::min({room.cardCountMax, data.user.ticket / std::max(1, room.cardPrice),
                  static_cast<int>(cards->rtCards.size())});
    // Unlike in CardSelect, too few tickets do not stop the run here: the back key leaves, and the
    // scene behind decides what comes next.
    if (affordable <= 0) {
        PressKey(app, engine::Key::Escape);
        return true;
    }
    const int wanted = std::uniform_int_distribution<int>(1, affordable)(_rng);
    // There is no fallback to fewer cards. If this button cannot be tapped, false brings the bot
    // back on the next update, where a new count is drawn.
    engine::Node* button = cards->rtCards[wanted - 1];
    if (!button || !taps::Tap(app, *button)) return false;
    engine::LogInfo("Autoplay: ", wanted, " tournament cards");
    return true;
}

}  // namespace quill
