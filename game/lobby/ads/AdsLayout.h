/*
 * Declares the hook that registers the video offer popup's template.
 */
#pragma once
namespace engine {
class Templates;
}

namespace quill {

void RegisterAdsTemplates(engine::Templates& templates);

}  // namespace quill
