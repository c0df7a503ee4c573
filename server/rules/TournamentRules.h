#pragma once
// Tournaments: a rolling schedule from the content. A player starts up to
// `rounds` rounds (plus bought extras) while a tournament runs; each report
// is checked like a classic round's and scored; the best rounds' scores sum
// to the player's best score, ranked by the database. Once a tournament is
// settled (its calculating pause is over) each ranked player's reward is
// decided once, when that player next asks for the tournament data.

#include "server/rules/RulesContext.h"

namespace quill::server {

class TournamentRules {
  public:
    static constexpr int kPageSize = 50;

    explicit TournamentRules(RulesContext ctx) : _ctx(ctx) {}

    Result<Answer> GetTournamentData(const Call& call);
    Result<Answer> StartTournament(const Call& call);
    Result<Answer> FinishTournament(const Call& call);
    Result<Answer> GetWorldRank(const Call& call);
    Result<Answer> GetFriendsRank(const Call& call);
    Result<Answer> CollectTournamentReward(const Call& call);
    // Development: ends the running tournament now by pulling the schedule
    // forward. "pause" 1 starts its calculating pause; otherwise the pause is
    // skipped too, so the tournament is settled and the next one starts.
    Result<Answer> EndTournament(const Call& call);

    // Re-derives an entry's best rounds and score from its scored rounds.
    static Status Rescore(StoreTx& tx, TournamentEntryRow& entry, const GameContent& content);

  private:
    Status Settle(StoreTx& tx, int64_t accountId, int64_t now);
    Result<Answer> Ranking(const Call& call, bool friends);

    RulesContext _ctx;
};

}  // namespace quill::server
