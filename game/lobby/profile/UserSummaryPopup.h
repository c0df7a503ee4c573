#pragma once
// The player's profile: picture, name and level, and three tabs: the room
// collections six to a page, the grid of built-in avatars (a choice goes to
// the server at once and shows in the header and the top bar), and the
// summary figures from the server's account.
#include <functional>
#include <vector>

#include "engine/node/Component.h"
#include "game/ui/TarnPopup.h"

namespace quill {

class TarnPicture;

// One avatar of the grid; pressing it chooses it.
class AvatarSelect : public engine::Component {
  public:
    engine::Node* imgPortrait = nullptr;  // the rim
    engine::Node* imgAvatar = nullptr;
    std::function<void(int)> onSelected;
    bool isInit = false;

    void SetAvatar(int index, bool isSelected);
    void SetSelected(bool isOn);
    int Index() const { return _index; }
    bool IsSelected() const { return _selected; }
    void OnClick();

  private:
    int _index = 0;
    bool _selected = false;
};

class UserSummaryPopup : public TarnPopup {
  public:
    enum class Tab { None = 0, Collection = 1, Avatar = 2, Summary = 3 };
    static constexpr int PAGE_SIZE = 6;

    engine::Node* anim = nullptr;
    TarnPicture* userPicture = nullptr;
    engine::Node* txtName = nullptr;
    engine::Node* txtLevel = nullptr;
    engine::Node* btnNickNameChange = nullptr;
    engine::Node* tabCollection = nullptr;
    engine::Node* panelCollection = nullptr;
    engine::Node* gridCollection = nullptr;
    int collectionPage = 0;
    engine::Node* tabAvatar = nullptr;
    engine::Node* panelAvatar = nullptr;
    engine::Node* gridAvatar = nullptr;
    engine::Node* tabSummary = nullptr;
    engine::Node* panelSummary = nullptr;
    engine::Node* txtSince = nullptr;
    engine::Node* txtBingos = nullptr;
    engine::Node* txtCollections = nullptr;
    engine::Node* txtBonus = nullptr;
    Tab currentTab = Tab::None;

    void Start() override;
    void ShowCollectionTab();
    void ShowCharacterTab();
    void ShowSummaryTab();
    void OnClickCollectionPast();
    void OnClickCollectionNext();
    void ShowNickNameChange();
    // The games service's achievements and best scores.
    void ShowAchievements();
    void OnAvatarSelected(int index);
    void OnClickClose();
    void OnBackButtonPressed() override { OnClickClose(); }

    void SetCollectionPage(int page);
    // The last page of the rooms, six to a page.
    static int LastPage(int roomCount) { return roomCount > 0 ? (roomCount - 1) / PAGE_SIZE : 0; }
    // "{0} Day" or "{0} Days" for whole days played.
    static std::string SinceText(double days);
    std::vector<AvatarSelect*> Avatars() const;

  private:
    void ShowTab(Tab tab);
    // The header's picture for an avatar index.
    void ShowPicture(int avatar);
    bool _closing = false;
};

}  // namespace quill
