/*
 * Shows one cell and passes its tap to the card's board. Daub and item state is read from the
 * board at _index each time, so the card must set card and _index before the cell can answer. The
 * Show methods only draw: they run when the card reports a change and leave the rules alone. A
 * separate hint loop starts two seconds in, and only in the hint room.
 */
#include "game/round/Cell.h"

#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "game/net/GameData.h"
#include "game/round/Card.h"
#include "game/round/RoundHost.h"
#include "game/ui/Access.h"
#include "game/ui/Widgets.h"

namespace quill {

namespace {
constexpr const char* CELL_EXP = "CELL_EXP";
constexpr int HINT_ROOM = 10010;
const engine::Color BLACK{0, 0, 0, 1};
}  // namespace

void Cell::Start() {
    // The cell comes in as a parameter because a coroutine keeps its parameters in its own frame,
    // while captures would die with this temporary lambda at the first wait.
    StartRoutine([](Cell* self) -> engine::Routine {
        co_await engine::WaitSeconds(2);
        const auto& theme = GameData::Instance().currentTheme;
        if (theme && theme->id == HINT_ROOM) self->StartRoutine(self->HintLoop());
    }(this));
}

void Cell::SetNumber(int number) {
    _number = number;
    SetLabel(txtNumber, std::to_string(number));
}

// Gives None while the cell has no card or the board is not dealt.
CellItem Cell::GetItem() const {
    return card && _index < card->Board().CellCount() ? card->Board().Cell(_index).item
                                                      : CellItem::None;
}

bool Cell::IsDaub() const {
    return card && _index < card->Board().CellCount() && card->Board().Cell(_index).isDaub;
}

void Cell::SetIsCenter(bool center) {
    _isCenter = center;
    if (center && imgCenter) {
        SetSprite(imgCenter, ItemSprite(CellItem::Daub), true);
        imgCenter->SetActive(true);
    }
}

bool Cell::IsFreeDaub() const {
    return card && card->Board().IsFreeDaub(_index);
}

bool Cell::IsValidNumber() const {
    return card && card->Board().IsValidNumber(_index);
}

void Cell::OnClick() {
    if (card) card->Board().OnClick(_index);
}

std::string Cell::ItemSprite(CellItem item) {
    switch (item) {
        case CellItem::Exp:
            return "cellItemExp";
        case CellItem::Chest:
            return "cellItemChest";
        case CellItem::Key:
            return "cellItemKey";
        case CellItem::Coin:
            return "cellItemCoin";
        case CellItem::Daub:
            return "cellItemFreeDaub";
        case CellItem::Bomb:
            return "cellItemBomb";
        case CellItem::Instant:
            return "cellItemInstantBingo";
        case CellItem::None:
            break;
    }
    return {};
}

void Cell::ShowItem(CellItem item) {
    if (item == CellItem::None) {
        Show(imgItem, false);
        return;
    }
    SetSprite(imgItem, ItemSprite(item), true);
    // A free daub stands in for the number.
    if (item == CellItem::Daub) Show(txtNumber, false);
    Show(imgItem, true);
}

// The mark lands at 1.5 times its size and settles in 0.2 s as the number turns white. Auto daubs
// make no sound.
void Cell::ShowDaub(bool isAutoDaub) {
    if (imgDaub) {
        imgDaub->SetActive(true);
        imgDaub->SetScale(1.5f);
        engine::DoScale(*imgDaub, 1.0f, 0.2)->SetEase(engine::Ease::OutSine);
    }
    if (txtNumber) engine::DoColor(*txtNumber, engine::Color::White(), 0.2);
    if (!isAutoDaub) RoundHost::Current().PlayEffect("Daub");
}

void Cell::ShowUndaub() {
    RoundHost::Current().PlayEffect("Undaub");
    if (imgDaub) {
        // A daub tween still running would pull the scale back up against this one, so it is
        // stopped first.
        engine::KillTweens(*imgDaub);
        engine::NodeHandle mark = imgDaub->Handle();
        // The mark is switched off only once it has shrunk away, and ShowDaub sets its scale again
        // before the next use.
        engine::DoScale(*imgDaub, 0.0f, 0.2)->SetEase(engine::Ease::OutSine)->OnComplete([mark] {
            if (auto* n = mark.Get()) n->SetActive(false);
        });
    }
    if (txtNumber) {
        engine::KillTweens(*txtNumber);
        engine::DoColor(*txtNumber, BLACK, 0.2);
    }
}

void Cell::ShowGoodDaub(int exp) {
    // The ring is a flash: reduced motion goes without it.
    if (outline && !access::ReducedMotion()) {
        engine::NodeHandle ring = outline->Handle();
        // The wait of 0.25 s lets the 0.2 s daub animation finish before the ring appears. The
        // node is looked up through its handle in each callback, as it may be gone by then.
        CallLater(0.25, [ring] {
            engine::Node* n = ring.Get();
            if (!n) return;
            n->SetScale(1.0f);
            n->SetColor(engine::Color::White());
            n->SetActive(true);
            engine::DoScale(*n, 1.2f, 0.4)->SetEase(engine::Ease::OutBack);
            engine::DoFade(*n, 0.0f, 0.5)->OnComplete([ring] {
                if (auto* r = ring.Get()) r->SetActive(false);
            });
        });
    }
    // The EXP label is outside the test above, so it appears with reduced motion too.
    if (engine::Node* label = MakeFromTemplate(CELL_EXP, GetNode())) {
        label->SetScale(1.0f);
        SetLabel(label->Find("text"), "+" + std::to_string(exp) + " EXP");
    }
}

// Runs without end and looks at the cell afresh on each pass, so a number called later is picked
// up by itself.
engine::Routine Cell::HintLoop() {
    for (;;) {
        if (IsValidNumber() && !IsDaub() && !IsFreeDaub() && imgHint) {
            if (!_isShowingHint) {
                _isShowingHint = true;
                imgHint->SetActive(true);
            }
            if (access::ReducedMotion()) {
                imgHint->SetAlpha(0.5f);  // held, not pulsed
            } else {
                // Eight legs of 0.5 s last 4 s, which fits in the 5 s wait, so pulses don't
                // overlap.
                engine::DoFade(*imgHint, 0.5f, 0.5)->SetLoops(8, engine::LoopType::Yoyo);
            }
        } else if (_isShowingHint && access::ReducedMotion()) {
            // imgHint needs no test here: _isShowingHint is set only where it was found to be
            // present.
            imgHint->SetAlpha(0);
        }
        // A held hint goes as soon as the cell is daubed.
        co_await engine::WaitSeconds(access::ReducedMotion() ? 0.5 : 5);
    }
}

}  // namespace quill
