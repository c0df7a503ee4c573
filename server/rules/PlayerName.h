#pragma once
// Player names are drawn in other players' rankings, friend lists and inbox:
// a name must not reorder or break the text around it. Control characters,
// line and paragraph separators and the invisible direction marks are kept
// out of every stored name.

#include <cstddef>
#include <string>

#include "server/core/Status.h"

namespace quill::server {

// Code points in a player name.
constexpr size_t kPlayerNameMax = 24;

// C0 and C1 controls, DEL, U+2028/U+2029, and the bidi controls U+061C,
// U+200E/U+200F, U+202A-U+202E, U+2066-U+2069.
bool BreaksName(char32_t c);

// Ok, or BadRequest when the text (valid UTF-8) is empty, longer than
// maxPoints code points or holds a character that BreaksName.
Status CheckPlayerName(const std::string& text, size_t maxPoints);

// A name from the social network, which the player did not type: breaking
// characters dropped, cut to maxPoints code points, spaces trimmed. Empty
// when nothing usable is left.
std::string CleanSocialName(const std::string& raw, size_t maxPoints);

}  // namespace quill::server
