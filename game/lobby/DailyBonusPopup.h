#pragma once
// The daily level bonus: the tickets about to be received, split into a
// level part and a collection part, collected with one button. A collect
// the server accepted with a player record closes it with the ticket
// animation; a refusal (collected on another device, not due) closes it at
// once with the server's timers. The back key closes it while no collect is
// on its way, so a player whose collect keeps failing is never stuck.
#include "game/ui/TarnPopup.h"

namespace quill {

class DailyBonusPopup : public TarnPopup {
  public:
    engine::Node* anim = nullptr;  // the panel that opens and closes
    engine::Node* txtLevelBonus = nullptr;
    engine::Node* txtCollectionBonus = nullptr;
    engine::Node* txtTotalTicket = nullptr;
    engine::Node* btnCollect = nullptr;

    struct Amounts {
        int level = 0;
        int collection = 0;
        int total = 0;
    };
    // What the popup shows for this player; the server decides what it pays.
    static Amounts Compute(int dailyBonusDefault, int userLevel, int completeCollections,
                           int multiplier);
    // "x 1,234".
    static std::string AmountText(int amount);

    void Start() override;
    void OnClickCollect();
    void OnBackButtonPressed() override;

  private:
    bool _closing = false;
    bool _collecting = false;
};

}  // namespace quill
