#pragma once
// Desktop social sign-in: a development identity provider. It signs in one
// local identity (id and name from the command line, else from
// "dev_identity.json" in the platform folder, else a generated one kept
// there) and mints tokens the server's development verifier accepts, with the
// HMAC key of the development secrets file. The token survives restarts in
// "social_token.json"; sign-out deletes it. Profile pictures are drawn
// locally, one PNG per id in "pictures/".
#include <memory>
#include <optional>
#include <string>

#include "platform/common/JsonLines.h"
#include "platform/common/ServiceContext.h"
#include "platform/social/SocialLogin.h"

namespace quill::platform {

struct DevIdentity {
    std::string facebookId;  // no dots; empty: use the kept identity
    std::string name;        // empty: the kept name, or "Player <last 4 digits>"
};

class DevIdentityProvider : public SocialLogin {
  public:
    static constexpr const char* TOKEN_FILE = "social_token.json";
    static constexpr const char* IDENTITY_FILE = "dev_identity.json";
    static constexpr const char* PICTURE_FOLDER = "pictures";
    static constexpr const char* REPORT_FILE = "social.jsonl";
    // Like a long-lived Facebook token, so the login scene's 7-day check
    // only asks again after weeks without play.
    static constexpr int TOKEN_DAYS = 60;

    // The desktop consent dialog: called with the identity's name, answered
    // true to sign in, false to cancel. Without one every sign-in is approved.
    using Approve = std::function<void(const std::string& name, std::function<void(bool)> answer)>;

    // A wanted id that holds a dot or spaces is ignored (logged). A kept token
    // of another id than a wanted one is dropped: the command line wins.
    DevIdentityProvider(ServiceContext context, std::string secretsPath, DevIdentity wanted);

    void SetApprove(Approve approve) { _approve = std::move(approve); }
    const DevIdentity& Identity() const { return _identity; }

    void Init(std::function<void()> onReady) override;
    bool IsInitialized() const override { return _initialized; }
    void ActivateApp() override;
    void FetchDeferredAppLink(std::function<void(const std::string& url)> done) override;
    bool IsLoggedIn() const override;
    std::optional<AccessToken> CurrentAccessToken() const override { return _token; }
    std::string UserName() const override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const LoginResult&)> done) override;
    void LogOut() override;
    void FetchProfilePictureUrl(const std::string& socialId,
                                std::function<void(const std::string& url)> done) override;

  private:
    void ResolveIdentity(DevIdentity wanted);
    void LoadToken(bool dropOtherIds);
    LoginResult Mint();
    std::string PicturePath(const std::string& socialId);

    ServiceContext _ctx;
    std::string _secretsPath;
    DevIdentity _identity;
    std::optional<AccessToken> _token;
    JsonLines _report;
    Approve _approve;
    bool _initialized = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace quill::platform
