/*
 * Turns incoming links into a remembered inviter, reports the acceptance to the server, and
 * supplies the player's own invite link. A link enters through OnDynamicLink: a short code is
 * first resolved by the server and comes back in as a long link, whose inviter is saved to the
 * preferences before AcceptInvite sends it. Update drives both steps again once a second, for
 * links that came before the server or the login was ready.
 */
#include "game/social/DynamicLinkManager.h"

#include <charconv>
#include <cstdio>
#include <set>

#include "common/records/PrefKeys.h"
#include "common/wire/Requests.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/social/SocialRequest.h"
#include "platform/links/DeepLinks.h"

namespace quill {

namespace {

// Trims blanks at both ends: for two blanks, "ab" and a blank, b is 2 and the last index 3, so 3 -
// 2 + 1 = 2 characters stay. An all-blank string has to leave early, since substr at npos throws.
std::string Blankless(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

void DynamicLinkManager::Awake() {
    _instance = this;
    if (links)
        _subscription = links->Subscribe([this](const std::string& url) { OnDynamicLink(url); });
}

void DynamicLinkManager::OnDestroy() {
    if (links && _subscription) links->Unsubscribe(_subscription);
    _subscription = 0;
    // A later instance may have taken the slot in Awake and must keep it.
    if (_instance == this) _instance = nullptr;
}

void DynamicLinkManager::Update(double dt) {
    _sinceCheck += dt;
    if (_sinceCheck < 1) return;
    _sinceCheck = 0;
    if (!_shortCode.empty() && !_resolving) ResolveShortLink(_shortCode);
    const GameData& data = GameData::Instance();
    // Once per signed-in account: a refused acceptance waits for a new link.
    if (!data.IsFB() || data.user.userId.empty() || _triedFor == data.user.userId) return;
    AcceptInvite();
}

std::optional<int> DynamicLinkManager::InviterOf(const std::string& url) {
    const auto q = url.find('?');
    if (q == std::string::npos) return std::nullopt;
    std::string query = url.substr(q + 1);
    if (const auto hash = query.find('#'); hash != std::string::npos) query.resize(hash);
    std::set<std::string> keys;
    std::optional<std::string> iu;
    std::size_t start = 0;
    // With <= an empty last pair is still looked at, so "iu=42&" (size 6, start 6) is refused for
    // its missing '='; an empty query is refused the same way.
    while (start <= query.size()) {
        const auto end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const auto eq = pair.find('=');
        if (eq == std::string::npos || eq == 0 || pair.find('=', eq + 1) != std::string::npos)
            return std::nullopt;
        const std::string key = pair.substr(0, eq);
        if (!keys.insert(key).second) return std::nullopt;
        if (key == "iu") iu = pair.substr(eq + 1);
        start = end + 1;
    }
    if (!iu || iu->empty()) return std::nullopt;
    int value = 0;
    const char* first = iu->data();
    const char* last = first + iu->size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole value has to be read: "42x" stops short of last, a number too big for int sets ec,
    // and "0" or "-5" fails the range.
    if (ec != std::errc() || ptr != last || value <= 0) return std::nullopt;
    return value;
}

std::string DynamicLinkManager::LongLink(const std::string& userId) {
    return targetBase + "?iu=" + userId;
}

std::optional<std::string> DynamicLinkManager::ShortCodeOf(const std::string& url) {
    constexpr std::string_view SCHEME = "quillmoor:";
    constexpr std::string_view OWN_FORM = "quillmoor://s/";
    std::string_view rest = url;
    // Tested first because this form starts with the scheme too; cut down to "//s/..." it would
    // have to match shortBase. It also works with shortBase unset.
    if (rest.rfind(OWN_FORM, 0) == 0) {
        rest.remove_prefix(OWN_FORM.size());
    } else {
        if (rest.rfind(SCHEME, 0) == 0) rest.remove_prefix(SCHEME.size());
        // Only this game's server: a code means nothing on another host.
        if (shortBase.empty() || rest.rfind(shortBase, 0) != 0) return std::nullopt;
        rest.remove_prefix(shortBase.size());
    }
    // One closing slash is forgiven: "ab12/" gives "ab12", while "ab12//" fails the character
    // check.
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.empty() || rest.size() > 32) return std::nullopt;
    for (char c : rest)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return std::nullopt;
    return std::string(rest);
}

void DynamicLinkManager::ResolveShortLink(const std::string& code) {
    // The code stays here until an answer settles it, which is what lets Update ask again.
    _shortCode = code;
    _resolving = true;
    // Each send counts as one try, so the tenth silent answer finds 10 < 10 false and the code is
    // given up. An answer with text settles it at once, resolved or not.
    ++_resolveTries;
    TarnWWW::Instance().Send(
        api::ResolveShortLink(SocialRequestContext(), code),
        [self = engine::ComponentRef<DynamicLinkManager>(this),
         code](const std::optional<std::string>& text) {
            DynamicLinkManager* m = self.Get();
            // A newer link has replaced this code; its own request now owns _resolving, so the
            // late answer changes nothing.
            if (!m || m->_shortCode != code) return;
            m->_resolving = false;
            const auto answer = api::ServerAnswer::Check(text);
            const auto inviter =
                answer.IsOk() ? answer.Read<int64_t>("inviteUserId") : std::nullopt;
            // No answer at all: the server may not be up yet.
            if (!inviter && answer.Stage() == api::AnswerStage::NoText &&
                m->_resolveTries < RESOLVE_TRIES)
                return;
            m->_shortCode.clear();
            m->_resolveTries = 0;
            std::printf("invite: short link %s\n", inviter ? "resolved" : "unknown");
            std::fflush(stdout);
            if (inviter) m->OnDynamicLink(LongLink(std::to_string(*inviter)));
        });
}

void DynamicLinkManager::OnDynamicLink(const std::string& url) {
    if (const auto code = ShortCodeOf(url)) {
        _resolveTries = 0;
        // The same code already in flight needs no second request; its answer serves this link
        // too.
        if (!_resolving || _shortCode != *code) ResolveShortLink(*code);
        return;
    }
    const std::optional<int> inviter = InviterOf(url);
    if (!inviter) return;
    engine::PreferenceStore* prefs = GameData::PreferenceStore();
    if (!prefs) return;
    prefs->SetInt(PrefKeys::INVITE_USER_ID, *inviter);
    prefs->Save();
    // Forgets the earlier try, so the same account may send this new inviter. If nobody is signed
    // in yet, AcceptInvite returns and Update calls it again later.
    _triedFor.clear();
    AcceptInvite();
}

void DynamicLinkManager::AcceptInvite() {
    engine::PreferenceStore* prefs = GameData::PreferenceStore();
    const GameData& data = GameData::Instance();
    if (_accepting || !prefs || data.loginProvider != LoginProvider::Facebook) return;
    if (data.user.userId.empty()) return;
    if (!prefs->HasKey(PrefKeys::INVITE_USER_ID) || prefs->GetInt(PrefKeys::INVITE_ACCEPTED) != 0)
        return;
    _accepting = true;
    // Set before the send: whatever the answer, Update does not repeat the try for this account.
    _triedFor = data.user.userId;
    if (engine::World* world = GetWorld()) Indicator::Instance(*world).Show(true);
    TarnWWW::Instance().Send(
        api::AcceptInvite(SocialRequestContext(), prefs->GetInt(PrefKeys::INVITE_USER_ID)),
        [self = engine::ComponentRef<DynamicLinkManager>(this)](
            const std::optional<std::string>& text) {
            // Hidden before the component is looked up, since the indicator must go even when the
            // manager is gone.
            if (Indicator* busy = Indicator::Instance()) busy->Hide();
            const bool ok = api::ApplyAcceptInvite(api::ServerAnswer::Check(text));
            std::printf("invite: acceptance %s\n", ok ? "accepted" : "refused");
            std::fflush(stdout);
            if (DynamicLinkManager* m = self.Get()) m->_accepting = false;
        });
}

// Takes the first source that applies: the link kept in the preferences, the server's code when
// shortBase is set, or the link service. With a kept link, or with no service to ask, done runs
// before this returns, so a caller must be ready for it at once.
void DynamicLinkManager::GetInviteUrlAsync(
    std::function<void(const std::optional<std::string>&)> done) {
    engine::PreferenceStore* prefs = GameData::PreferenceStore();
    if (prefs) {
        const std::string cached = prefs->GetString(PrefKeys::INVITE_URL);
        if (!Blankless(cached).empty()) {
            done(cached);
            return;
        }
    }
    // The preferences are fetched again because the answer may come much later; a link that can't
    // be kept is still handed on.
    auto keep = [done](const std::string& url) {
        if (engine::PreferenceStore* p = GameData::PreferenceStore();
            p && !Blankless(url).empty()) {
            p->SetString(PrefKeys::INVITE_URL, url);
            p->Save();
        }
        done(url);
    };
    if (!shortBase.empty()) {
        TarnWWW::Instance().Send(
            api::GetShortLink(SocialRequestContext()),
            [keep, done](const std::optional<std::string>& text) {
                const auto answer = api::ServerAnswer::Check(text);
                const auto code = answer.IsOk() ? answer.Read<std::string>("code") : std::nullopt;
                if (!code || Blankless(*code).empty()) {
                    done(std::nullopt);
                    return;
                }
                keep(shortBase + *code);
            });
        return;
    }
    if (!links) {
        done(std::nullopt);
        return;
    }
    links->CreateShortLink(LongLink(GameData::Instance().user.userId),
                           [keep, done](const Result<std::string>& made) {
                               if (!made.IsOk()) {
                                   done(std::nullopt);
                                   return;
                               }
                               keep(made.Value());
                           });
}

}  // namespace quill
