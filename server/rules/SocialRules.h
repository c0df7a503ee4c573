#pragma once
// Friends' gifts, invites and the inbox. Gifts and invite bonuses are inbox
// entries; only collecting one moves a balance, once, to the entry's owner.
// Friends: with a development verifier every social account is a friend of
// every other; in production a friend is one the social network listed at
// the sender's latest successful login, as stored by that login.

#include <string_view>

#include "server/rules/RulesContext.h"

namespace quill::server {

// Short invite codes: lower-case letters and digits of this length.
inline constexpr std::size_t SHORT_CODE_LENGTH = 8;
bool ShortCodeOk(std::string_view code);

class SocialRules {
  public:
    static constexpr int kInboxMax = 100;

    explicit SocialRules(RulesContext ctx) : _ctx(ctx) {}

    Result<Answer> GetInbox(const Call& call);
    Result<Answer> SendGift(const Call& call);
    Result<Answer> CollectGift(const Call& call);
    Result<Answer> AcceptInvite(const Call& call);
    // The account's short invite code, made on first ask and kept.
    Result<Answer> GetShortLink(const Call& call);
    // The inviter of a short code, as "inviteUserId"; NotFound for a code
    // nobody was given.
    Result<Answer> ResolveShortLink(const Call& call);

    // An operator's special gift in the account's inbox.
    static Result<int64_t> GrantSpecial(StoreTx& tx, int64_t accountId, const SpecialGift& gift,
                                        int64_t now);

  private:
    RulesContext _ctx;
};

}  // namespace quill::server
