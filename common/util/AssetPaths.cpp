/*
 * Resolves the assets folder on first use, keeps it in gRoot under gRootLock, and builds settings
 * paths from it.
 */
#include "common/util/AssetPaths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace quill {
namespace {

std::mutex gRootLock;
std::string gRoot;

std::string DefaultRoot() {
    if (const char* env = std::getenv("QUILL_ASSETS"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    // Two levels up from the binary: /opt/quill/bin/quill gives /opt/quill/assets.
    return (exe.parent_path().parent_path() / "assets").string();
}

}  // namespace

std::string AssetPaths::Root() {
    std::lock_guard lock(gRootLock);
    // An empty gRoot means unresolved, so setting an empty root brings the default back.
    if (gRoot.empty()) gRoot = DefaultRoot();
    return gRoot;
}

void AssetPaths::SetRoot(const std::string& root) {
    std::lock_guard lock(gRootLock);
    gRoot = root;
}

std::string AssetPaths::SettingsFile(const std::string& name) {
    return Root() + "/settings/" + name + ".json";
}

}  // namespace quill
