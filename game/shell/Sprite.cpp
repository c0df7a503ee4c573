/*
 * Turns a stored resource name into a picture through the running app's resources, at the moment
 * it is asked for.
 */
#include "game/shell/Sprite.h"

#include "engine/app/App.h"
#include "engine/node/Node.h"
#include "engine/ui/Image.h"

namespace quill {

std::shared_ptr<engine::Picture> Sprite::Get() const {
    engine::App* app = engine::App::Current();
    if (!app || _resource.empty()) return nullptr;
    return app->GetResources().GetPicture(_resource);
}

bool Sprite::ApplyTo(engine::Node* node) const {
    if (!node) return false;
    auto* image = node->GetComponent<engine::Image>();
    if (!image) return false;
    auto picture = Get();
    // A null picture is set as well, so a failed lookup also replaces what the image showed
    // before.
    image->SetPicture(picture);
    return picture != nullptr;
}

}  // namespace quill
