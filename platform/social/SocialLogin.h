#pragma once
// The social sign-in service (Facebook on phones): sign-in with read
// permissions, the current access token, sign-out, profile pictures, app
// activation and deferred app links. Every callback runs later on the main
// thread, never inside the call that started it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/util/DateTime.h"

namespace quill::platform {

inline constexpr const char* PUBLIC_PROFILE = "public_profile";

struct AccessToken {
    std::string userId;       // the social id (Facebook id)
    std::string tokenString;  // sent to the game server, which verifies it
    DateTime expirationTime;  // UTC
    std::vector<std::string> permissions;
};

struct LoginResult {
    bool cancelled = false;            // the player said no; not an error
    std::string error;                 // why sign-in failed; empty on success or cancel
    std::optional<AccessToken> token;  // set when the player is now signed in
};

class SocialLogin {
  public:
    virtual ~SocialLogin() = default;

    // Starts the client; onReady runs once it is usable.
    virtual void Init(std::function<void()> onReady) = 0;
    virtual bool IsInitialized() const = 0;
    // Tells the service the app came to the foreground.
    virtual void ActivateApp() = 0;
    // The link the app was installed through, or an empty text when none.
    virtual void FetchDeferredAppLink(std::function<void(const std::string& url)> done) = 0;

    // A current token exists and has not expired.
    virtual bool IsLoggedIn() const = 0;
    // The kept token, expired or not; nullopt after sign-out.
    virtual std::optional<AccessToken> CurrentAccessToken() const = 0;
    // The signed-in player's display name; empty when signed out.
    virtual std::string UserName() const = 0;

    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const LoginResult&)> done) = 0;
    // Forgets the token at once.
    virtual void LogOut() = 0;

    // The address of a square profile picture of the player with that social
    // id, or an empty text when there is none (the game shows an avatar).
    virtual void FetchProfilePictureUrl(const std::string& socialId,
                                        std::function<void(const std::string& url)> done) = 0;
};

}  // namespace quill::platform
