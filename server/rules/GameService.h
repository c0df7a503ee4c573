#pragma once
// The catalogue of endpoints this server answers: for each its path, whether
// it needs a session, the members it expects and the rule that answers it.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/rules/AccountRules.h"
#include "server/rules/BonusRules.h"
#include "server/rules/ParamSchema.h"
#include "server/rules/RoundRules.h"
#include "server/rules/ShopRules.h"
#include "server/rules/SocialRules.h"
#include "server/rules/TournamentRules.h"

namespace quill::server {

struct Endpoint {
    std::string path;
    bool needsSession = true;  // Authorization: Bearer <token> of the request's account
    bool hasUserId = true;     // the userId member must name the session's account
    std::vector<MemberSpec> members;
    std::function<Result<Answer>(const Call&)> handler;
};

class GameService {
  public:
    explicit GameService(RulesContext ctx);

    // nullptr for a path this server does not serve.
    const Endpoint* Find(const std::string& path) const;
    const std::vector<Endpoint>& All() const { return _endpoints; }
    Result<int64_t> Authenticate(const std::string& token) const;
    // After each request: ends the transaction its session check held open
    // when the rule did not continue it (a refusal before the rule ran).
    void EndRequest() const;

  private:
    RulesContext _ctx;
    AccountRules _accounts;
    BonusRules _bonuses;
    RoundRules _rounds;
    ShopRules _shop;
    TournamentRules _tournaments;
    SocialRules _social;
    std::vector<Endpoint> _endpoints;
    std::unordered_map<std::string, size_t> _byPath;
};

}  // namespace quill::server
