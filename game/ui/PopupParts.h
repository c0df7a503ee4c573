#pragma once
// Building blocks of the shell's popup and scene layouts (settings, system
// popups, login): pictures from the art folders, labels, buttons, the
// full-screen veil and the shared popup frame, and the popups' open and close
// animations. Positions are layout units from the parent's centre, y up.
#include <functional>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "game/ui/Palette.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace quill {

class TarnPopup;

namespace parts {

using palette::INK;
using palette::PLUM;

// A picture at its native size; `resource` is an assets name ("art/settings/knob").
engine::Node* Picture(engine::Node& parent, const std::string& name, const std::string& resource,
                      engine::Vec2 at = {0, 0});
// White figures with the plum rim the art's own numbers are drawn with.
engine::Node* Figure(engine::Node& parent, const std::string& name, engine::Vec2 at, float size,
                     engine::Vec2 box);
// Lets presses through a node's picture to what lies under it.
engine::Node* Still(engine::Node* n);
// A bold label in a box; wraps when asked.
engine::Node* Label(engine::Node& parent, const std::string& name, const std::string& text,
                    engine::Vec2 at, float size, engine::Color color = engine::Color::White(),
                    engine::Vec2 box = {400, 40}, bool wrap = false);
// A picture that is pressed; with a caption, a label drawn over it.
engine::Button* PictureButton(engine::Node& parent, const std::string& name,
                              const std::string& resource, engine::Vec2 at,
                              std::function<void()> onClick, const std::string& caption = "",
                              float captionSize = 28);
// A sprite-pool button background ("buttonBlue" ...) sized to `size`, with a caption.
engine::Button* SpriteButton(engine::Node& parent, const std::string& name,
                             const std::string& sprite, engine::Vec2 at, engine::Vec2 size,
                             const std::string& caption, std::function<void()> onClick);
// Full-screen dim layer that also keeps presses from reaching the scene below.
engine::Node* Veil(engine::Node& root, float alpha = 0.6f);
// The shared popup frame (640 x 440) with a heading; its children are the content.
engine::Node* Frame(engine::Node& root, const std::string& title);

void Show(engine::Node* node, bool shown);
void SetText(engine::Node* node, const std::string& text);
std::string GetText(const engine::Node* node);
void SetPicture(engine::Node* node, const std::string& resource);

// The popup's panel grows in (0.25 s, out-back).
void PlayOpen(engine::Node* panel);
// "Popup - Close": the panel shrinks away (0.2 s, in-back), then the popup
// closes. `closing` is the popup's own mark: a second call while the
// animation plays does nothing. Without a panel the popup closes at once.
void PlayClose(TarnPopup& popup, engine::Node* panel, bool& closing);

}  // namespace parts
}  // namespace quill
