#pragma once
// Production verifier: asks the social network's token-debug endpoint
// (GET {base}/debug_token?input_token=…&access_token={appId}|{appSecret})
// whether the token is valid, issued to our app and owned by the user.
// Friends come from GET {base}/{id}/friends?access_token={user token}&fields=id,name;
// nothing is kept here: the login stores them, so any process can check a gift.

#include <string>

#include "server/auth/SocialVerifier.h"

namespace quill::server {

class FacebookSocialVerifier : public SocialVerifier {
  public:
    // baseUrl: scheme, host and optional port, e.g. "https://graph.facebook.com".
    FacebookSocialVerifier(std::string baseUrl, std::string appId, std::string appSecret)
        : _baseUrl(std::move(baseUrl)),
          _appId(std::move(appId)),
          _appSecret(std::move(appSecret)) {}

    Status Verify(const std::string& facebookId, const std::string& token) override;
    bool EveryoneIsFriend() const override { return false; }
    std::optional<std::vector<SocialFriend>> Friends(const std::string& facebookId,
                                                     const std::string& token) override;

    static constexpr int kMaxPages = 10;
    static constexpr size_t kMaxFriends = 1000;

  private:
    std::string _baseUrl, _appId, _appSecret;
};

}  // namespace quill::server
