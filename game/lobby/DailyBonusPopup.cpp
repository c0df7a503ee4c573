/*
 * Shows the tickets of the daily level bonus and sends the collect request when the button is
 * pressed. Start works the figures out from the local game data, while the amount that flies to
 * the top bar is measured from the player record the server returns. _collecting covers the time
 * between click and answer and blocks both a second request and the back key. The answer updates
 * GameData first and then looks the popup up again, closing it or making it usable once more.
 */
#include "game/lobby/DailyBonusPopup.h"

#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/ui/Button.h"
#include "game/lobby/PlayerRequest.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/topbar/FlyToTopBar.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/PopupParts.h"

namespace quill {

namespace {

void SetCollectEnabled(engine::Node* button, bool on) {
    if (!button) return;
    if (auto* b = button->GetComponent<engine::Button>()) b->SetInteractable(on);
}

}  // namespace

DailyBonusPopup::Amounts DailyBonusPopup::Compute(int dailyBonusDefault, int userLevel,
                                                  int completeCollections, int multiplier) {
    Amounts a;
    // Whole-number division adds one ticket per ten full levels. With a default of 5, level 27, 3
    // complete collections and a multiplier of 2, level is 5 + 2 = 7, collection is 3 * 2 = 6 and
    // total is 13.
    a.level = dailyBonusDefault + userLevel / 10;
    a.collection = completeCollections * multiplier;
    a.total = a.level + a.collection;
    return a;
}

std::string DailyBonusPopup::AmountText(int amount) {
    return "x " + TarnMisc::ToNumberString(amount);
}

void DailyBonusPopup::Start() {
    TarnPopup::Start();
    const GameData& data = GameData::Instance();
    const Amounts a = Compute(data.serverConfig.dailyBonusDefault, data.user.level,
                              data.userCollection.GetCompleteCount(),
                              data.serverConfig.collectionBonusMultiplier);
    parts::SetText(txtLevelBonus, AmountText(a.level));
    parts::SetText(txtCollectionBonus, AmountText(a.collection));
    parts::SetText(txtTotalTicket, AmountText(a.total));
    parts::PlayOpen(anim);
}

void DailyBonusPopup::OnBackButtonPressed() {
    if (_collecting) return;
    parts::PlayClose(*this, anim, _closing);
}

void DailyBonusPopup::OnClickCollect() {
    if (_collecting) return;
    _collecting = true;
    SetCollectEnabled(btnCollect, false);
    // The callback captures a handle instead of this, because the popup can be destroyed before
    // the answer arrives.
    engine::NodeHandle self = GetNode().Handle();
    engine::World* world = GetWorld();
    TarnWWW::Instance().Send(
        api::CollectDailyLevelBonus(PlayerRequestContext()),
        [self, world](const std::optional<std::string>& text) {
            if (world) Indicator::Instance(*world).Hide();
            // The records are the player's even if the popup has gone
            // meanwhile.
            const api::ServerAnswer answer = api::ServerAnswer::Check(text);
            // Must be read before ApplyUserAnswer replaces the player record, or the difference
            // flown below would come out as zero.
            const int ticketsBefore = GameData::Instance().user.ticket;
            const api::UserOutcome out = api::ApplyUserAnswer(answer, GameData::Instance());
            const bool refused = api::ApplyBonusRefusal(answer, GameData::Instance());
            engine::Node* node = self.Get();
            auto* popup =
                node && !node->IsDestroyed() ? node->GetComponent<DailyBonusPopup>() : nullptr;
            if (!popup) return;
            popup->_collecting = false;
            if (refused) {
                // Retrying cannot succeed; the lobby goes on.
                parts::PlayClose(*popup, popup->anim, popup->_closing);
                return;
            }
            // No new player record means nothing to animate, so the button comes back for another
            // try.
            if (!out.ok || !out.userReplaced) {
                SetCollectEnabled(popup->btnCollect, true);
                return;
            }
            FlyToTopBar(*world, popup->btnCollect, ShopProductType::Ticket,
                        GameData::Instance().user.ticket - ticketsBefore);
            parts::PlayClose(*popup, popup->anim, popup->_closing);
        });
}

}  // namespace quill
