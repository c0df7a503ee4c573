/*
 * Changes scenes at once or behind a black fade. The short FadeScene looks up the running app's
 * scene manager and the indicator's fade layer and hands them to the full overload, which starts
 * coFadeScene on the host node. That routine then goes through delay, fade-out, load, callback and
 * fade-in without the caller.
 */
#include "game/shell/SceneFlow.h"

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/routine/Waits.h"
#include "engine/tween/TweenWait.h"
#include "engine/ui/CanvasGroup.h"
#include "game/net/Indicator.h"

namespace quill {
namespace {

// Takes the name by value, because the caller's string may be gone by the time the routine
// resumes.
engine::Routine coFadeScene(engine::SceneManager* scenes, engine::Ref<> fadeNode,
                            engine::CanvasGroup* fade, std::string sceneName, float delay,
                            std::function<void()> callback) {
    if (delay > 0) co_await engine::WaitSeconds(delay);
    // The layer can disappear during the delay, and fade is a raw pointer into it, so the handle
    // is checked before fade is touched.
    if (!fadeNode) co_return;
    fadeNode->SetActive(true);
    fade->alpha = 0;
    co_await engine::WaitForTween(engine::DoFade(*fade, 1, SceneFlow::FADE_SECONDS));
    scenes->LoadScene(sceneName);
    if (fadeNode) {
        engine::Node* node = fadeNode.Get();
        // The node is switched off only when alpha is back at 0; doing it earlier would cut the
        // fade-in short.
        engine::DoFade(*fade, 0, SceneFlow::FADE_SECONDS)->OnComplete([node] {
            node->SetActive(false);
        });
    }
    if (callback) callback();
}

}  // namespace

void SceneFlow::FadeScene(engine::SceneManager& scenes, engine::Node& host,
                          engine::CanvasGroup& fade, const std::string& sceneName, float delay,
                          std::function<void()> callback) {
    host.StartRoutine(coFadeScene(&scenes, fade.GetNode().Handle(), &fade, sceneName, delay,
                                  std::move(callback)));
}

void SceneFlow::FadeScene(const std::string& sceneName, float delay,
                          std::function<void()> callback) {
    engine::App* app = engine::App::Current();
    Indicator* indicator = app ? Indicator::Instance() : nullptr;
    if (!indicator || !indicator->cgFade) {
        // Without a fade layer neither the load nor the callback happens.
        engine::LogError("FadeScene: no fade layer for ", sceneName);
        return;
    }
    // Above whatever services were added since, so the black covers them too.
    indicator->GetNode().SetAsLastSibling();
    FadeScene(app->Scenes(), indicator->GetNode(), *indicator->cgFade, sceneName, delay,
              std::move(callback));
}

void SceneFlow::LoadScene(const std::string& sceneName) {
    if (engine::App* app = engine::App::Current()) app->Scenes().LoadScene(sceneName);
}

}  // namespace quill
