/*
 * Shows the level reached after a round, stepping through each level when the round raised more
 * than one, and then decides where the player goes next. Start reads the new level from GameData
 * and the old one from fromLevel, so both must be set before it runs. Continue uses the same two
 * values to find the rooms that opened, and hands them to the unlock popup before any change of
 * scene.
 */
#include "game/lobby/level/LevelUpPopup.h"

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Image.h"
#include "game/audio/SFXManager.h"
#include "game/lobby/level/LevelGames.h"
#include "game/lobby/level/UnlockThemePopup.h"
#include "game/net/GameData.h"
#include "game/shell/SceneFlow.h"

namespace quill {

// Goes through the decimal text, so 12 gives {1, 2}; a minus sign would be dropped.
std::vector<int> LevelUpPopup::Digits(int level) {
    std::vector<int> digits;
    for (char c : std::to_string(level)) {
        if (c >= '0' && c <= '9') digits.push_back(c - '0');
    }
    return digits;
}

// From 3 to 5 gives {4, 5}. An unknown fromLevel, or one not below level, gives just {level}, so
// the list has at least one entry and callers may use front() and back() unchecked.
std::vector<int> LevelUpPopup::LevelsReached(int fromLevel, int level) {
    if (fromLevel <= 0 || fromLevel >= level) return {level};
    std::vector<int> levels;
    for (int l = fromLevel + 1; l <= level; ++l) levels.push_back(l);
    return levels;
}

std::vector<ThemeModel> LevelUpPopup::RoomsOpened(const std::vector<ThemeModel>& rooms,
                                                  int fromLevel, int level) {
    const std::vector<int> reached = LevelsReached(fromLevel, level);
    std::vector<ThemeModel> opened;
    for (const ThemeModel& room : rooms) {
        // Both ends count: going from 3 to 5 opens rooms with openLevel 4 and 5, but not 3, which
        // was open before.
        if (room.openLevel >= reached.front() && room.openLevel <= reached.back())
            opened.push_back(room);
    }
    return opened;
}

void LevelUpPopup::ShowLevel(int level) {
    if (!levelParent) return;
    // The digits of the level before go at the end of the frame; hidden now
    // so the row lays out only the new ones.
    for (std::size_t i = 0; i < levelParent->ChildCount(); ++i) {
        levelParent->Child(i)->SetActive(false);
        levelParent->Child(i)->Destroy();
    }
    for (int d : Digits(level)) {
        engine::Node* num = levelParent->CreateChild("num");
        auto* img = num->AddComponent<engine::Image>();
        img->raycastTarget = false;
        if (static_cast<std::size_t>(d) < spLevelNums.size() && img->SetPicture(spLevelNums[d]))
            img->SetNativeSize();
        num->SetScale(1);
    }
}

// Takes the list by value because the routine outlives the call in Start; a reference to the local
// there would dangle after the first wait. Start has already shown entry 0, so the loop begins at
// 1.
engine::Routine LevelUpPopup::coStepLevels(std::vector<int> levels) {
    for (std::size_t i = 1; i < levels.size(); ++i) {
        co_await engine::WaitSeconds(LEVEL_STEP_SECONDS);
        ShowLevel(levels[i]);
        if (levelParent) {
            // Jumps to 1.25 and settles back in 0.3 seconds, well before the next level follows
            // after 0.7.
            levelParent->SetScale(1.25f);
            engine::DoScale(*levelParent, 1, 0.3)->SetEase(engine::Ease::OutBack);
        }
        SFXManager::Instance().PlayEffect("LevelUp");
    }
}

void LevelUpPopup::Start() {
    TarnPopup::Start();
    const int level = GameData::Instance().user.level;
    const std::vector<int> levels = LevelsReached(fromLevel, level);
    ShowLevel(levels.front());
    SFXManager::Instance().PlayEffect("LevelUp");
    if (levels.size() > 1) StartRoutine(coStepLevels(levels));
    // Only the final level is reported, not those passed on the way.
    LevelGames::ReportLevel(level);
}

void LevelUpPopup::Continue() {
    if (_continued) return;
    // Set before anything else, so a second press or the back key cannot start another scene
    // change or unlock popup.
    _continued = true;
    GameData& data = GameData::Instance();
    if (data.currentTheme && data.currentTheme->id > Define::THEME_RANGE_TOURNAMENT) {
        SceneFlow::FadeScene(Define::SCENE_TOURNAMENT);
        return;
    }
    // Every room the levels passed have opened, one popup each, each named.
    std::vector<ThemeModel> opened = RoomsOpened(data.normalThemes, fromLevel, data.user.level);
    if (!opened.empty()) {
        engine::Node* parent = GetNode().Parent();
        if (auto* unlock = parent ? TarnPopup::Create<UnlockThemePopup>(POPUP_UNLOCK_THEME, *parent)
                                  : nullptr) {
            unlock->SetTheme(opened.front());
            // The first room is shown at once and the others wait: with A, B and C opened, A is on
            // screen and B and C are queued.
            unlock->queued.assign(opened.begin() + 1, opened.end());
            Close();
            return;
        }
    }
    // Also the way on when rooms did open but the unlock popup could not be created.
    SceneFlow::FadeScene(Define::SCENE_CARD_SELECT);
}

}  // namespace quill
