#pragma once
// Production verifier: asks the social network's token-debug endpoint
// (GET {base}/debug_token?input_token=…&access_token={appId}|{appSecret})
// whether the token is valid, issued to our app and owned by the user.
// Friends come from GET {base}/{id}/friends?access_token={user token}&fields=id,name;
// nothing is kept here: the login stores them, so any process can check a gift.
//
// Each answer about a token is remembered (a good one until the token
// expires, at most okSeconds; a refused one refusedSeconds), so repeated
// logins, forged or not, do not each cost a call. The calls run on a pool of
// maxInFlight threads of the verifier's own; as many more checks wait up to
// waitMs for one of them, the rest are refused as busy (RateLimited), and a
// request waits up to answerMs for a check that has started.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/auth/SocialCheckPool.h"
#include "server/auth/SocialVerifier.h"
#include "server/core/Clock.h"

namespace quill::server {

struct SocialCheckLimits {
    int maxInFlight = 8;
    int waitMs = 2000;
    int answerMs = 5000;  // the calls' own time-out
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
          _limits(limits),
          _pool(limits.maxInFlight, limits.maxInFlight) {}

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
    // The token-debug call itself; *forget: the answer says nothing about the
    // token (no answer, a server fault), so it is not remembered.
    Status Ask(const std::string& facebookId, const std::string& token, int64_t* expiresAt,
               bool* forget);
    // Runs on the pool: the token check that Verify waits for, and the
    // friends pages (why: the reason when there is no list).
    Status Check(const std::string& key, const std::string& facebookId, const std::string& token);
    std::optional<std::vector<SocialFriend>> FetchFriends(const std::string& facebookId,
                                                          const std::string& token,
                                                          std::string* why);
    std::optional<Status> Recall(const std::string& key, int64_t now);
    void Remember(const std::string& key, const Status& s, int64_t until, int64_t now);

    std::string _baseUrl, _appId, _appSecret;
    SystemClock _systemClock;
    const Clock* _clock;
    SocialCheckLimits _limits;
    std::mutex _mutex;
    std::unordered_map<std::string, Remembered> _remembered;  // by SHA-256 of id and token
    // Last: its threads end before the members their calls use.
    SocialCheckPool _pool;
};

}  // namespace quill::server
