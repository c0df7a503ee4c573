/*
 * Settles one local identity and an optional kept token at construction, then answers sign-in
 * calls from them. A wanted id or name beats the kept one, and the settled pair is written back
 * when it differs. Sign-in goes through the approval callback if one is set; Mint then signs a
 * token, keeps it in memory and on disk, and reports the login. Answers to callers are posted
 * through _ctx, with _alive passed along, rather than given inside the call.
 */
#include "platform/social/DevIdentityProvider.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "common/devformats/DevSecrets.h"
#include "common/devformats/DevToken.h"
#include "common/util/Crypto.h"
#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"
#include "engine/render/Renderer.h"
#include "platform/common/JsonRead.h"
#include "platform/common/SafeName.h"
#include "platform/social/ProfilePicture.h"

namespace quill::platform {
namespace {

using nlohmann::ordered_json;

// Missing, unreadable and malformed files, and JSON that is not an object, give nullopt alike; the
// third parse argument turns exceptions off.
std::optional<ordered_json> ReadJsonObject(const std::string& path) {
    std::string bytes, error;
    if (engine::AtomicFile::Read(path, bytes, error) != engine::AtomicFile::ReadResult::Ok)
        return std::nullopt;
    auto doc = ordered_json::parse(bytes, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    return doc;
}

std::string Text(const ordered_json& doc, const char* key) {
    return JsonText(doc, key);
}

// Facebook-like: 15 digits starting "10", never shared by two fresh installs.
std::string GeneratedId() {
    std::string hex = RandomHex(8);
    // The remainder has at most 13 digits and is padded to 13: 42 becomes "10" + "0000000000042",
    // 15 digits in all.
    unsigned long long n = std::strtoull(hex.c_str(), nullptr, 16) % 10000000000000ULL;
    std::string digits = std::to_string(n);
    return "10" + std::string(13 - digits.size(), '0') + digits;
}

}  // namespace

DevIdentityProvider::DevIdentityProvider(ServiceContext context, std::string secretsPath,
                                         DevIdentity wanted)
    : _ctx(std::move(context)),
      _secretsPath(std::move(secretsPath)),
      _report(_ctx.PathOf(REPORT_FILE)) {
    // Worked out before wanted is moved from on the next line. An id that will be ignored does not
    // count, so it cannot cost a kept token.
    bool explicitId = !wanted.facebookId.empty() && DevToken::IsValidId(wanted.facebookId);
    ResolveIdentity(std::move(wanted));
    LoadToken(explicitId);
}

void DevIdentityProvider::ResolveIdentity(DevIdentity wanted) {
    if (!wanted.facebookId.empty() && !DevToken::IsValidId(wanted.facebookId)) {
        engine::LogWarning("Development identity ignored: the id may not hold dots or spaces");
        wanted.facebookId.clear();
    }
    std::string path = _ctx.PathOf(IDENTITY_FILE);
    auto kept = ReadJsonObject(path);
    DevIdentity stored;
    if (kept) stored = {Text(*kept, "facebookId"), Text(*kept, "name")};
    // A name is kept only together with a valid id, so a bad id discards both.
    if (!DevToken::IsValidId(stored.facebookId)) stored = {};

    _identity.facebookId = !wanted.facebookId.empty()   ? wanted.facebookId
                           : !stored.facebookId.empty() ? stored.facebookId
                                                        : GeneratedId();
    // The kept name belongs to the kept id: with "1001" and "Ann" kept, a wanted id "2002" without
    // a name becomes "Player 2002".
    if (!wanted.name.empty()) {
        _identity.name = wanted.name;
    } else if (!stored.name.empty() && stored.facebookId == _identity.facebookId) {
        _identity.name = stored.name;
    } else {
        std::string id = _identity.facebookId;
        // The size test keeps the unsigned subtraction from wrapping: "123456" starts at 2 and
        // gives "3456", while "77" is used whole.
        _identity.name = "Player " + id.substr(id.size() > 4 ? id.size() - 4 : 0);
    }
    if (stored.facebookId == _identity.facebookId && stored.name == _identity.name) return;
    ordered_json doc = {{"facebookId", _identity.facebookId}, {"name", _identity.name}};
    std::string error;
    if (!engine::AtomicFile::Write(path, doc.dump(2) + "\n", error))
        engine::LogError("Development identity not kept: ", error);
}

// The user id and expiry come out of the token text itself, not from the userId field stored
// beside it. Expiry is not tested here; IsLoggedIn does that.
void DevIdentityProvider::LoadToken(bool dropOtherIds) {
    auto doc = ReadJsonObject(_ctx.PathOf(TOKEN_FILE));
    if (!doc) return;
    auto parts = DevToken::Parse(Text(*doc, "token"));
    if (!parts) {
        engine::LogWarning("Development social token unreadable; signed out");
        return;
    }
    // Without an explicit id a token of another identity stays loaded, and UserName then returns
    // an empty text.
    if (dropOtherIds && parts->facebookId != _identity.facebookId) {
        ::unlink(_ctx.PathOf(TOKEN_FILE).c_str());
        return;
    }
    AccessToken token;
    token.userId = parts->facebookId;
    token.tokenString = Text(*doc, "token");
    token.expirationTime = DateTime(std::chrono::seconds(parts->expiry));
    token.permissions = {PUBLIC_PROFILE};
    _token = std::move(token);
}

void DevIdentityProvider::Init(std::function<void()> onReady) {
    _ctx.Post(
        0,
        [this, onReady = std::move(onReady)] {
            _initialized = true;
            if (onReady) onReady();
        },
        _alive);
}

void DevIdentityProvider::ActivateApp() {
    _report.AppendOrLog({{"time", FormatDateTime(_ctx.now())}, {"event", "activate_app"}});
}

void DevIdentityProvider::FetchDeferredAppLink(std::function<void(const std::string&)> done) {
    // A desktop install never comes through a link; links arrive on the
    // command line instead (the deep link service).
    if (done)
        _ctx.Post(
            0, [done = std::move(done)] { done(""); }, _alive);
}

bool DevIdentityProvider::IsLoggedIn() const {
    return _token && _token->expirationTime > _ctx.now();
}

std::string DevIdentityProvider::UserName() const {
    return _token && _token->userId == _identity.facebookId ? _identity.name : std::string();
}

// The failure return comes before _token is touched, so a failed sign-in leaves an earlier token
// in place. A failed file write is only logged: the sign-in still succeeds for this run.
LoginResult DevIdentityProvider::Mint() {
    LoginResult result;
    auto secrets = DevSecretsFile::Load(_secretsPath);
    if (!secrets || secrets.Value().hmacKey.empty()) {
        result.error = secrets ? _secretsPath + " has no hmacKeyHex" : secrets.Error();
        return result;
    }
    // 60 days of 86400 seconds put the expiry 5184000 seconds ahead.
    long long expiry = _ctx.NowUnixSeconds() + TOKEN_DAYS * 86400LL;
    AccessToken token;
    token.userId = _identity.facebookId;
    token.tokenString = DevToken::Mint(secrets.Value().hmacKey, token.userId, expiry);
    token.expirationTime = DateTime(std::chrono::seconds(expiry));
    token.permissions = {PUBLIC_PROFILE};
    ordered_json doc = {{"userId", token.userId}, {"token", token.tokenString}};
    std::string error;
    if (!engine::AtomicFile::Write(_ctx.PathOf(TOKEN_FILE), doc.dump(2) + "\n", error))
        engine::LogError("Development social token not kept for the next run: ", error);
    _token = token;
    result.token = std::move(token);
    _report.AppendOrLog({{"time", FormatDateTime(_ctx.now())},
                         {"event", "login"},
                         {"userId", _identity.facebookId}});
    return result;
}

void DevIdentityProvider::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                   std::function<void(const LoginResult&)> done) {
    // An empty list passes, since all_of is true for no elements; one other permission is enough
    // to refuse the whole request.
    bool onlyProfile = std::all_of(permissions.begin(), permissions.end(),
                                   [](const std::string& p) { return p == PUBLIC_PROFILE; });
    auto finish = [this, done](LoginResult result) {
        _ctx.Post(
            0,
            [done, result = std::move(result)] {
                if (done) done(result);
            },
            _alive);
    };
    if (!onlyProfile) {
        LoginResult refused;
        refused.error = "the development provider grants only public_profile";
        finish(std::move(refused));
        return;
    }
    if (!_approve) {
        // Mint runs inside this call, so the token is already current when done is told later.
        finish(Mint());
        return;
    }
    std::weak_ptr<int> alive = _alive;
    _approve(_identity.name, [this, alive, finish](bool approved) {
        // The dialog may answer after the provider is gone, and both Mint and finish use this, so
        // test before either.
        if (alive.expired()) return;
        if (approved) {
            finish(Mint());
        } else {
            LoginResult cancelled;
            cancelled.cancelled = true;
            finish(std::move(cancelled));
        }
    });
}

void DevIdentityProvider::LogOut() {
    _token.reset();
    std::string path = _ctx.PathOf(TOKEN_FILE);
    // No file simply means there was no kept token, so ENOENT is not reported.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        engine::LogError("Development social token could not be removed: ", path);
}

// Draws a picture once and reuses the file afterwards. An id that makes no safe file name, a
// folder that cannot be made or a failed save gives an empty path, which becomes an empty address.
std::string DevIdentityProvider::PicturePath(const std::string& socialId) {
    auto stem = SafeFileStem(socialId);
    if (!stem) return {};
    std::string folder = _ctx.PathOf(PICTURE_FOLDER);
    std::string error;
    if (!engine::DataFolder::Ensure(folder, error)) return {};
    std::string path = engine::DataFolder::Join(folder, *stem + ".png");
    if (::access(path.c_str(), R_OK) == 0) return path;
    return engine::SavePng(DrawProfilePicture(socialId), path) ? path : std::string();
}

void DevIdentityProvider::FetchProfilePictureUrl(const std::string& socialId,
                                                 std::function<void(const std::string&)> done) {
    std::string path = PicturePath(socialId);
    std::string url = path.empty() ? std::string() : "file://" + path;
    if (done)
        _ctx.Post(
            0, [done = std::move(done), url] { done(url); }, _alive);
}

}  // namespace quill::platform
