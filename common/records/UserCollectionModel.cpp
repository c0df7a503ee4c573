/*
 * Answers questions about the collection pieces held per room and converts the room map to and
 * from JSON. The queries use find or count, not operator[], so asking about an unknown room does
 * not add it. ReadJson replaces the whole model at once, while AddEmptyRooms only fills in rooms
 * that are absent.
 */
#include "common/records/UserCollectionModel.h"

#include <charconv>
#include <numeric>

namespace quill {

bool UserCollectionModel::HasTheme(int themeId) const {
    return themes.count(themeId) > 0;
}

int UserCollectionModel::GetCollectionCount(int themeId) const {
    auto it = themes.find(themeId);
    if (it == themes.end()) return 0;
    int count = 0;
    for (int v : it->second) count += v > 0 ? 1 : 0;
    return count;
}

bool UserCollectionModel::HasCollection(int themeId, int index) const {
    auto it = themes.find(themeId);
    if (it == themes.end() || index < 0 || index >= static_cast<int>(it->second.size())) {
        return false;
    }
    return it->second[index] > 0;
}

int UserCollectionModel::GetCompleteCount() const {
    int complete = 0;
    for (const auto& [id, pieces] : themes) {
        // 0LL makes the running total 64-bit, so large entries cannot overflow it as they could an
        // int.
        long long sum = std::accumulate(pieces.begin(), pieces.end(), 0LL);
        if (sum == PIECE_COUNT) ++complete;
    }
    return complete;
}

std::vector<int> UserCollectionModel::GetNotExistIndexes(int themeId) const {
    std::vector<int> missing;
    auto it = themes.find(themeId);
    // The exact size check also keeps the index below inside the list.
    if (it == themes.end() || it->second.size() != PIECE_COUNT) return missing;
    for (int i = 0; i < PIECE_COUNT; ++i) {
        if (it->second[i] == 0) missing.push_back(i);
    }
    return missing;
}

void UserCollectionModel::AddEmptyRooms(const std::vector<int>& roomIds) {
    // try_emplace builds the list of 16 zeros only for an absent id; held rooms and repeated ids
    // are left alone.
    for (int id : roomIds) themes.try_emplace(id, PIECE_COUNT, 0);
}

bool UserCollectionModel::ReadJson(const Json& j, UserCollectionModel& out) {
    if (!j.is_object()) return false;
    UserCollectionModel model;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        int id = 0;
        auto res = std::from_chars(key.data(), key.data() + key.size(), id);
        // The number must use up the whole key: "12a" parses as 12 but stops at the a, so it is
        // skipped.
        if (res.ec != std::errc() || res.ptr != key.data() + key.size()) continue;
        std::vector<int> pieces;
        if (it->is_null() || !ReadJsonInto(*it, pieces)) continue;
        model.themes[id] = std::move(pieces);
    }
    // Assigned only here, so a non-object leaves out untouched.
    out = std::move(model);
    return true;
}

OrderedJson UserCollectionModel::WriteJson(const UserCollectionModel& model) {
    OrderedJson j = OrderedJson::object();
    for (const auto& [id, pieces] : model.themes) j[std::to_string(id)] = ToJson(pieces);
    return j;
}

}  // namespace quill
