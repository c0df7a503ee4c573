#pragma once
// A round without the rest of the game: room data from the shipped content
// file and a local stand-in account in GameData, so "Scene_Game" opens on
// its own (designers' look at a room, screenshots, the round player).
#include <string>

namespace quill {

struct DevRoundSettings {
    int roomId = 10010;
    int cards = 1;
    int autoDaub = 0;
};

// Reads the rooms of `content` (game.json) into GameData; false with a
// message when the file or its rooms cannot be read.
bool LoadContentRooms(const std::string& contentPath, std::string& error);
// Fills GameData for a round of that room from the content under the assets
// root; false with a message (unknown room, too many cards, ...).
bool SetUpDevRound(const std::string& assetsRoot, const DevRoundSettings& settings,
                   std::string& error);

}  // namespace quill
