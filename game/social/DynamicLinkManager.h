#pragma once
// The player's invite link and the invites the game receives. A received link
// with a positive "iu" remembers the inviter; the acceptance is reported once
// per device, as soon as the player is signed in socially (the link usually
// arrives before the login has finished, so the check runs again each second).
#include <functional>
#include <optional>
#include <string>

#include "engine/node/Component.h"

namespace quill {
namespace platform {
class DeepLinks;
}

class DynamicLinkManager : public engine::Component {
  public:
    // Not owned; set before the component starts.
    static inline platform::DeepLinks* links = nullptr;
    // The target address of the invite; "?iu=<user id>" is added.
    static inline std::string targetBase;
    // Set: short links come from the game server, this address followed by
    // the player's code; unset: from the deep link service.
    static inline std::string shortBase;
    static DynamicLinkManager* Existing() { return _instance; }

    void Awake() override;
    void OnDestroy() override;
    void Update(double dt) override;

    // The player's short link; nullopt when the link service failed.
    void GetInviteUrlAsync(std::function<void(const std::optional<std::string>&)> done);
    void OnDynamicLink(const std::string& url);
    void AcceptInvite();

    // The inviter of a link: its "iu" when the query reads as key=value pairs
    // with distinct keys and "iu" is a whole number above 0.
    static std::optional<int> InviterOf(const std::string& url);
    // The long link the short one is made from.
    static std::string LongLink(const std::string& userId);
    // The code of a short link of this game's server: shortBase followed by
    // the code, that address behind "quillmoor:", or "quillmoor://s/<code>".
    static std::optional<std::string> ShortCodeOf(const std::string& url);

    // Asks the server whose invite a short code is; a link that has no
    // answer yet is asked again each second, a few times.
    void ResolveShortLink(const std::string& code);

  private:
    static constexpr int RESOLVE_TRIES = 10;
    static inline DynamicLinkManager* _instance = nullptr;
    std::string _shortCode;  // a short link waiting for its inviter
    int _resolveTries = 0;
    bool _resolving = false;
    int _subscription = 0;
    bool _accepting = false;
    std::string _triedFor;  // the account an acceptance was last sent for
    double _sinceCheck = 0;
};

}  // namespace quill
