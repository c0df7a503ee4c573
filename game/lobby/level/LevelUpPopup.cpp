#include "game/lobby/level/LevelUpPopup.h"

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "engine/ui/Image.h"
#include "game/audio/SFXManager.h"
#include "game/lobby/level/LevelGames.h"
#include "game/lobby/level/UnlockThemePopup.h"
#include "game/net/GameData.h"
#include "game/shell/SceneFlow.h"

namespace quill {

std::vector<int> LevelUpPopup::Digits(int level) {
    std::vector<int> digits;
    for (char c : std::to_string(level)) {
        if (c >= '0' && c <= '9') digits.push_back(c - '0');
    }
    return digits;
}

void LevelUpPopup::Start() {
    TarnPopup::Start();
    const int level = GameData::Instance().user.level;
    if (levelParent) {
        for (int d : Digits(level)) {
            engine::Node* num = levelParent->CreateChild("num");
            auto* img = num->AddComponent<engine::Image>();
            img->raycastTarget = false;
            if (static_cast<std::size_t>(d) < spLevelNums.size() && img->SetPicture(spLevelNums[d]))
                img->SetNativeSize();
            num->SetScale(1);
        }
    }
    SFXManager::Instance().PlayEffect("LevelUp");
    LevelGames::ReportLevel(level);
}

void LevelUpPopup::Continue() {
    if (_continued) return;
    _continued = true;
    GameData& data = GameData::Instance();
    if (data.currentTheme && data.currentTheme->id > Define::THEME_RANGE_TOURNAMENT) {
        SceneFlow::FadeScene(Define::SCENE_TOURNAMENT);
        return;
    }
    for (const ThemeModel& room : data.normalThemes) {
        if (room.openLevel != data.user.level) continue;
        engine::Node* parent = GetNode().Parent();
        if (auto* unlock = parent ? TarnPopup::Create<UnlockThemePopup>(POPUP_UNLOCK_THEME, *parent)
                                  : nullptr) {
            unlock->SetTheme(room);
            Close();
            return;
        }
        break;
    }
    SceneFlow::FadeScene(Define::SCENE_CARD_SELECT);
}

}  // namespace quill
