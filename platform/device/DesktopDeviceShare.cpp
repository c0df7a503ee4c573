/*
 * Records what the player shares and hands addresses to the desktop. The three share calls each
 * build a JSON line and, unless the target app is missing, pass it to Share, which tries the
 * clipboard, adds the outcome to the line, appends it and then calls the sheet. ComposeMail turns
 * its draft into a mailto address and takes the same OpenUrl path as any other address.
 */
#include "platform/device/DesktopDeviceShare.h"

#include "engine/log/Log.h"
#include "platform/common/LaunchArgs.h"

namespace quill::platform {

DesktopDeviceShare::DesktopDeviceShare(ServiceContext context, std::shared_ptr<Launcher> launcher,
                                       std::shared_ptr<Clipboard> clipboard)
    : _ctx(std::move(context)),
      _launcher(std::move(launcher)),
      _clipboard(std::move(clipboard)),
      _file(_ctx.PathOf(FILE_NAME)) {}

// Takes the line by value so that "copied" can be added to it. The line is written and the sheet
// called even when copying fails; only the return value tells the caller.
bool DesktopDeviceShare::Share(nlohmann::ordered_json line, const std::string& text) {
    std::string error;
    // Without a clipboard the short circuit leaves copied false and error empty.
    bool copied = _clipboard && _clipboard->SetText(text, error);
    if (!copied) engine::LogWarning("Shared text not copied: ", error);
    line["copied"] = copied;
    _file.AppendOrLog(line);
    if (_sheet) _sheet(text, copied);
    return copied;
}

bool DesktopDeviceShare::ShareText(const std::string& text) {
    return Share({{"time", FormatDateTime(_ctx.now())}, {"event", "shareText"}, {"text", text}},
                 text);
}

// Only the text reaches the clipboard; the image path is kept in the line alone.
bool DesktopDeviceShare::ShareImage(const std::string& text, const std::string& imagePath) {
    return Share({{"time", FormatDateTime(_ctx.now())},
                  {"event", "shareImage"},
                  {"text", text},
                  {"image", imagePath}},
                 text);
}

bool DesktopDeviceShare::ShareToApp(const std::string& packageName, const std::string& text) {
    nlohmann::ordered_json line = {{"time", FormatDateTime(_ctx.now())},
                                   {"event", "shareToApp"},
                                   {"package", packageName},
                                   {"text", text}};
    // A share aimed at an app that is not there has nowhere to go.
    if (!IsAppInstalled(packageName)) {
        engine::LogWarning("Not shared: ", packageName, " is not installed");
        line["installed"] = false;
        // Share is not reached on this path, so the refused attempt is written here, without a
        // "copied" member.
        _file.AppendOrLog(line);
        return false;
    }
    return Share(std::move(line), text);
}

bool DesktopDeviceShare::ComposeMail(const MailDraft& draft) {
    return OpenUrl(MailtoUrl(draft.recipient, draft.subject, draft.body));
}

bool DesktopDeviceShare::OpenUrl(const std::string& url) {
    auto command = OpenCommand(url);
    // An address that OpenCommand rejects never gets as far as the launcher.
    if (!command) {
        engine::LogWarning("Not opened: ", command.Error());
        return false;
    }
    std::string error;
    if (!_launcher || !_launcher->Launch(command.Value(), error)) {
        engine::LogError("Desktop opener failed: ", error);
        return false;
    }
    return true;
}

}  // namespace quill::platform
