#pragma once
// The "tutorial finished" report kept on the device until the server has
// taken it, so a practice round finished without a connection still counts:
// the tutorial keeps it before the first send and drops it once answered;
// the next start sends a kept one again right after login. The server marks
// an account once however often it hears of it.
//
// The same rules as the round report (RoundReportStore): no answer or a
// session that ran out keeps it; any other refusal is logged and dropped.
#include <functional>
#include <optional>
#include <string>

#include "common/wire/ApiRequest.h"
#include "game/net/KeptRequest.h"
#include "game/round/reward/RoundReportStore.h"

namespace quill {

class TutorialReportStore {
  public:
    static constexpr const char* FILE_NAME = "tutorial_report.json";
    using Resend = RoundReportStore::Resend;

    explicit TutorialReportStore(std::string folder) : _folder(std::move(folder)) {}
    static TutorialReportStore Default();

    bool Keep(const api::ApiRequest& report) const;
    std::optional<api::ApiRequest> Load() const;
    void Clear() const;
    std::string Path() const;

    // Sends the report (kept first), applies an accepted answer's `user` and
    // settles the kept copy by the rules above.
    void Send(const api::ApiRequest& report, std::function<void(Resend)> done) const;
    // Sends a kept report of the signed-in player again.
    static void ResendPending(std::function<void(Resend)> done = nullptr);

  private:
    KeptRequest File() const;

    std::string _folder;
};

}  // namespace quill
