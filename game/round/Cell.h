#pragma once
// One cell of a player's card on screen: its number, item picture, daub mark,
// the ring flashed on a good daub and the hint highlight. The rules live in
// the card's `CardBoard`; a cell forwards its tap and shows what the card
// tells it.
#include <string>

#include "common/records/Enums.h"
#include "engine/node/Component.h"
#include "engine/routine/Routine.h"

namespace quill {

class Card;

class Cell : public engine::Component {
  public:
    // Layout.
    engine::Node* txtNumber = nullptr;
    engine::Node* imgItem = nullptr;
    engine::Node* imgDaub = nullptr;
    engine::Node* outline = nullptr;
    engine::Node* imgCenter = nullptr;
    engine::Node* imgHint = nullptr;
    Card* card = nullptr;

    void Start() override;

    void SetNumber(int number);
    int GetNumber() const { return _number; }
    void SetIndex(int index) { _index = index; }
    int GetIndex() const { return _index; }
    CellItem GetItem() const;
    bool IsDaub() const;
    bool IsCenter() const { return _isCenter; }
    void SetIsCenter(bool center);
    bool IsFreeDaub() const;
    bool IsValidNumber() const;

    // Bound to the cell's button.
    void OnClick();

    // What the card shows (called by the card as its rules run).
    void ShowItem(CellItem item);
    void ShowDaub(bool isAutoDaub);
    void ShowUndaub();
    void ShowGoodDaub(int exp);

    // The picture of a cell item in the sprite pool; empty for None.
    static std::string ItemSprite(CellItem item);

  private:
    engine::Routine HintLoop();

    int _number = 0;
    int _index = 0;
    bool _isCenter = false;
    bool _isShowingHint = false;
};

}  // namespace quill
