#pragma once
// Desktop sharing: shared text goes to the clipboard (the player pastes it
// wherever they like) and into "share.jsonl" in the platform folder, and the
// game's sheet then offers to mail it; mail and addresses go to the desktop
// opener as an argument vector, never through a shell. A desktop has no
// phone apps installed, so a share aimed at one hands nothing on.
#include <functional>
#include <memory>

#include "platform/common/Clipboard.h"
#include "platform/common/JsonLines.h"
#include "platform/common/Launcher.h"
#include "platform/common/ServiceContext.h"
#include "platform/device/DeviceShare.h"

namespace quill::platform {

class DesktopDeviceShare : public DeviceShare {
  public:
    static constexpr const char* FILE_NAME = "share.jsonl";

    DesktopDeviceShare(ServiceContext context, std::shared_ptr<Launcher> launcher,
                       std::shared_ptr<Clipboard> clipboard);

    bool ShareText(const std::string& text) override;
    bool ShareImage(const std::string& text, const std::string& imagePath) override;
    bool ShareToApp(const std::string& packageName, const std::string& text) override;
    bool ComposeMail(const MailDraft& draft) override;
    bool OpenUrl(const std::string& url) override;
    bool IsAppInstalled(const std::string&) const override { return false; }
    std::vector<std::string> InstalledApps() const override { return {}; }

    // Shown after each shared text, told whether it reached the clipboard.
    void SetSheet(std::function<void(const std::string& text, bool copied)> sheet) {
        _sheet = std::move(sheet);
    }

  private:
    bool Share(nlohmann::ordered_json line, const std::string& text);

    ServiceContext _ctx;
    std::shared_ptr<Launcher> _launcher;
    std::shared_ptr<Clipboard> _clipboard;
    JsonLines _file;
    std::function<void(const std::string&, bool)> _sheet;
};

}  // namespace quill::platform
