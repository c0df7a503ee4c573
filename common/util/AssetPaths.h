#pragma once
// Where the packaged assets live, and the settings files among them.
#include <string>

namespace quill {

class AssetPaths {
  public:
    // The assets folder: the one set with SetRoot, else $QUILL_ASSETS, else
    // "<folder of the executable>/../assets".
    static std::string Root();
    static void SetRoot(const std::string& root);
    // "<root>/settings/<name>.json": settings assets are read by name.
    static std::string SettingsFile(const std::string& name);
};

}  // namespace quill
