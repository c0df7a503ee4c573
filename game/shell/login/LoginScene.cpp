/*
 * Runs the login scene from update check to lobby. Start sends the check, its answer leads to
 * coLogin, and that either signs the player in automatically or shows the buttons. Both providers
 * meet in ServerLogin, whose answer ends in LeaveForLobby, a connection popup that retries, or the
 * buttons again. While an update popup is open, isUpdate holds the flow back, and closing the
 * popup resumes it. Request answers reach the scene through a node handle, since it may be gone by
 * then.
 */
#include "game/shell/login/LoginScene.h"

#include <chrono>

#include "common/records/Define.h"
#include "common/records/PrefKeys.h"
#include "common/wire/Requests.h"
#include "engine/app/App.h"
#include "engine/device/DeviceInfo.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/audio/VoiceManager.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/login/SocialAccount.h"
#include "game/shell/settings/InternetPopup.h"
#include "game/shell/settings/QuitPopup.h"
#include "game/shell/settings/UpdatePopup.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/BackKey.h"
#include "game/ui/PopupParts.h"
#include "platform/social/SocialLogin.h"

namespace quill {
namespace {

// Runs fn on the scene's component if the scene is still there when a
// request's answer comes back.
template <class FN>
auto WhileAlive(engine::NodeHandle node, FN fn) {
    // Captures the handle and looks the component up again on arrival; a scene pointer kept here
    // could dangle.
    return [node, fn](const std::optional<std::string>& text) {
        engine::Node* n = node.Get();
        if (!n || n->IsDestroyed()) return;
        if (auto* scene = n->GetComponent<LoginScene>()) fn(*scene, text);
    };
}

std::optional<platform::AccessToken> CurrentToken() {
    platform::SocialLogin* social = SocialAccount::Get();
    return social ? social->CurrentAccessToken() : std::nullopt;
}

bool GuestRemembered() {
    engine::PreferenceStore* prefs = GameData::PreferenceStore();
    return prefs && prefs->GetInt(PrefKeys::GUEST_SIGNED_IN, 0) == 1;
}

// Forgetting deletes the key instead of writing 0; GuestRemembered reads a missing key as 0, so
// both mean the same.
void RememberGuest(bool guest) {
    engine::PreferenceStore* prefs = GameData::PreferenceStore();
    if (!prefs) return;
    if (guest)
        prefs->SetInt(PrefKeys::GUEST_SIGNED_IN, 1);
    else
        prefs->DeleteKey(PrefKeys::GUEST_SIGNED_IN);
}

}  // namespace

void LoginScene::Start() {
    if (auto* back = GetNode().GetComponent<BackKey>())
        back->onBackWithoutPopup = [this] { BackWithoutPopup(); };
    // The sign-in controls stay hidden until the update check has been answered, so no login can
    // start ahead of it.
    parts::Show(btnApple, false);
    ShowButtons(false);
    ShowLoading(false);
    parts::Show(contentRating, false);
    TarnWWW::Instance().Send(
        api::CheckUpdate(AppInfo::DeviceContext()),
        WhileAlive(GetNode().Handle(),
                   [](LoginScene& s, const std::optional<std::string>& t) { s.OnCheckUpdate(t); }));
}

void LoginScene::OnCheckUpdate(const std::optional<std::string>& text) {
    api::UpdateCheck check = api::ApplyCheckUpdate(api::ServerAnswer::Check(text),
                                                   GameData::Instance(), AppInfo::VERSION);
    if (check.updateNeeded) {
        OpenUpdate(check.updateUrl, check.isForceUpdate, [this] { StartRoutine(coLogin()); });
        // isUpdate is set only if the popup really opened, and then its onClose starts coLogin.
        // Otherwise control falls through and login starts here, so it starts once either way.
        if (isUpdate) return;
    }
    StartRoutine(coLogin());
}

// Chooses the way in by priority: a Facebook session or the auto-login flag first, then a
// remembered guest, and the buttons only if neither applies.
engine::Routine LoginScene::coLogin() {
    if (GameData::Instance().isFacebookAutoLogin || SocialAccount::IsLoggedIn()) {
        CallLaterRealtime(AUTO_LOGIN_SECONDS, [this] { FacebookLogin(); });
    } else if (GuestRemembered()) {
        // A returning guest goes in the way a signed-in social player does.
        CallLaterRealtime(AUTO_LOGIN_SECONDS, [this] { ServerLogin(LoginProvider::Guest); });
    } else {
        ShowButtons(true);
    }
    ShowLoading(false);
    co_await engine::NextFrame();
    engine::App* app = engine::App::Current();
    if (app && app->Device().Facts().language == "ko") parts::Show(contentRating, true);
    co_await engine::WaitSeconds(0.2);
    VoiceManager::Instance().PlayVoiceC("Welcome");
}

void LoginScene::OnClickGuest() {
    ServerLogin(LoginProvider::Guest);
}

void LoginScene::OnClickFacebook() {
    FacebookLogin();
}

// Goes straight to the server if the current token lasts more than TOKEN_MIN_DAYS from now. A
// token closer to its end, though still valid, goes through the sign-in dialog again.
void LoginScene::FacebookLogin() {
    std::optional<platform::AccessToken> token = CurrentToken();
    if (SocialAccount::IsLoggedIn() && token &&
        token->expirationTime > now() + std::chrono::days(TOKEN_MIN_DAYS)) {
        ServerLogin(LoginProvider::Facebook);
        return;
    }
    parts::SetText(txtLoading, Localization::Get("Login_Authorizing"));
    ShowLoading(true);
    ShowButtons(false);
    parts::Show(btnApple, false);
    if (imgLoadingColor) {
        engine::KillTweens(imgLoadingColor->GetNode());
        engine::DoFillAmount(*imgLoadingColor, 0.3f, 0.5);
    }
    platform::SocialLogin* social = SocialAccount::Get();
    // The buttons are already hidden at this point, so leaving without ShowChoice would strand the
    // player on the loading text.
    if (!social) {
        engine::LogError("Facebook login failed : no social sign-in in this build");
        ShowChoice();
        return;
    }
    // The dialog can outlast the scene, so its callback gets a handle and resolves it on return.
    engine::NodeHandle self = GetNode().Handle();
    social->LogInWithReadPermissions(
        {platform::PUBLIC_PROFILE}, [self](const platform::LoginResult& result) {
            engine::Node* n = self.Get();
            auto* scene = n && !n->IsDestroyed() ? n->GetComponent<LoginScene>() : nullptr;
            if (!scene) return;
            if (result.token && SocialAccount::IsLoggedIn()) {
                scene->ServerLogin(LoginProvider::Facebook);
                return;
            }
            engine::LogError("Facebook login failed : ",
                             result.cancelled ? "cancelled" : result.error);
            // A cancelled dialog leaves the session as it was. After another failure it is logged
            // out, so that IsLoggedIn does not report a leftover session to the next attempt.
            if (!result.cancelled) {
                if (platform::SocialLogin* s = SocialAccount::Get()) s->LogOut();
            }
            scene->ShowChoice();
        });
}

// The common path for button presses, automatic logins and retries after a lost connection. It
// sets up the whole loading display itself, so it can be called from any of those states.
void LoginScene::ServerLogin(LoginProvider provider) {
    ShowButtons(false);
    parts::Show(btnApple, false);
    parts::SetText(txtLoading, Localization::Get("Login_Loading"));
    ShowLoading(true);
    if (imgLoadingColor) {
        imgLoadingColor->GetNode().SetColor(engine::Color::White());
        engine::KillTweens(imgLoadingColor->GetNode());
        // Starts at 0.3, where FacebookLogin's tween ends, so the bar carries on from there; the
        // old tween is killed first because it would keep writing its own value.
        imgLoadingColor->SetFillAmount(0.3f);
        engine::DoFillAmount(*imgLoadingColor, 1, 0.5);
    }
    GameData& data = GameData::Instance();
    std::optional<platform::AccessToken> token = CurrentToken();
    std::string socialId = provider == LoginProvider::Facebook && token ? token->userId : "";
    // The context is built without a token, and the Facebook one is added only for a Facebook
    // login, so a guest login does not pass on a token that is still around.
    api::RequestContext ctx = api::ForPlayer(AppInfo::DeviceContext(), data, std::nullopt);
    if (provider == LoginProvider::Facebook && token) ctx.facebookToken = token->tokenString;
    std::string socialName;
    if (provider == LoginProvider::Facebook && token) {
        if (platform::SocialLogin* social = SocialAccount::Get()) socialName = social->UserName();
    }
    api::ApiRequest request = api::Login(ctx, provider, socialId, socialName);
    TarnWWW::Instance().Send(
        request, WhileAlive(GetNode().Handle(),
                            [provider](LoginScene& s, const std::optional<std::string>& t) {
                                s.OnServerLogin(provider, t);
                            }));
}

// Sorts the answer into three cases: no text leads to a retry popup, any other failure back to the
// buttons, and success stores the provider and leaves for the lobby.
void LoginScene::OnServerLogin(LoginProvider provider, const std::optional<std::string>& text) {
    GameData& data = GameData::Instance();
    api::LoginOutcome outcome =
        api::ApplyLogin(api::ServerAnswer::Check(text), data, provider, AppInfo::VERSION);
    if (outcome.stage == api::AnswerStage::NoText) {
        auto* popup = uiPopup
                          ? TarnPopup::Create<InternetPopup>(PrefabPool::POPUP_INTERNET, *uiPopup)
                          : nullptr;
        if (!popup) {
            engine::LogError("Login: no connection popup; showing the sign-in buttons again");
            ShowChoice();
            return;
        }
        // Closing the connection popup is itself the retry, with the same provider, so the loop
        // lasts until some answer arrives.
        popup->onClose = [this, provider] { ServerLogin(provider); };
        return;
    }
    if (!outcome.IsOk()) {
        ShowChoice();
        return;
    }
    // Does not return here: the setup below runs even with the prompt open. The LeaveForLobby call
    // at the end then stops at isUpdate, and the popup's onClose makes the call that counts.
    if (outcome.update.updateNeeded) {
        OpenUpdate(outcome.update.updateUrl, outcome.update.isForceUpdate,
                   [this] { LeaveForLobby(); });
    }
    for (const std::string& url : outcome.picturesToPreload)
        TarnWWW::Instance().PreloadTexture(url, nullptr);
    if (storeSetUp) storeSetUp(outcome.iapConsumable);
    data.loginProvider = provider;
    // Recorded only after a successful answer, so a failed guest login is not repeated
    // automatically at the next start.
    RememberGuest(provider == LoginProvider::Guest);
    // A Facebook session left over from earlier would win over the remembered guest in coLogin, so
    // it is ended here.
    if (provider != LoginProvider::Facebook) SocialAccount::LogOut();
    LeaveForLobby();
}

// Can be called twice for one login, once directly and once from the update popup; the isUpdate
// check lets only the call after closing through.
void LoginScene::LeaveForLobby() {
    if (isUpdate) return;
    SetFill(1);
    ShowLoading(false);
    ShowButtons(false);
    if (anim) {
        // "Outro": the title and buttons fade away while the black fade starts.
        auto* group = anim->GetComponent<engine::CanvasGroup>();
        if (!group) group = anim->AddComponent<engine::CanvasGroup>();
        engine::DoFade(*group, 0, LEAVE_DELAY);
    }
    // The delay equals the length of the outro fade, so the black fade begins about when the group
    // reaches alpha 0.
    SceneFlow::FadeScene(Define::SCENE_LOBBY, static_cast<float>(LEAVE_DELAY));
}

// Calls then only when the popup closes. If no popup could be made, then is dropped and isUpdate
// is left unset, which tells the caller to continue by itself.
void LoginScene::OpenUpdate(const std::string& url, bool isForce, std::function<void()> then) {
    auto* popup =
        uiPopup ? TarnPopup::Create<UpdatePopup>(PrefabPool::POPUP_UPDATE, *uiPopup) : nullptr;
    if (!popup) {
        // Without the prompt nothing holds the scene: carry on as if none were needed.
        engine::LogError("Login: no update popup");
        return;
    }
    popup->SetData(url, isForce);
    isUpdate = true;
    popup->onClose = [this, then = std::move(then)] {
        // Must be cleared before then runs, because LeaveForLobby returns at once while it is set.
        isUpdate = false;
        if (then) then();
    };
}

// The state that failed logins return to: buttons back, loading texts gone, and the bar emptied
// for the next attempt.
void LoginScene::ShowChoice() {
    ShowButtons(true);
    ShowLoading(false);
    SetFill(0);
}

void LoginScene::ShowButtons(bool shown) {
    parts::Show(btnFB, shown);
    parts::Show(btnGuest, shown);
}

void LoginScene::ShowLoading(bool shown) {
    parts::Show(txtLoading, shown);
    parts::Show(loading, shown);
}

void LoginScene::SetFill(float amount) {
    if (!imgLoadingColor) return;
    // A fill tween still running would overwrite the amount set here on its next step.
    engine::KillTweens(imgLoadingColor->GetNode());
    imgLoadingColor->SetFillAmount(amount);
}

void LoginScene::BackWithoutPopup() {
    // Without a popup layer the back key does nothing.
    if (uiPopup) TarnPopup::Create<QuitPopup>(PrefabPool::POPUP_QUIT, *uiPopup);
}

}  // namespace quill
