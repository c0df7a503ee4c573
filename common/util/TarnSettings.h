#pragma once
// The cipher keys of the utility library, read from the settings asset
// "TarnSettings" (assets/settings/TarnSettings.json). They are product
// settings, never written in code, and never logged.
#include <functional>
#include <string>

namespace quill {

class TarnSettings {
  public:
    static constexpr const char* SettingsAssetName = "TarnSettings";
    static constexpr const char* SettingsPath = "settings";
    static constexpr const char* SettingsAssetExtension = ".json";

    std::string rijndaelKey;  // AES key: 16 bytes of UTF-8
    std::string rijndaelIV;   // AES IV: 16 bytes of UTF-8
    std::string xorKey;       // must not be empty
    // The social service's host for profile pictures, without a trailing slash.
    std::string facebookGraphUrl;

    // The asset, loaded on first use; an empty settings object when none is packaged.
    static TarnSettings& Instance();
    // The asset, or nullptr when none is packaged.
    static TarnSettings* NullableInstance();
    // Reads the asset again (after the assets folder changed).
    static void Reload();

    static std::string RijndaelKey();
    static void SetRijndaelKey(const std::string& value);
    static std::string RijndaelIV();
    static void SetRijndaelIV(const std::string& value);
    static std::string XorKey();
    static void SetXorKey(const std::string& value);

    // Called, in registration order, whenever one of the three keys changes
    // value. The id unregisters it.
    static int RegisterChangeEventCallback(std::function<void()> callback);
    static void UnregisterChangeEventCallback(int id);
};

}  // namespace quill
