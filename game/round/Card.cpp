/*
 * Runs a player's card on screen, between the rules in _board and the Cell components it builds.
 * Start puts a CardAccess on the node and starts coStart, which deals, builds the cells and, in
 * the hint room, starts the hint loop after two seconds. Clicks and daub checks go into _board;
 * what changes comes back through the CardView overrides, which look a cell up by index and have
 * it draw. A failed claim locks the card through _isBlocked until coBadBingo ends.
 */
#include "game/round/Card.h"

#include <cstdio>

#include "common/records/Define.h"
#include "common/util/Random.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "game/net/GameData.h"
#include "game/net/Static.h"
#include "game/round/CardAccess.h"
#include "game/round/Cell.h"
#include "game/round/GameScene.h"
#include "game/round/RoundHost.h"
#include "game/ui/Widgets.h"

namespace quill {

namespace {
// The hints help only in the first room.
constexpr int HINT_ROOM = 10010;

bool InHintRoom() {
    const auto& theme = GameData::Instance().currentTheme;
    return theme && theme->id == HINT_ROOM;
}
}  // namespace

Card::Card() : _board(this) {}

bool Card::InHintRoom() {
    return quill::InHintRoom();
}

void Card::Start() {
    GetNode().AddComponent<CardAccess>()->card = this;
    StartRoutine(coStart());
}

// A tutorial card leaves at once: it is neither dealt nor given the hint loop here, and gets its
// cells from the InitCard that takes numbers.
engine::Routine Card::coStart() {
    if (isTutorialCard) co_return;
    InitCard();
    co_await engine::WaitSeconds(2);
    if (InHintRoom()) StartRoutine(HintLoop());
}

void Card::InitCard() {
    // In a round the rules have dealt it already.
    if (_board.CellCount() == 0) _board.Deal();
    CreateCells();
}

void Card::InitCard(const std::array<int, CARD_CELL_COUNT>& numbers) {
    _board.SetNumbers(numbers);
    CreateCells();
}

// Builds the cells from scratch, so the board must hold its numbers first: each cell copies its
// number here. The old nodes are destroyed before the list is cleared, since the list is how they
// are found.
void Card::CreateCells() {
    engine::Node& parent = cellGroup ? *cellGroup : GetNode();
    for (Cell* old : _cells) old->GetNode().Destroy();
    _cells.clear();
    for (int i = 0; i < CARD_CELL_COUNT; ++i) {
        // Indexes run down the columns: i = 7 is column 1, row 2, placed at x = 74 - 150 = -76 and
        // y = 160 - 148 = 12.
        const int column = i / 5, row = i % 5;
        engine::Node* node = MakeFromTemplate(GAME_CELL, parent);
        // Without a template a bare node still becomes a cell, so position i in _cells stays the
        // board's cell i.
        if (!node) node = parent.CreateChild("Cell");
        Cell* cell = node->GetComponent<Cell>();
        if (!cell) cell = node->AddComponent<Cell>();
        node->SetScale(1.0f);
        node->SetPosition({74.0f * column - 150.0f, 160.0f - 74.0f * row});
        cell->card = this;
        cell->SetIndex(i);
        cell->SetNumber(_board.Cell(i).number);
        if (i == CARD_CENTER_INDEX) cell->SetIsCenter(true);
        _cells.push_back(cell);
    }
}

Cell* Card::GetCell(int index) const {
    // Null for an index out of range, and for any index before the cells are built; the CardView
    // overrides rely on this to drop such reports.
    return index >= 0 && index < CellCount() ? _cells[index] : nullptr;
}

void Card::SetCardNumber(int num) {
    _cardNumber = num;
    SetLabel(txtCardNumber, std::to_string(num));
}

void Card::SetItemIndex(CellItem item, int index) {
    _board.SetItemIndex(item, index);
}

// OnClickBingo turns clicks away as well from here on, so the greyed button is not the only guard.
void Card::SetAutoDaub() {
    _board.SetAutoDaub();
    SetInteractable(btnBingo, false);
    SetSprite(btnBingo, spBingoAuto, false);
}

void Card::OnNumberCalled(int number) {
    const int column = CardGrid::ColumnOf(number);
    // A number outside the five columns lights nothing, and the test keeps the index inside
    // lights.
    if (column < 0 || column > 4) return;
    engine::Node* light = lights[column];
    if (!light) return;
    light->SetActive(true);
    CallLater(4.0, [light] { light->SetActive(false); });
}

void Card::OnClickBingo() {
    if (_isBlocked || _board.IsAutoDaub()) return;
    // False from the board means a failed claim, which starts the penalty.
    if (!_board.OnClickBingo()) StartRoutine(coBadBingo());
}

engine::Routine Card::coBadBingo() {
    engine::LogInfo("Bad Bingo");
    _isBlocked = true;
    SetInteractable(btnBingo, false);
    SetSprite(btnBingo, spBingoGray, false);
    Show(badBingo, true);
    RoundHost& host = RoundHost::Current();
    host.PlayVoice("BadBingo" + std::to_string(Random::Range(1, 2)));
    host.PlayEffect("BadBingo");
    // 00:05 down to 00:00: six seconds locked in all.
    for (int t = static_cast<int>(Define::BadBingoDuration); t >= 0; --t) {
        char text[16];
        std::snprintf(text, sizeof text, "00:%02d", t);
        SetLabel(txtBadBingoTime, text);
        co_await engine::WaitSeconds(1);
    }
    _isBlocked = false;
    SetInteractable(btnBingo, true);
    SetSprite(btnBingo, spBingoDefault, false);
    Show(badBingo, false);
}

engine::Routine Card::HintLoop() {
    for (;;) {
        co_await engine::NextFrame();
        // Ends the loop for good, as coStart is the one place that starts it.
        if (_board.IsBingo() || _board.IsAutoDaub()) co_return;
        if (_board.CheckBingo() && imgHint) {
            if (!_isShowingHint) {
                _isShowingHint = true;
                imgHint->SetActive(true);
            }
            // Eight legs of 0.5 s take 4 s, so the pulse is over before the next pass about 5 s
            // later, and the even count brings the alpha back to where it began.
            engine::DoFade(*imgHint, 0.2f, 0.5)->SetLoops(8, engine::LoopType::Yoyo);
        }
        co_await engine::WaitSeconds(5);
    }
}

// Plays a collected item: it grows for 0.5 s, fades for 0.1 s and is then destroyed. The other
// items, None included, are turned away here, so OnGoodDaub can pass on whatever it was given.
void Card::ItemGetAnimation(CellItem item, engine::Vec2 position) {
    if (item != CellItem::Exp && item != CellItem::Chest && item != CellItem::Key &&
        item != CellItem::Coin)
        return;
    if (_board.IsBingo()) return;
    engine::Node* fx = MakeFromTemplate(ITEM_ANIMATION, GetNode());
    if (!fx) return;
    SetSprite(fx, Cell::ItemSprite(item));
    fx->SetAsLastSibling();
    fx->SetPosition(position);
    fx->SetScale(1.0f);
    auto seq = engine::NewSequence(*fx);
    seq->Append(engine::DoScale(*fx, 1.5f, 0.5));
    seq->Append(engine::DoFade(*fx, 0.0f, 0.1));
    engine::NodeHandle handle = fx->Handle();
    // The handle is asked again at the end because the node may be gone by then.
    seq->OnComplete([handle] {
        if (auto* n = handle.Get()) n->Destroy();
    });
}

// The reverse of ItemGetAnimation: the picture starts large and half clear and shrinks onto the
// cell. It does not filter items, so the caller must keep None out.
void Card::ItemSetAnimation(CellItem item, engine::Vec2 position) {
    if (_board.IsBingo()) return;
    engine::Node* fx = MakeFromTemplate(ITEM_ANIMATION, GetNode());
    if (!fx) return;
    SetSprite(fx, Cell::ItemSprite(item));
    fx->SetAsLastSibling();
    fx->SetPosition(position);
    fx->SetColor({1, 1, 1, 0.5f});
    fx->SetScale(1.5f);
    auto seq = engine::NewSequence(*fx);
    seq->Append(engine::DoScale(*fx, 1.0f, 0.5));
    seq->Append(engine::DoFade(*fx, 0.0f, 0.1));
    engine::NodeHandle handle = fx->Handle();
    seq->OnComplete([handle] {
        if (auto* n = handle.Get()) n->Destroy();
    });
}

void Card::OnCellItemChanged(int index, CellItem item) {
    Cell* cell = GetCell(index);
    if (!cell) return;
    cell->ShowItem(item);
    if (item != CellItem::None) ItemSetAnimation(item, cell->GetNode().Position());
}

void Card::OnCellDaubed(int index, bool isAutoDaub) {
    if (Cell* cell = GetCell(index)) cell->ShowDaub(isAutoDaub);
}

void Card::OnCellUndaubed(int index) {
    if (Cell* cell = GetCell(index)) cell->ShowUndaub();
}

void Card::OnChargePower() {
    if (Static::gameScene) Static::gameScene->ChargePower();
}

// The sound depends on the item collected, while the cell's ring and EXP label follow for every
// good daub, with or without an item.
void Card::OnGoodDaub(int index, CellItem collected, int exp) {
    Cell* cell = GetCell(index);
    if (!cell) return;
    RoundHost& host = RoundHost::Current();
    switch (collected) {
        case CellItem::Exp:
            host.PlayEffect("EarnExp");
            break;
        case CellItem::Chest:
            host.PlayEffect("EarnChest");
            break;
        case CellItem::Key:
            host.PlayEffect("EarnKey");
            break;
        case CellItem::Coin:
            host.PlayEffect("EarnCoin");
            break;
        default:
            break;
    }
    ItemGetAnimation(collected, cell->GetNode().Position());
    cell->ShowGoodDaub(exp);
}

// The cells and the claim button are hidden first, then the scene is told, and the bingo picture
// comes on last.
void Card::OnBingo() {
    Show(cellGroup, false);
    Show(btnBingo, false);
    if (Static::gameScene) Static::gameScene->Bingo(true);
    Show(bingo, true);
}

}  // namespace quill
