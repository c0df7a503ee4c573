#pragma once
// The start-up scene ("Scene_Splash", the first of the build): counts the
// launch, brings up the long-lived services in a fixed order, starts the
// remote configuration (which runs on beside login), shows the logo for two
// seconds and loads the login scene.
#include <string>

#include "common/util/DateTime.h"
#include "engine/node/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class PreferenceStore;
}

namespace quill {

class SplashScene : public engine::Component {
  public:
    static constexpr double LOGO_SECONDS = 2;
    static constexpr int MAX_RENDER_WIDTH = 1280;

    engine::Node* logo = nullptr;  // hidden until the services are ready

    void Start() override;

    // Launch counter and the tablet's compact card layout on the first launch.
    static void CountLaunch(engine::PreferenceStore& prefs, const std::string& deviceModel);
    // The first-open marker and its analytics property, once per install.
    static void MarkFirstOpen(engine::PreferenceStore& prefs, DateTime now);
    // 100-nanosecond ticks since 0001-01-01 UTC, as the marker keeps them.
    static std::string Ticks(DateTime t);
    // yyyyMMdd of the UTC date.
    static std::string DateKey(DateTime t);
    // The rendering size on phones: at most 1280 pixels wide, the height
    // scaled by the same factor (truncated).
    struct Size {
        int width;
        int height;
    };
    static Size RenderSize(int screenWidth, int screenHeight);

    bool ServicesLoaded() const { return _servicesLoaded; }

  private:
    engine::Routine coStartUp();
    engine::Routine coLoadServices();
    static void RemoteConfigBranch(bool available, const std::string& status);

    bool _servicesLoaded = false;
    bool _branchStarted = false;
};

}  // namespace quill
