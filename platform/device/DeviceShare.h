#pragma once
// The device's share sheet, mail composer, address opener and list of
// installed apps. Each call answers whether the request was handed on; what
// the player then does is not reported back.
#include <string>
#include <vector>

namespace quill::platform {

struct MailDraft {
    std::string recipient;
    std::string subject;
    std::string body;
};

class DeviceShare {
  public:
    virtual ~DeviceShare() = default;

    virtual bool ShareText(const std::string& text) = 0;
    virtual bool ShareImage(const std::string& text, const std::string& imagePath) = 0;
    // Shares aimed at one app (the messenger: "com.facebook.orca").
    virtual bool ShareToApp(const std::string& packageName, const std::string& text) = 0;
    virtual bool ComposeMail(const MailDraft& draft) = 0;
    // Only http(s) and mailto addresses are opened.
    virtual bool OpenUrl(const std::string& url) = 0;
    virtual bool IsAppInstalled(const std::string& packageName) const = 0;
    virtual std::vector<std::string> InstalledApps() const = 0;
};

}  // namespace quill::platform
