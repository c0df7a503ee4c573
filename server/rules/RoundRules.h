#pragma once
// A round is framed by startGame (charges the cards and auto-daub) and
// finishGame (credits what the report says, if the room's rules could pay
// it). The client sends no round id: a report belongs to the account's last
// started round, and a repeated report of a credited round changes nothing.

#include "server/rules/RulesContext.h"

namespace quill::server {

struct RoundReport {
    int themeId, cardCount, bingoCount, daubCount;
    int64_t earnExp, earnCoin, earnTicket, earnKey;
    int earnCollection;
    int64_t usedTicket, usedKey;
    std::array<int64_t, 6> usedItems;  // PowerItem order
    int autoDaubCount;

    static RoundReport From(const nlohmann::json& params);
    std::string Digest() const;
};

class RoundRules {
  public:
    explicit RoundRules(RulesContext ctx) : _ctx(ctx) {}

    Result<Answer> StartGame(const Call& call);
    Result<Answer> FinishGame(const Call& call);
    Result<Answer> FinishTutorial(const Call& call);

    // Ok when the report is possible for the started round in that room, for
    // an account owning `account` and `collections`.
    static Status CheckReport(const RoundReport& r, const RoundRow& round, const Room& room,
                              const AccountRow& account, const CollectionMap& collections);
    // Credits a checked report of `round` to `account` through the ledger:
    // earnings, used keys and items, the bingo count and the collection piece.
    static Status CreditReport(StoreTx& tx, const RoundReport& report, const RoundRow& round,
                               const Room& room, AccountRow& account, CollectionMap& collections,
                               int64_t now, const GameContent& content);

  private:
    RulesContext _ctx;
};

}  // namespace quill::server
