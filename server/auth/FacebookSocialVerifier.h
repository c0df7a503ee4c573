#pragma once
// Production verifier: asks the social network's token-debug endpoint
// (GET {base}/debug_token?input_token=…&access_token={appId}|{appSecret})
// whether the token is valid, issued to our app and owned by the user.
// Friends come from GET {base}/{id}/friends?access_token={user token}&fields=id,name;
// nothing is kept here: the login stores them, so any process can check a gift.
//
// Each answer about a token is remembered (a good one until the token
// expires, at most okSeconds; a refused one refusedSeconds), so repeated
// logins, forged or not, do not each cost a call. At most maxInFlight
// request threads wait on the network at once; as many more wait up to
// waitMs for a turn, and the rest are refused as busy (RateLimited).

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/auth/SocialVerifier.h"
#include "server/core/Clock.h"

namespace quill::server {

struct SocialCheckLimits {
    int maxInFlight = 8;
    int waitMs = 2000;
    int64_t okSeconds = 600;
    int64_t refusedSeconds = 60;
    size_t maxRemembered = 20000;
};

class FacebookSocialVerifier : public SocialVerifier {
  public:
    // baseUrl: scheme, host and optional port, e.g. "https://graph.facebook.com".
    // clock: null for the system clock.
    FacebookSocialVerifier(std::string baseUrl, std::string appId, std::string appSecret,
                           const Clock* clock = nullptr, SocialCheckLimits limits = {})
        : _baseUrl(std::move(baseUrl)),
          _appId(std::move(appId)),
          _appSecret(std::move(appSecret)),
          _clock(clock ? clock : &_systemClock),
          _limits(limits) {}

    Status Verify(const std::string& facebookId, const std::string& token) override;
    bool EveryoneIsFriend() const override { return false; }
    std::optional<std::vector<SocialFriend>> Friends(const std::string& facebookId,
                                                     const std::string& token) override;

    static constexpr int kMaxPages = 10;
    static constexpr size_t kMaxFriends = 1000;

  private:
    struct Remembered {
        bool ok = false;
        std::string why;
        int64_t until = 0;
    };
    // Holds one of the maxInFlight turns on the network while alive.
    class Turn {
      public:
        explicit Turn(FacebookSocialVerifier& v);
        ~Turn();
        explicit operator bool() const { return _held; }

      private:
        FacebookSocialVerifier& _v;
        bool _held = false;
    };
    // The token-debug call itself; *forget: the answer says nothing about the
    // token (no answer, a server fault), so it is not remembered.
    Status Ask(const std::string& facebookId, const std::string& token, int64_t* expiresAt,
               bool* forget);
    std::optional<Status> Recall(const std::string& key, int64_t now);
    void Remember(const std::string& key, const Status& s, int64_t until, int64_t now);

    std::string _baseUrl, _appId, _appSecret;
    SystemClock _systemClock;
    const Clock* _clock;
    SocialCheckLimits _limits;
    std::mutex _mutex;
    std::condition_variable _turnFreed;
    int _inFlight = 0, _waiting = 0;
    std::unordered_map<std::string, Remembered> _remembered;  // by SHA-256 of id and token
};

}  // namespace quill::server
