/*
 * Runs a comma-separated script against the login and lobby screens, one small step at a time.
 * Update calls Step every half second of game time; Step signs in first, then handles the action
 * at _next, with _phase telling how far that action has come and _since when its wait began. A
 * completed action advances _next and sets _phase back to 0, which the next action relies on.
 * Finish ends the run, both when the script is through and when a wait fails.
 */
#include "game/app/SocialBot.h"

#include <chrono>
#include <cstdio>
#include <sstream>

#include "common/records/Define.h"
#include "common/records/PrefKeys.h"
#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/lobby/LobbyScene.h"
#include "game/net/GameData.h"
#include "game/shell/login/BeSocial.h"
#include "game/shell/login/LoginScene.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/social/BeSocialPopup.h"
#include "game/social/InvitePopup.h"
#include "game/social/SocialCell.h"
#include "game/social/SocialPopup.h"
#include "game/social/SocialTemplates.h"
#include "game/ui/PopupParts.h"
#include "game/ui/Taps.h"

namespace quill {

namespace {

// The step interval is counted from the dt given to Update, whereas the answer limit is measured
// in real seconds with Now.
constexpr double STEP_SECONDS = 0.5;
constexpr double ANSWER_SECONDS = 15;

const char* StateName(SocialState s) {
    switch (s) {
        case SocialState::InviteCollect:
            return "InviteCollect";
        case SocialState::SpecialCollect:
            return "SpecialCollect";
        case SocialState::FriendCollect:
            return "FriendCollect";
        case SocialState::FriendSend:
            return "FriendSend";
        case SocialState::Complete:
            return "Complete";
    }
    return "?";
}

void Say(const std::string& line) {
    std::printf("social: %s\n", line.c_str());
    // Flushed line by line, so a program reading the output through a pipe sees each line as it
    // happens.
    std::fflush(stdout);
}

// A steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so only differences between two readings mean something.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool CanTap(const SocialCell& c) {
    auto* b = c.button ? c.button->GetComponent<engine::Button>() : nullptr;
    return b && b->IsInteractable();
}

}  // namespace

// Splits at commas and then at the first colon, so an id may itself contain colons.
// "guest,send:42" gives guest with an empty id and send with id 42; "send:" or an empty item
// between commas rejects the whole script. The list is built aside and moved in at the end, so a
// rejected script leaves the previous one in place.
bool SocialBot::SetScript(const std::string& script) {
    std::vector<Action> actions;
    std::stringstream in(script);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item == "guest" || item == "connect" || item == "wait-invite" || item == "share") {
            actions.push_back({item, ""});
            continue;
        }
        const auto colon = item.find(':');
        if (colon == std::string::npos) return false;
        Action a{item.substr(0, colon), item.substr(colon + 1)};
        if ((a.verb != "send" && a.verb != "collect" && a.verb != "invite") || a.id.empty())
            return false;
        actions.push_back(std::move(a));
    }
    if (actions.empty()) return false;
    _actions = std::move(actions);
    return true;
}

void SocialBot::Update(double dt) {
    engine::App* app = engine::App::Current();
    if (_stopped || !app) return;
    // Here _nextAt is the time left, not a point in time; it starts at 0, so the first update with
    // an app steps at once.
    _nextAt -= dt;
    if (_nextAt > 0) return;
    _nextAt = STEP_SECONDS;
    Step(*app);
}

SocialCell* SocialBot::FindCell(const std::string& id, bool invite) const {
    if (!_popup || !_popup->layoutParent) return nullptr;
    for (SocialCell* c : _popup->layoutParent->GetComponentsInChildren<SocialCell>()) {
        if (!c->friendModel || c->friendModel->facebookId != id) continue;
        // The same friend may have an invite bonus cell beside a gift cell. With invite set only
        // the bonus cell matches, otherwise only a cell in another state.
        if ((c->socialState == SocialState::InviteCollect) == invite) return c;
    }
    return nullptr;
}

