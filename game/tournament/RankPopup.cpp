/*
 * Shows a tournament ranking as a paged list and builds the popup's node tree. BuildRankPopup
 * creates the nodes and wires the buttons; Start connects the recycled list to the rows and opens
 * the world tab. Switching the tab or the tournament empties the RankingList, then Load requests a
 * page, hands the answer to that list and tells the adapter the new row count. Update feeds the
 * scroll position back, so reaching the bottom requests the next page. The RankingList decides
 * what may be requested and kept, while the code here sends and draws.
 */
#include "game/tournament/RankPopup.h"

#include <functional>
#include <string>

#include "common/records/Define.h"

#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/ScrollView.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/SpritePool.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"
#include "game/ui/Widgets.h"

namespace quill {
namespace {

constexpr float ROW_HEIGHT = 66;

std::string Art(const std::string& file) {
    return "art/tournament/" + file;
}

// A negative index or one past the loaded sprites leaves the picture as it was.
void Avatar(engine::Node* picture, int avatar) {
    const auto& avatars = SpritePool::Instance().spAvatars;
    if (avatar >= 0 && static_cast<std::size_t>(avatar) < avatars.size())
        avatars[avatar].ApplyTo(picture);
}

// Builds the list rows as well as the player's own row below the list. Both panels share the right
// part of the plate, so just one of them should be visible; SetData and OnClick see to that.
engine::Node* BuildRow(engine::Node& parent) {
    engine::Node* plate = parts::Picture(parent, "row", Art("top_plate"), {0, 0});
    plate->SetSize({560, 60});
    auto* row = plate->AddComponent<RankRow>();
    row->imgMedal = parts::Still(parts::Picture(*plate, "imgMedal", Art("medal_1"), {-246, 2}));
    row->txtRank = parts::Label(*plate, "txtRank", "", {-238, 2}, 18, parts::PLUM, {64, 30});
    row->picture =
        parts::Still(parts::Picture(*plate, "picture", "art/avatars/avatar_0", {-190, 2}));
    row->picture->SetSize({44, 44});
    row->txtLevel = parts::Label(*plate, "txtLevel", "", {-130, 2}, 16, parts::PLUM, {70, 26});
    row->objPanelB = plate->CreateChild("objPanelB");
    row->txtName =
        parts::Label(*row->objPanelB, "txtName", "", {20, 2}, 20, parts::PLUM, {220, 30});
    row->txtScoreTotal = parts::Label(*row->objPanelB, "txtScoreTotal", "", {190, 2}, 20,
                                      engine::Color::Rgb(0xc2185b), {140, 30});
    row->objPanelA = plate->CreateChild("objPanelA");
    // The columns stand at x -50, 20, 90 and 160, with the card count after them at 236. SetData
    // takes the number of rounds to show from the labels made here.
    for (int i = 0; i < 4; ++i)
        row->txtScores.push_back(parts::Label(*row->objPanelA, "txtScore" + std::to_string(i), "0",
                                              {-50.0f + 70 * i, 2}, 16, parts::PLUM, {66, 26}));
    row->txtCardCount =
        parts::Label(*row->objPanelA, "txtCardCount", "0", {236, 2}, 16, parts::PLUM, {50, 26});
    auto* button = plate->AddComponent<engine::Button>();
    button->AddListener([row] { row->OnClick(); });
    return plate;
}

}  // namespace

// Starts by going back to the name and total side: the list reuses its row nodes, and a click may
// have left this one on the detail side for another player.
void RankRow::SetData(const TournamentUserModel& user) {
    Show(objPanelB, true);
    Show(objPanelA, false);
    // Ranks 1 to 3 show a medal in place of the text, so rank 2 loads medal_2 and hides txtRank;
    // rank 4 shows its ordinal, and rank 0 a question mark.
    const bool medal = user.rank >= 1 && user.rank <= 3;
    Show(imgMedal, medal);
    Show(txtRank, !medal);
    if (medal) parts::SetPicture(imgMedal, Art("medal_" + std::to_string(user.rank)));
    SetLabel(txtRank, user.rank == 0 ? "?" : TarnMisc::ToOrdinal(user.rank));
    SetLabel(txtLevel, "Lv." + std::to_string(user.level));
    Avatar(picture, user.avatar);
    int cards = 0;
    // Rounds without a record read 0, and records beyond the labels are left out of the card total
    // too. Two rounds of 3 and 2 cards give a total of 5 and zeros in the remaining labels.
    for (std::size_t i = 0; i < txtScores.size(); ++i) {
        if (i < user.bestRecord.size()) {
            SetLabel(txtScores[i], Define::numFormat(user.bestRecord[i].score));
            cards += user.bestRecord[i].card;
        } else {
            SetLabel(txtScores[i], "0");
        }
    }
    SetLabel(txtCardCount, std::to_string(cards));
    SetLabel(txtName, user.name);
    SetLabel(txtScoreTotal, TarnMisc::ToNumberString(user.bestScore));
}

// The active state of objPanelA is the only memory of which side is showing, so the two panels
// have to be switched together.
void RankRow::OnClick() {
    const bool detail = objPanelA && objPanelA->ActiveSelf();
    Show(objPanelA, !detail);
    Show(objPanelB, detail);
}

void RankPopup::Start() {
    TarnPopup::Start();
    // The callbacks are set before ShowTabWorld below, which starts the loading that fills the
    // list.
    if (gridAdapter) {
        gridAdapter->itemHeight = ROW_HEIGHT;
        gridAdapter->createItem = [](engine::Node& content) { return BuildRow(content); };
        gridAdapter->bindItem = [this](engine::Node& item, int index) {
            // The index is checked against the rows held at this moment; an item without a
            // matching row is left unbound.
            if (auto* row = item.GetComponent<RankRow>();
                row && index >= 0 && index < static_cast<int>(_list.rows().size()))
                row->SetData(_list.rows()[index]);
        };
    }
    // Painted by hand because OnRankTypeChanged returns early for the type already set, and
    // Current is set from the start.
    SetGrey(btnPrevious, 0.6f);
    ShowTabWorld();
    SetMyRank();
    parts::PlayOpen(rtPopup);
}

// Polls the position instead of waiting for a scroll event. The repeated calls at the bottom do no
// harm, since RequestNext refuses while a page is loading.
void RankPopup::Update(double) {
    if (scroll && _list.rows().size() > 0) OnScroll(scroll->NormalizedPosition().y);
}

// Takes tournament ids to be consecutive: with 42 as the current one, Previous asks for 41.
int RankPopup::TournamentId() const {
    const auto& t = GameData::Instance().tournamentData;
    const int id = t ? t->tournamentId : 0;
    return _type == RankType::Current ? id : id - 1;
}

// The rows and the adapter's count are cleared together, because bindItem reads the rows by index.
void RankPopup::Reset(tournament::RankingList::Tab tab) {
    _list.Reset(tab);
    if (gridAdapter) gridAdapter->SetCount(0);
}

void RankPopup::ShowTabWorld() {
    // The list starts out on the World tab, so the tab alone can't tell a first call from a
    // repeated one. Without _tabChosen, the call from Start would return here and load nothing.
    if (_tabChosen && _list.tab() == tournament::RankingList::Tab::World) return;
    _tabChosen = true;
    if (myRank) Show(&myRank->GetNode(), true);
    Show(noFriends, false);
    SetGrey(btnFriends, 0.6f);
    SetGrey(btnWorld, 0);
    Reset(tournament::RankingList::Tab::World);
    Load(_list.RequestFirst());
}

void RankPopup::ShowTabFriends() {
    if (_tabChosen && _list.tab() == tournament::RankingList::Tab::Friends) return;
    _tabChosen = true;
    SetGrey(btnWorld, 0.6f);
    SetGrey(btnFriends, 0);
    Reset(tournament::RankingList::Tab::Friends);
    const GameData& data = GameData::Instance();
    // A guest gets an emptied list and no request. The popup is made under this popup's parent, so
    // it is a sibling and not part of this tree.
    if (!data.IsFB()) {
        if (myRank) Show(&myRank->GetNode(), false);
        if (engine::Node* parent = GetNode().Parent()) MakeFromTemplate(POPUP_BE_SOCIAL, *parent);
        return;
    }
    // The own row may have been hidden by an earlier guest visit to this tab.
    if (myRank) Show(&myRank->GetNode(), true);
    if (data.friends.empty()) {
        Show(noFriends, true);
        return;
    }
    Load(_list.RequestFirst());
}

void RankPopup::OnRankTypeChanged(RankType type) {
    if (type == _type) return;
    // Stored before Load, since TournamentId reads it to choose the id to request.
    _type = type;
    SetGrey(btnCurrent, type == RankType::Current ? 0 : 0.6f);
    SetGrey(btnPrevious, type == RankType::Previous ? 0 : 0.6f);
    const auto tab = _list.tab();
    // A guest has no friends list to load, but the new type is kept and applies when the world tab
    // is opened.
    if (tab == tournament::RankingList::Tab::Friends && !GameData::Instance().IsFB()) return;
    Reset(tab);
    Load(_list.RequestFirst());
}

void RankPopup::OnScroll(float y) {
    if (auto begin = _list.RequestNext(y <= 0.0f)) Load(*begin);
}

// The value of begin has to come from RequestFirst or RequestNext, which note it as asked;
// RankingList::Answer ignores a page it isn't waiting for.
void RankPopup::Load(int begin) {
    GameData& data = GameData::Instance();
    api::RequestContext ctx = api::ForPlayer(AppInfo::DeviceContext(), data, std::nullopt);
    const bool friends = _list.tab() == tournament::RankingList::Tab::Friends;
    const api::ApiRequest request = friends ? api::GetFriendsRank(ctx, TournamentId(), begin)
                                            : api::GetWorldRank(ctx, TournamentId(), begin);
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    // The popup can be gone by the time the answer arrives. The handle is tested before a member
    // is touched, and the indicator is hidden ahead of that test so that it doesn't stay up after
    // a closed popup.
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(
        request, [self, this, begin, friends](const std::optional<std::string>& text) {
            if (Indicator* busy = Indicator::Instance()) busy->Hide();
            if (!self.Get()) return;
            const api::ServerAnswer answer = api::ServerAnswer::Check(text);
            std::optional<TournamentLeaderboardModel> page;
            if (answer.IsOk())
                page = friends ? api::ReadFriendsRank(answer) : api::ReadWorldRank(answer);
            const std::size_t before = _list.rows().size();
            // Passed on even when the page is empty after a failure, because this call also ends
            // the loading state.
            _list.Answer(begin, page);
            // A failed or dropped page adds no rows, and the adapter is then left alone.
            if (gridAdapter && _list.rows().size() != before) {
                gridAdapter->SetCount(static_cast<int>(_list.rows().size()));
                gridAdapter->Refresh();
            }
            if (begin == 0 && gridAdapter) gridAdapter->ScrollTo(0);
        });
}

// Filled from GameData and not from the loaded pages, so the row doesn't depend on the tab or on
// how far the list has been scrolled. Without tournament data, rank and scores keep the model's
// defaults.
void RankPopup::SetMyRank() {
    if (!myRank) return;
    const GameData& data = GameData::Instance();
    TournamentUserModel me;
    me.avatar = data.user.avatar;
    me.level = data.user.level;
    me.name = data.user.name;
    if (data.tournamentData) {
        me.bestRecord = data.tournamentData->bestRecord;
        me.rank = data.tournamentData->rank;
        me.bestScore = data.tournamentData->bestScore;
    }
    myRank->SetData(me);
}

RankPopup* BuildRankPopup(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    parts::Veil(root);
    auto* popup = root.AddComponent<RankPopup>();
    engine::Node* panel = parts::Frame(root, "RANKING");
    panel->SetSize({680, 520});
    if (engine::Node* title = panel->Find("txtTitle")) title->SetPosition({0, 226});
    popup->rtPopup = panel;
    // The four tabs share one height and differ in x; the returned node is what SetGrey later
    // tints.
    auto tab = [panel](const char* name, const char* art, float x, std::function<void()> click) {
        return &parts::PictureButton(*panel, name, Art(art), {x, 168}, std::move(click))->GetNode();
    };
    popup->btnWorld = tab("btnWorld", "tab_world", -240, [popup] { popup->ShowTabWorld(); });
    popup->btnFriends = tab("btnFriends", "tab_friends", -85, [popup] { popup->ShowTabFriends(); });
    popup->btnCurrent = tab("btnCurrent", "tab_current", 85,
                            [popup] { popup->OnRankTypeChanged(RankPopup::RankType::Current); });
    popup->btnPrevious = tab("btnPrevious", "tab_previous", 240,
                             [popup] { popup->OnRankTypeChanged(RankPopup::RankType::Previous); });
    engine::Node* view = panel->CreateChild("scroll");
    view->SetPosition({0, -10});
    // With rows 66 high, a view of 264 shows exactly four.
    view->SetSize({580, 264});
    popup->scroll = view->AddComponent<engine::ScrollView>();
    engine::Node* content = view->CreateChild("content");
    popup->scroll->content = content->Handle();
    popup->gridAdapter = view->AddComponent<engine::RecycledList>();
    popup->noFriends = parts::Label(*panel, "noFriends", "No friends here yet", {0, -10}, 24,
                                    parts::PLUM, {500, 40});
    // Built like a list row, so it flips on a click too, but it hangs on the panel and doesn't
    // scroll.
    engine::Node* mine = BuildRow(*panel);
    mine->SetPosition({0, -184});  // clear of the continue button below
    popup->myRank = mine->GetComponent<RankRow>();
    parts::PictureButton(*panel, "btnClose", "art/reward/btn_continue", {0, -250},
                         [popup] { popup->Close(); })
        ->GetNode()
        .SetScale(0.7f);
    return popup;
}

}  // namespace quill
