#pragma once
// The desktop's device facts, read once when made:
// - unique id: random, created on first run and kept in the data folder;
// - model: the DMI product name, or "Desktop";
// - OS release: PRETTY_NAME of os-release, or the kernel's name and release;
// - memory: physical pages times page size;
// - language and country: from LC_ALL, LC_MESSAGES or LANG ("en_US.UTF-8");
// - screen: the window's size, and a safe area covering all of it (desktops
//   have no notches).
#include <functional>
#include <string>

#include "engine/device/DeviceFacts.h"

namespace engine {

// Where the facts are read from; tests point these at files of their own.
struct DeviceSources {
    std::string productNamePath = "/sys/class/dmi/id/product_name";
    std::string osReleasePath = "/etc/os-release";
    std::function<const char*(const char*)> getenv;  // empty: the process environment
};

class DeviceInfo {
  public:
    static constexpr const char* ID_FILE_NAME = "device_id";

    // dataFolder holds the id file; when it is empty or unwritable the id
    // lives for this run only (logged).
    explicit DeviceInfo(const std::string& dataFolder, const DeviceSources& sources = {});

    const DeviceFacts& Facts() const { return _facts; }

    // The App calls this when the window opens or changes size; the safe
    // area follows the full screen.
    void SetScreenSize(int width, int height);
    // Replaces every fact, for tests of what the game does on other devices
    // (a tablet model, little memory, a notch).
    void Override(const DeviceFacts& facts) { _facts = facts; }

    // The pieces, public for their tests.
    static std::string PrettyNameOf(const std::string& osReleaseText);
    static void SplitLocale(const std::string& locale, std::string& language, std::string& country);
    static bool IsValidId(const std::string& id);
    static std::string NewId();

  private:
    static std::string LoadOrCreateId(const std::string& dataFolder);

    DeviceFacts _facts;
};

}  // namespace engine
