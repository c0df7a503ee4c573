/*
 * Converts stored rows' values to text and back, and tests whether a wallet holds anything. Best
 * rounds and chests each have a writer and a reader sharing one format, so a change on one side
 * needs the same change on the other, and text already stored must stay readable. Missing parts
 * are tolerated, but a part that is not a number makes std::stoll or std::stoi throw.
 */
#include "server/store/Records.h"

namespace quill::server {

// A negative amount counts as non-zero, so a delta of -5 coins is not zero.
bool Wallet::IsZero() const {
    if (coin || ticket || key) return false;
    for (int64_t n : items)
        if (n) return false;
    return true;
}

// These strings are stored in the ledger; changing one splits old rows from new ones.
const char* LedgerReasonName(LedgerReason reason) {
    switch (reason) {
        case LedgerReason::NewAccount:
            return "new_account";
        case LedgerReason::DailyLevelBonus:
            return "daily_level_bonus";
        case LedgerReason::WheelBonus:
            return "wheel_bonus";
        case LedgerReason::CalendarBonus:
            return "calendar_bonus";
        case LedgerReason::RewardedVideo:
            return "rewarded_video";
        case LedgerReason::StartGame:
            return "start_game";
        case LedgerReason::FinishGame:
            return "finish_game";
        case LedgerReason::CoinPurchase:
            return "coin_purchase";
        case LedgerReason::CashPurchase:
            return "cash_purchase";
        case LedgerReason::Gift:
            return "gift";
        case LedgerReason::InviteReward:
            return "invite_reward";
        case LedgerReason::TournamentEntry:
            return "tournament_entry";
        case LedgerReason::TournamentReward:
            return "tournament_reward";
        case LedgerReason::OperatorAdjustment:
            return "operator_adjustment";
    }
    return "unknown";
}

std::string RecordsText(const std::vector<std::pair<int64_t, int>>& records) {
    std::string out;
    for (const auto& [score, cards] : records) {
        if (!out.empty()) out += ',';
        out += std::to_string(score) + ':' + std::to_string(cards);
    }
    return out;
}

std::vector<std::pair<int64_t, int>> RecordsFromText(const std::string& text) {
    // "900:2,750:1" becomes {900, 2} and {750, 1}, in the order written; empty text gives an empty
    // list.
    std::vector<std::pair<int64_t, int>> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        size_t colon = item.find(':');
        // An item without a colon, such as the gap in a doubled comma, is skipped.
        if (colon != std::string::npos)
            out.emplace_back(std::stoll(item.substr(0, colon)), std::stoi(item.substr(colon + 1)));
        start = end + 1;
    }
    return out;
}

std::string ChestText(const std::array<int, 6>& chest) {
    std::string out;
    for (int n : chest) out += (out.empty() ? "" : ",") + std::to_string(n);
    return out;
}

std::array<int, 6> ChestFromText(const std::string& text) {
    std::array<int, 6> out{};
    size_t start = 0;
    for (int i = 0; i < 6 && start <= text.size(); ++i) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        // An empty slot keeps its 0: "1,,3" gives 1, 0, 3, 0, 0, 0. Numbers after the sixth are
        // ignored.
        if (end > start) out[i] = std::stoi(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace quill::server