bool SocialBot::Step(engine::App& app) {
    // While a scene change is pending nothing is touched, as the current screen is about to go.
    if (!app.Scenes().PendingName().empty()) return false;
    const std::string& scene = app.Scenes().CurrentName();
    if (scene == Define::SCENE_LOGIN) {
        auto* login = app.GetWorld().SceneLayer().GetComponentInChildren<LoginScene>();
        // The login button is tapped once; after that the steps do nothing on this screen until
        // the lobby is live.
        if (_loginTapped || !login) return false;
        const bool asGuest = !_actions.empty() && _actions[0].verb == "guest";
        engine::Node* button = asGuest ? login->btnGuest : login->btnFB;
        if (!button || !taps::Tap(app, *button)) return false;
        _loginTapped = true;
        // Only a leading guest action is used up here; a social login takes no script entry, so
        // the first action stays for the lobby.
        if (asGuest) ++_next;
        Say(asGuest ? "login as a guest" : "login with the social service");
        return true;
    }
    LobbyScene* lobby = LobbyScene::Live();
    if (!lobby || !lobby->uiPopup) return false;
    if (_next >= _actions.size()) {
        Finish(app, "done");
        return true;
    }
    const Action& action = _actions[_next];
    if (action.verb == "connect") return Connect(app, *lobby);
    if (action.verb == "share") return Share(app, *lobby);
    if (action.verb == "wait-invite") {
        // The first visit only starts the clock; the stored flag is then polled on this and later
        // steps until it is 1 or the time is up.
        if (_phase == 0) {
            _phase = 1;
            _since = Now();
        }
        engine::PreferenceStore* prefs = GameData::PreferenceStore();
        if (prefs && prefs->GetInt(PrefKeys::INVITE_ACCEPTED) == 1) {
            Say("invite accepted");
            ++_next;
            _phase = 0;
            return true;
        }
        if (Now() - _since > ANSWER_SECONDS) Finish(app, "no invite accepted");
        return false;
    }
    if (_phase == 0) {
        _popup = nullptr;
        if (!OpenSocialPopup(*lobby->uiPopup, nullptr)) {
            Finish(app, "no social popup");
            return false;
        }
        // The last popup found is taken, and back() needs at least one, so this relies on a
        // successful OpenSocialPopup having put it under uiPopup.
        _popup = lobby->uiPopup->GetComponentsInChildren<SocialPopup>().back();
        _phase = 1;
        _since = Now();
        return true;
    }
    // Headless game time runs far ahead of the network: wait in real time.
    if (Now() - _since > ANSWER_SECONDS) {
        Finish(app, "no answer for " + action.verb + ":" + action.id);
        return false;
    }
    const bool invite = action.verb == "invite";
    SocialCell* cell = FindCell(action.id, invite);
    if (_phase == 1) {
        // Until the popup has drawn its cells a missing cell says nothing, so the search result
        // counts only from here on.
        if (!_popup->drawn) return false;
        if (!cell) {
            const UserModel& me = GameData::Instance().user;
            Say("as " + me.userId + ": " + std::to_string(me.coin) + " coins, " +
                std::to_string(me.ticket) + " tickets");
            Say(action.verb + " " + action.id + ": not offered");
            // An action that is not offered is reported and passed over; the script goes on with
            // the next one instead of stopping.
            ++_next;
            _phase = 0;
            _popup->Close();
            return true;
        }
        // Friends' pictures load on their own; give them their turn.
        if (cell->picture && cell->picture->IsLoading()) return false;
        const UserModel& me = GameData::Instance().user;
        Say("as " + me.userId + ": " + std::to_string(me.coin) + " coins, " +
            std::to_string(me.ticket) + " tickets");
        for (SocialCell* c : _popup->layoutParent->GetComponentsInChildren<SocialCell>()) {
            // A picture counts as shown only if the last load did not fail and the image really
            // holds one.
            const bool picture =
                c->picture && !c->picture->LastLoadFailed() &&
                c->picture->GetNode().GetComponent<engine::Image>()->GetPicture() != nullptr;
            Say(std::string("cell ") + StateName(c->socialState) +
                " name=" + parts::GetText(c->txtName) + " body=" + parts::GetText(c->txtBody) +
                " picture=" + (picture ? "yes" : "no"));
        }
        // A send also needs an enabled button, since a cell can stay in FriendSend with its button
        // off. An invite needs no further check because FindCell has already matched its state.
        const bool can = action.verb == "send"
                             ? cell->socialState == SocialState::FriendSend && CanTap(*cell)
                             : invite || cell->socialState == SocialState::FriendCollect;
        if (!can) {
            Say(action.verb + " " + action.id + ": not offered");
            ++_next;
            _phase = 0;
            _popup->Close();
            return true;
        }
        cell->OnClick();
        _phase = 2;
        // The clock restarts, so the server's answer gets its own 15 seconds, apart from the time
        // spent on drawing and pictures.
        _since = Now();
        return true;
    }
    // Phase 2: the answer has come when the cell changed.
    const bool done = action.verb == "send" ? (cell && !CanTap(*cell))
                      : invite              ? cell == nullptr
                               : (cell && cell->socialState == SocialState::FriendSend);
    // Each action has its own sign of success: a send leaves the cell with its button disabled, an
    // invite bonus makes its cell disappear, and a collected gift turns the cell to FriendSend.
    // The cell is looked up afresh on every step, so no cell pointer has to outlive a redraw.
    if (!done) return false;
    const UserModel& user = GameData::Instance().user;
    Say(action.verb + " " + action.id + ": ok, " + std::to_string(user.coin) + " coins, " +
        std::to_string(user.ticket) + " tickets");
    ++_next;
    _phase = 0;
    _popup->Close();
    return true;
}

