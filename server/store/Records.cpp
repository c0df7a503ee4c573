#include "server/store/Records.h"

namespace quill::server {

bool Wallet::IsZero() const {
    if (coin || ticket || key) return false;
    for (int64_t n : items)
        if (n) return false;
    return true;
}

const char* LedgerReasonName(LedgerReason reason) {
    switch (reason) {
        case LedgerReason::NewAccount: return "new_account";
        case LedgerReason::DailyLevelBonus: return "daily_level_bonus";
        case LedgerReason::WheelBonus: return "wheel_bonus";
        case LedgerReason::CalendarBonus: return "calendar_bonus";
        case LedgerReason::RewardedVideo: return "rewarded_video";
        case LedgerReason::StartGame: return "start_game";
        case LedgerReason::FinishGame: return "finish_game";
        case LedgerReason::CoinPurchase: return "coin_purchase";
        case LedgerReason::CashPurchase: return "cash_purchase";
        case LedgerReason::Gift: return "gift";
        case LedgerReason::InviteReward: return "invite_reward";
        case LedgerReason::TournamentEntry: return "tournament_entry";
        case LedgerReason::TournamentReward: return "tournament_reward";
        case LedgerReason::OperatorAdjustment: return "operator_adjustment";
    }
    return "unknown";
}

}  // namespace quill::server
