#pragma once
// The player's collection pieces: room id -> one entry per piece (normally 16),
// above 0 when owned. On the wire an object keyed by room ids in decimal text.
#include <map>
#include <vector>

#include "common/records/JsonRecord.h"

namespace quill {

class UserCollectionModel {
  public:
    static constexpr int PIECE_COUNT = 16;

    std::map<int, std::vector<int>> themes;

    bool HasTheme(int themeId) const;
    // Entries above 0; 0 when the room is not held.
    int GetCollectionCount(int themeId) const;
    bool HasCollection(int themeId, int index) const;
    // Held rooms whose entries add up to exactly 16.
    int GetCompleteCount() const;
    // Indexes whose entry is 0, ascending; empty unless the room is held with
    // exactly 16 entries.
    std::vector<int> GetNotExistIndexes(int themeId) const;

    // Gives every room of `roomIds` the model lacks 16 missing pieces, so a
    // room the player has no piece of yet can still be collected and shown.
    void AddEmptyRooms(const std::vector<int>& roomIds);

    // Keys that are not room ids and values that are not lists are skipped.
    static bool ReadJson(const Json& j, UserCollectionModel& out);
    static OrderedJson WriteJson(const UserCollectionModel& model);
};

}  // namespace quill
