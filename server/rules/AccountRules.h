#pragma once
// Accounts: version check, login (guest by device, social by verified token),
// name, avatar, deletion and the inbox badge.
//
// A guest who signs in socially keeps their progress: when the social id has
// no account yet and the device has a guest account, that guest account
// becomes the social account (answer member "guestLink": "linked"). When the
// social id already has an account, that account is signed in and the guest
// account stays as it was, found again by a later guest sign-in on the device
// ("guestLink": "kept"); two accounts' balances are never merged.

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
                                    int64_t now, std::string* guestLink,
                                    const std::function<Status()>* signUpGate = nullptr);
    RulesContext _ctx;
    // The members of the login answer that only change with the content,
    // written once per content load.
    PreparedMember _config, _normalThemes, _tournamentThemes, _shopProducts, _wheel, _iapConsumable;
};

}  // namespace quill::server
