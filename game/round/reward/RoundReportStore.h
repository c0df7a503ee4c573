#pragma once
// The round report kept on the device until the server has accepted it, so
// a round is never lost to a closed app or a dead battery: the reward popup
// keeps it before the first send and drops it once accepted; the next start
// sends a kept one again right after login. The server credits a round once
// however often it hears of it.
//
// One report at most, as one JSON file in the app's data folder, replaced
// atomically: the reward popup keeps it as soon as the round is over and
// rewrites it with each chest it opens, so a closed app resends what was
// decided so far; a newer round's report replaces it.
//
// The report carries no round id: the server credits it to the account's
// last started round. A kept report must therefore be settled before the
// next /Game/startGame, or it would be credited as that new round (and the
// new round's own report refused). Card selection waits for Settle().
//
// Which answers end a kept report:
// - accepted (status 0): applied and dropped;
// - no answer, an unreadable one, or no `result` (a lost connection or a
//   broken proxy, not the server's word): kept and sent again;
// - refused with status STATUS_NOT_SIGNED_IN (the session ran out): kept,
//   since only a new login makes it acceptable and that login resends it
//   before any new start;
// - refused with any other status: logged and dropped. The server has read
//   it and says no; sending it again can only be refused again or, after a
//   new start, credited as the wrong round.
#include <functional>
#include <optional>
#include <string>

#include "common/wire/ApiRequest.h"
#include "common/wire/ServerAnswer.h"
#include "game/net/KeptRequest.h"

namespace quill {

class RoundReportStore {
  public:
    static constexpr const char* FILE_NAME = "round_report.json";

    // The store in a data folder; an empty folder keeps nothing.
    explicit RoundReportStore(std::string folder) : _folder(std::move(folder)) {}
    // The running app's data folder (the request channel's, else the app's).
    static RoundReportStore Default();

    // False (logged) when it could not be written; the old file stays.
    bool Keep(const api::ApiRequest& report) const;
    // The kept report; empty when there is none or the file is unreadable.
    std::optional<api::ApiRequest> Load() const;
    void Clear() const;
    std::string Path() const;

    static constexpr int STATUS_NOT_SIGNED_IN = 3;

    enum class Resend { Nothing, Accepted, Refused, NotSignedIn, Failed, OtherPlayer };
    // Sends a report kept for the signed-in player and reports the outcome
    // by the rule above (Refused: dropped; NotSignedIn, Failed: kept).
    // A report of another account waits for that account. One send at a
    // time: a call while one is on its way waits for that one's outcome.
    static void ResendPending(std::function<void(Resend)> done = nullptr);
    void ResendPendingFrom(std::function<void(Resend)> done) const;
    // Before a new round may start: true unless the server gave no answer.
    // A report kept for a new login (NotSignedIn) cannot be taken for the
    // next round either: that login resends it before any new start.
    static bool Settled(Resend outcome) { return outcome != Resend::Failed; }
    // Whether a resend is on its way (tests).
    static bool Sending();

    // What the server's answer to a round report means for the kept copy.
    enum class Verdict { Accepted, Refused, NotSignedIn, NoAnswer };
    static Verdict Judge(const api::ServerAnswer& answer);

  private:
    KeptRequest File() const;

    std::string _folder;
};

}  // namespace quill
