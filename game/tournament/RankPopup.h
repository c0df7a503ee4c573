#pragma once
// POPUP_TOURNAMENT_RANK: the world or friends ranking of the current or the
// previous tournament, in a recycled list that asks the server for the next
// page when scrolled to the bottom. The own row always shows the current
// tournament. A guest's friends tab offers the be-social popup instead.
#include <vector>

#include "common/records/TournamentModels.h"
#include "game/tournament/TournamentBoard.h"
#include "game/ui/TarnPopup.h"

namespace engine {
class RecycledList;
class ScrollView;
class Templates;
}  // namespace engine

namespace quill {

class RankRow : public engine::Component {
  public:
    engine::Node* txtRank = nullptr;
    engine::Node* imgMedal = nullptr;
    engine::Node* txtLevel = nullptr;
    engine::Node* picture = nullptr;
    engine::Node* objPanelA = nullptr;  // the four best rounds and the card total
    std::vector<engine::Node*> txtScores;
    engine::Node* txtCardCount = nullptr;
    engine::Node* objPanelB = nullptr;  // name and total score
    engine::Node* txtName = nullptr;
    engine::Node* txtScoreTotal = nullptr;

    void SetData(const TournamentUserModel& user);
    void OnClick();
};

class RankPopup : public TarnPopup {
  public:
    static constexpr const char* POPUP_BE_SOCIAL = "POPUP_BE_SOCIAL";
    enum class RankType { Current, Previous };

    engine::Node* rtPopup = nullptr;
    engine::Node* btnWorld = nullptr;
    engine::Node* btnFriends = nullptr;
    engine::Node* btnCurrent = nullptr;
    engine::Node* btnPrevious = nullptr;
    engine::Node* noFriends = nullptr;
    RankRow* myRank = nullptr;
    engine::ScrollView* scroll = nullptr;
    engine::RecycledList* gridAdapter = nullptr;

    void Start() override;
    void Update(double dt) override;
    void ShowTabWorld();
    void ShowTabFriends();
    void OnRankTypeChanged(RankType type);
    // Normalised scroll position, y = 0 at the bottom.
    void OnScroll(float y);
    void OnBackButtonPressed() override { Close(); }

    const tournament::RankingList& List() const { return _list; }
    RankType Type() const { return _type; }

  private:
    void Load(int begin);
    void Reset(tournament::RankingList::Tab tab);
    void SetMyRank();
    int TournamentId() const;

    tournament::RankingList _list;
    RankType _type = RankType::Current;
    bool _tabChosen = false;
};

RankPopup* BuildRankPopup(engine::Node& root);

}  // namespace quill
