#pragma once
// Accounts: version check, login (guest by device, social by verified token),
// name, avatar, deletion and the inbox badge.

#include "server/rules/RulesContext.h"

namespace quill::server {

class AccountRules {
  public:
    explicit AccountRules(RulesContext ctx);

    Result<Answer> CheckUpdate(const Call& call);
    Result<Answer> Login(const Call& call);
    Result<Answer> SetName(const Call& call);
    Result<Answer> SetAvatar(const Call& call);
    Result<Answer> DeleteAccount(const Call& call);
    Result<Answer> GetInboxCount(const Call& call);

  private:
    Result<AccountRow> FindOrCreate(StoreTx& tx, Provider provider, const std::string& deviceId,
                                    const std::string& facebookId, const std::string& socialName,
                                    int64_t now);
    RulesContext _ctx;
    // The members of the login answer that only change with the content,
    // written once.
    Answer _config, _normalThemes, _tournamentThemes, _shopProducts, _wheel, _iapConsumable;
};

}  // namespace quill::server
