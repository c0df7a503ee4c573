#pragma once
// Desktop push messaging: no messages ever arrive, but the registration
// token is real in the way that matters: made once, kept in "push_token.txt"
// in the platform folder, the same on every run.
#include <memory>
#include <string>

#include "platform/common/ServiceContext.h"
#include "platform/notify/PushMessaging.h"

namespace quill::platform {

class DesktopPush : public PushMessaging {
  public:
    static constexpr const char* FILE_NAME = "push_token.txt";
    explicit DesktopPush(ServiceContext context) : _ctx(std::move(context)) {}

    void OnTokenReceived(std::function<void(const std::string& token)> handler) override;
    // Made (and kept) on first use.
    std::string Token();

  private:
    ServiceContext _ctx;
    std::string _token;
    std::shared_ptr<std::function<void(const std::string&)>> _handler;
};

}  // namespace quill::platform
