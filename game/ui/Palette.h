#pragma once
// The game's named colours: the inks its SVG art is drawn with, so labels and
// rims drawn in code match the pictures on every screen. Sizes of the
// reference layout are engine::REFERENCE_SIZE and its parts.
#include "engine/math/Color.h"

namespace quill::palette {

// The dark plum of every outline and rim around white figures.
inline constexpr engine::Color PLUM = engine::Color::Rgb(0x3a1d5c);
// Body text on the light panels.
inline constexpr engine::Color INK = engine::Color::Rgb(0x4a2a70);
// The night-blue veil behind full-screen popups.
inline constexpr engine::Color NIGHT = engine::Color::Rgb(0x1e0e36);
// Pale lilac captions on the round's dark plates.
inline constexpr engine::Color LILAC = engine::Color::Rgb(0xd8c8f0);

}  // namespace quill::palette
