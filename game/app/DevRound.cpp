/*
 * Fills GameData from the content JSON so that a round can open without a login or the lobby.
 * SetUpDevRound has LoadContentRooms read both room lists and build the account, then finds the
 * room, checks the card counts against it and stores the choice. A failure returns false with a
 * message in error, and GameData may be partly filled by then.
 */
#include "game/app/DevRound.h"

#include <fstream>
#include <sstream>

#include "common/records/JsonRecord.h"
#include "game/net/GameData.h"

namespace quill {
namespace {

std::optional<Json> ReadContent(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::optional<Json> json = ParseJson(text.str());
    // JSON of another kind is still returned, with error set, so the caller has to test
    // is_object() as well.
    if (!json || !json->is_object()) error = path + " is not a JSON object";
    return json;
}

bool ReadRooms(const Json& content, const char* key, std::vector<ThemeModel>& out,
               std::string& error) {
    auto it = content.find(key);
    if (it == content.end() || !it->is_array()) {
        error = std::string("the content has no ") + key;
        return false;
    }
    out.clear();
    for (const Json& room : *it) {
        std::optional<ThemeModel> theme = FromJson<ThemeModel>(room);
        if (!theme) {
            error = std::string("a room of ") + key + " is unreadable";
            return false;
        }
        out.push_back(std::move(*theme));
    }
    return true;
}

}  // namespace

bool LoadContentRooms(const std::string& contentPath, std::string& error) {
    std::optional<Json> content = ReadContent(contentPath, error);
    if (!content || !content->is_object()) return false;
    GameData& data = GameData::Instance();
    if (!ReadRooms(*content, "rooms", data.normalThemes, error)) return false;
    if (!ReadRooms(*content, "tournamentRooms", data.tournamentThemes, error)) return false;

    // The stand-in account starts as a new account would on the server.
    UserModel user;
    if (auto fresh = content->find("newAccount"); fresh != content->end()) {
        if (auto read = FromJson<UserModel>(*fresh)) user = *read;
    }
    user.userId = "0";
    user.name = "Local Player";
    user.level = 1;
    user.avatar = 1;
    if (auto levels = content->find("levels");
        levels != content->end() && levels->is_array() && levels->size() > 1) {
        // The first two entries of levels bound level 1: [0, 100, 250] gives expMin 0 and expMax
        // 100.
        user.expMin = (*levels)[0].is_number_integer() ? (*levels)[0].get<int>() : 0;
        user.expMax = (*levels)[1].is_number_integer() ? (*levels)[1].get<int>() : 0;
    }
    data.user = user;
    return true;
}

bool SetUpDevRound(const std::string& assetsRoot, const DevRoundSettings& s, std::string& error) {
    if (!LoadContentRooms(assetsRoot + "/content/game.json", error)) return false;
    GameData& data = GameData::Instance();
    const ThemeModel* room = nullptr;
    for (const auto* list : {&data.normalThemes, &data.tournamentThemes}) {
        for (const ThemeModel& t : *list) {
            // The search runs on after a match, so with equal ids the last room wins, a tournament
            // room over a normal one. The pointer leads into GameData's lists, which must not
            // change until the room is copied below.
            if (t.id == s.roomId) room = &t;
        }
    }
    if (!room) {
        error = "no room " + std::to_string(s.roomId) + " in the content";
        return false;
    }
    if (s.cards < 1 || s.cards > room->cardCountMax) {
        error = "room " + std::to_string(s.roomId) + " takes 1 to " +
                std::to_string(room->cardCountMax) + " cards";
        return false;
    }
    // With 2 cards only 0 passes; with 3 cards 0 to 3 pass and 4 is refused.
    if (s.autoDaub < 0 || s.autoDaub > s.cards || (s.autoDaub > 0 && s.cards < 3)) {
        error = "auto-daub needs three or more cards and at most one per card";
        return false;
    }
    data.currentTheme = *room;
    data.cardCount = s.cards;
    data.autoDaubCount = s.autoDaub;
    return true;
}

}  // namespace quill
