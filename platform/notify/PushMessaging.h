#pragma once
// The push messaging service: only its registration token is used.
#include <functional>
#include <string>

namespace quill::platform {

class PushMessaging {
  public:
    virtual ~PushMessaging() = default;
    // Every token received from now on goes to the handler (the current one
    // soon after subscribing); an empty handler unsubscribes.
    virtual void OnTokenReceived(std::function<void(const std::string& token)> handler) = 0;
};

}  // namespace quill::platform
