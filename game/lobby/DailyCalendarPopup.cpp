/*
 * Runs one day of the calendar from opening to closing. Start copies the day and its prizes out of
 * GameData, and the later steps work from those copies because the collect answer may already have
 * moved GameData on. A successful collect plays the day's animation, whose end calls
 * OnCollectAnimationFinished. From there a plain day flies its prizes and closes with the
 * animation, while a chest day goes through OpenChest and ShowChestPrizes and closes once the
 * chest popup has closed. The delayed steps check a node handle before they touch the popup.
 */
#include "game/lobby/DailyCalendarPopup.h"

#include <string>

#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "game/lobby/BonusRewards.h"
#include "game/lobby/DailyCalendarItemPopup.h"
#include "game/lobby/LobbyHost.h"
#include "game/lobby/PlayerRequest.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/PopupParts.h"

namespace quill {

namespace {

const char* const CHEST_TEMPLATES[] = {
    PrefabPool::DAILY_CALENDAR_DAY_8, PrefabPool::DAILY_CALENDAR_DAY_15,
    PrefabPool::DAILY_CALENDAR_DAY_22, PrefabPool::DAILY_CALENDAR_DAY_30};

// Swaps the first {0} for the day, so "Reward Daily Close {0} Gift" with 3 becomes "Reward Daily
// Close 3 Gift". The format must contain {0}: without it find returns npos and replace throws.
std::string WithDay(const char* format, int day) {
    std::string s = format;
    s.replace(s.find("{0}"), 3, std::to_string(day));
    return s;
}

engine::Image* ImageOf(engine::Node* node) {
    return node ? node->GetComponent<engine::Image>() : nullptr;
}

}  // namespace

int DailyCalendarPopup::ChestIndex(int day) {
    for (std::size_t i = 0; i < CHEST_DAYS.size(); ++i) {
        if (CHEST_DAYS[i] == day) return static_cast<int>(i);
    }
    return -1;
}

std::string DailyCalendarPopup::AmountText(const std::vector<DailyWheelDataModel>& prizes) {
    std::string text;
    for (const DailyWheelDataModel& prize : prizes) {
        if (!text.empty()) text += " + ";
        text += TarnMisc::ToNumberString(prize.value);
    }
    return text;
}

void DailyCalendarPopup::Start() {
    TarnPopup::Start();
    GameData& data = GameData::Instance();
    bonusData = data.dailyCalendarData;
    // calendarBonusDay counts from zero and both days from one: 14 gives weekday 14 % 7 + 1 = 1
    // and month day 14 % 30 + 1 = 15, a chest day.
    weeklyDay = WeeklyDay(data.bonusTime.calendarBonusDay);
    monthlyDay = MonthlyDay(data.bonusTime.calendarBonusDay);
    // The bar opens at the days already collected, leaving today's step for the collect animation.
    // On day 15 it stands at 14 / 30.
    if (engine::Image* bar = ImageOf(imgProgress)) bar->SetFillAmount((monthlyDay - 1) / 30.0f);
    if (rtProgressHead) rtProgressHead->SetPosition({HeadX(monthlyDay - 1), 0});
    // Chests already opened this month stay away.
    for (std::size_t i = 0; i < giftBoxes.size(); ++i) {
        // The comparison is strict, so today's chest stays visible: on day 15 the box of day 8 is
        // hidden and the box of day 15 is not.
        if (monthlyDay > CHEST_DAYS[i] && CHEST_DAYS[i] != 30) parts::Show(giftBoxes[i], false);
    }
    // What the server pays today, never what the art was drawn with.
    const std::string today = bonusData ? AmountText(bonusData->weekly) : "";
    for (std::size_t i = 0; i < txtWeeklyValues.size(); ++i) {
        const bool shown = static_cast<int>(i) + 1 == weeklyDay && !today.empty();
        parts::SetText(txtWeeklyValues[i], shown ? today : "");
        parts::Show(txtWeeklyValues[i], shown);
    }
    if (anim) anim->Play(WithDay("Reward Daily Open {0}", weeklyDay));
    FadeBlack(BLACK_ALPHA, 0);
}

void DailyCalendarPopup::FadeBlack(float alpha, double delay) {
    if (!imgBlack) return;
    auto tween = engine::DoFade(*imgBlack, alpha, BLACK_SECONDS);
    // A delay of zero or less leaves the tween to start without one.
    if (delay > 0) tween->SetDelay(delay);
}

void DailyCalendarPopup::OnClickCollect() {
    if (isCollected) return;
    // Set before the request goes out, so a second click sends nothing and the back key is blocked
    // too. Only a failed answer clears it again.
    isCollected = true;
    engine::World* world = GetWorld();
    if (world) Indicator::Instance(*world).Show(true);
    const int day = GameData::Instance().bonusTime.calendarBonusDay;
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(
        api::CollectCalendarBonus(PlayerRequestContext(), day),
        [self, world](const std::optional<std::string>& text) {
            if (world) Indicator::Instance(*world).Hide();
            // Timers and calendar data of an OK answer apply even without a player record.
            const api::ServerAnswer answer = api::ServerAnswer::Check(text);
            // GameData is brought up to date before the popup is looked up, so the player keeps
            // the result even when the popup has gone.
            const api::UserOutcome out = api::ApplyUserAnswer(answer, GameData::Instance());
            const bool refused = api::ApplyBonusRefusal(answer, GameData::Instance());
            engine::Node* node = self.Get();
            auto* popup =
                node && !node->IsDestroyed() ? node->GetComponent<DailyCalendarPopup>() : nullptr;
            if (!popup) return;
            if (refused) {
                // Retrying cannot succeed; the lobby goes on.
                popup->Close();
                return;
            }
            if (!out.ok || !out.userReplaced) {
                popup->isCollected = false;
                return;
            }
            // The popup's own weeklyDay is used, so the animation matches the day that was
            // collected.
            if (popup->anim) popup->anim->Play(WithDay("Reward Daily {0}", popup->weeklyDay));
            LobbyHost::Current().PlayEffect("ChestKey", 0.5f);
        });
}

void DailyCalendarPopup::OnBackButtonPressed() {
    if (!isCollected) Close();
}

void DailyCalendarPopup::OnCollectAnimationFinished() {
    // Both the bar and its head move on by one day. On day 15 the fill goes from 14 / 30 to 15 /
    // 30 and the head ends at 15 * 506 / 30 - 249 = 4.
    if (engine::Image* bar = ImageOf(imgProgress))
        engine::DoFillAmount(*bar, monthlyDay / 30.0f, BAR_SECONDS);
    if (rtProgressHead) engine::DoMoveX(*rtProgressHead, HeadX(monthlyDay), BAR_SECONDS);
    LobbyHost& host = LobbyHost::Current();
    host.PlayEffect("ChestCollection");
    const int chest = ChestIndex(monthlyDay);
    if (chest >= 0) {
        // The day's prizes don't fly yet on this path; the chest popup sends them together with
        // the chest's own.
        OpenChest(chest);
        return;
    }
    if (anim) anim->Play(WithDay("Reward Daily Close {0}", weeklyDay));
    FadeBlack(0, 1.8333334);
    engine::World* world = GetWorld();
    if (!world) return;
    FlyPrizes(*world, &GetNode(),
              bonusData ? bonusData->weekly : std::vector<DailyWheelDataModel>{}, false);
    // Without its animation the popup closes here, so the lobby's chain goes on.
    if (!anim) Close();
}

void DailyCalendarPopup::OpenChest(int chest) {
    parts::Show(giftBoxes[chest], false);
    if (anim) anim->Play(WithDay("Reward Daily Close {0} Gift", weeklyDay));
    engine::World* world = GetWorld();
    engine::Node* parent = GetNode().Parent();
    // The effect hangs on the popup's parent, so it isn't tied to the popup's own lifetime.
    if (world && parent) {
        if (engine::Node* effect =
                world->GetTemplates().Instantiate(CHEST_TEMPLATES[chest], *parent)) {
            if (auto* a = effect->GetComponent<engine::Animator>()) {
                a->Play("Day" + std::to_string(CHEST_DAYS[chest]) + " Open");
            }
            engine::NodeHandle h = effect->Handle();
            // Removes the effect after five seconds; the handle covers the case that it has been
            // destroyed by then.
            effect->CallLater(5, [h] {
                if (engine::Node* n = h.Get()) n->Destroy();
            });
        }
    }
    LobbyHost::Current().PlayEffect("ItemDrop");
    engine::NodeHandle self = GetNode().Handle();
    // The handle is tested before this is used, since the popup may be gone when the delay ends.
    GetNode().CallLaterRealtime(CHEST_POPUP_DELAY, [self, this] {
        if (self.Get()) ShowChestPrizes();
    });
}

void DailyCalendarPopup::ShowChestPrizes() {
    engine::Node* parent = GetNode().Parent();
    if (!parent) return;
    auto* popup =
        TarnPopup::Create<DailyCalendarItemPopup>(PrefabPool::POPUP_DAILY_CALENDAR_ITEM, *parent);
    engine::NodeHandle self = GetNode().Handle();
    // The common ending of a chest day: fade the black backdrop out, then close. It checks the
    // handle at both stages because each runs later than the call that set it up.
    auto finish = [self, this] {
        if (!self.Get()) return;
        if (!imgBlack) {
            Close();
            return;
        }
        engine::DoFade(*imgBlack, 0, BLACK_SECONDS)->OnComplete([self, this] {
            if (self.Get()) Close();
        });
    };
    if (!popup) {
        // No chest popup in this build: finish as its close would.
        finish();
        return;
    }
    popup->SetData(bonusData);
    // Closing the chest popup is what lets this one finish, so the calendar stays open behind it
    // until the prizes are collected.
    popup->onClose = finish;
    LobbyHost::Current().PlayEffect("OpenChest");
}

}  // namespace quill
