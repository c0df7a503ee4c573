#pragma once
// The three daily bonuses and the rewarded video. Each pays once per period,
// on the server's clock; the period's due moment is part of its ledger key.

#include "server/rules/RulesContext.h"

namespace quill::server {

class BonusRules {
  public:
    explicit BonusRules(RulesContext ctx) : _ctx(ctx) {}

    Result<Answer> CollectDailyLevelBonus(const Call& call);
    Result<Answer> CollectWheelBonus(const Call& call);
    Result<Answer> CollectCalendarBonus(const Call& call);
    Result<Answer> RewardAdsComplete(const Call& call);

  private:
    RulesContext _ctx;
};

}  // namespace quill::server
