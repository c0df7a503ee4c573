#pragma once
// The pages the game's RATE and LIKE buttons open by default ("/rate",
// "/like"): a game without a store listing or a social page of its own still
// sends the player somewhere real, on its own server.
#include <string>

namespace quill::server {

std::string RatePage();
std::string LikePage();

}  // namespace quill::server