bool SocialBot::Connect(engine::App& app, LobbyScene& lobby) {
    const UserModel& me = GameData::Instance().user;
    if (_phase == 0) {
        Say("as " + me.userId + ": " + std::to_string(me.coin) + " coins, " +
            std::to_string(me.ticket) + " tickets");
        TarnPopup* popup = OpenBeSocialPopup(*lobby.uiPopup);
        auto* beSocial = dynamic_cast<BeSocialPopup*>(popup);
        // The cast gives null both for no popup and for a popup of another type, so one test
        // covers the two.
        if (!beSocial) {
            Finish(app, "no be-social popup");
            return false;
        }
        beSocial->OnClickConnect();
        _phase = 1;
        _since = Now();
        return true;
    }
    // Back in a lobby, signed in socially.
    if (!GameData::Instance().IsFB() || me.userId.empty()) {
        if (Now() - _since > ANSWER_SECONDS) Finish(app, "no social lobby");
        return false;
    }
    Say("connected as " + me.userId + ": " + std::to_string(me.coin) + " coins, " +
        std::to_string(me.ticket) + " tickets");
    ++_next;
    _phase = 0;
    return true;
}

void SocialBot::Finish(engine::App& app, const std::string& why) {
    // Set before quitting, so any update that still arrives does nothing.
    _stopped = true;
    Say("stopped: " + why);
    app.Quit();
}

bool SocialBot::Share(engine::App& app, LobbyScene& lobby) {
    engine::PreferenceStore* prefs = GameData::PreferenceStore();
    auto cached = [prefs] { return prefs ? prefs->GetString(PrefKeys::INVITE_URL) : ""; };
    // Looked up again on each step instead of being kept, so a popup that has gone is seen as
    // null.
    auto* popup = lobby.uiPopup->GetComponentInChildren<InvitePopup>();
    if (_phase == 0) {
        if (!popup) lobby.ShowSocialInvitePopup();
        _phase = 1;
        _since = Now();
        return true;
    }
    // One limit covers both shares, counted from the opening step, because _since is not restarted
    // between the phases.
    if (Now() - _since > ANSWER_SECONDS) {
        Finish(app, "no invite link");
        return false;
    }
    if (!popup) return false;
    if (_phase == 1) {
        // The first share asks for the link; phase 2 then waits for it to appear in the
        // preferences. A link stored earlier lets the second share go on the next step.
        popup->OnClickInvite();
        _phase = 2;
        return true;
    }
    if (_phase == 2) {
        // The second share starts once the first has its link.
        if (cached().empty()) return false;
        popup->OnClickInvite();
        Say("shared " + cached());
        popup->OnClickClose();
        ++_next;
        _phase = 0;
        return true;
    }
    return false;
}

}  // namespace quill
