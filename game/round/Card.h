#pragma once
// One of the player's bingo cards on screen: 25 cells, the claim button, the
// five column lights, the hint highlight and the bad-bingo banner. The rules
// are the card's `CardBoard`; this component deals on its first frame,
// draws what the rules report and tells the round scene about daubs and the
// bingo.
#include <array>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/node/Component.h"
#include "engine/routine/Routine.h"
#include "game/round/CardBoard.h"

namespace quill {

class Cell;

class Card : public engine::Component, private CardView {
  public:
    static constexpr const char* GAME_CELL = "GAME_CELL";
    static constexpr const char* ITEM_ANIMATION = "ITEM_ANIMATION";

    // Layout.
    engine::Node* cellGroup = nullptr;  // the cells go here (the card itself when absent)
    engine::Node* bingo = nullptr;
    engine::Node* badBingo = nullptr;
    engine::Node* txtBadBingoTime = nullptr;
    engine::Node* btnBingo = nullptr;
    engine::Node* txtCardNumber = nullptr;
    engine::Node* imgHint = nullptr;
    std::array<engine::Node*, 5> lights{};
    std::string spBingoDefault = "bingoDefault";
    std::string spBingoGray = "bingoGray";
    std::string spBingoAuto = "bingoAuto";
    bool isTutorialCard = false;

    Card();

    // The first room, where cards and cells hint at what to do next.
    static bool InHintRoom();

    void Start() override;

    void SetCardNumber(int num);
    int CardNumber() const { return _cardNumber; }

    void SetDefaultItems() { _board.SetDefaultItems(); }
    void SetItem(CellItem item) { _board.SetItem(item); }
    void SetItem(ItemType item) { _board.SetItem(item); }
    void SetItemIndex(CellItem item, int index);

    void SetAutoDaub();
    bool IsAutoDaub() const { return _board.IsAutoDaub(); }
    void CheckAutoDaub(int number) { _board.CheckAutoDaub(number); }
    // The column light of every called number, held or not, for 4 s.
    void OnNumberCalled(int number);

    // Bound to the claim button: a bingo, or the six-second penalty.
    void OnClickBingo();
    void Bingo() { _board.Bingo(); }
    void InstantBingo() { _board.Bingo(); }
    void Bomb(int cellIndex) { _board.Bomb(cellIndex); }
    bool IsBingo() const { return _board.IsBingo(); }
    // True while the claim button is locked by a failed claim.
    bool IsBlocked() const { return _isBlocked; }

    // Cells exist once the card has dealt (or the tutorial laid them out).
    void InitCard();
    // Lays out given numbers instead of dealing (the tutorial).
    void InitCard(const std::array<int, CARD_CELL_COUNT>& numbers);
    Cell* GetCell(int index) const;
    int CellCount() const { return static_cast<int>(_cells.size()); }

    CardBoard& Board() { return _board; }
    const CardBoard& Board() const { return _board; }

    void ItemGetAnimation(CellItem item, engine::Vec2 position);
    void ItemSetAnimation(CellItem item, engine::Vec2 position);

    engine::Routine coBadBingo();

  private:
    engine::Routine coStart();
    engine::Routine HintLoop();
    void CreateCells();

    // CardView.
    void OnCellItemChanged(int index, CellItem item) override;
    void OnCellDaubed(int index, bool isAutoDaub) override;
    void OnCellUndaubed(int index) override;
    void OnChargePower() override;
    void OnGoodDaub(int index, CellItem collected, int exp) override;
    void OnBingo() override;

    CardBoard _board;
    std::vector<Cell*> _cells;
    int _cardNumber = 0;
    bool _isBlocked = false;
    bool _isShowingHint = false;
};

}  // namespace quill
