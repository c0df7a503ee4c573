#pragma once
// Sends the round report kept on the device again once a login has put a
// session in GameData, so a round the app could not report before it closed
// is credited on the next start; a kept "tutorial finished" report too.
#include <functional>
#include <string>

#include "engine/node/Component.h"
#include "game/round/reward/RoundReportStore.h"

namespace quill {

class ReportResender : public engine::Component {
  public:
    // Runs with the outcome of every resend (tests, the road bot).
    std::function<void(RoundReportStore::Resend)> onResend;
    // The same for a kept "tutorial finished" report.
    std::function<void(RoundReportStore::Resend)> onTutorialResend;
    // Also print each outcome on stdout (automation reads it).
    bool announce = false;

    void Update(double dt) override;

    static const char* Describe(RoundReportStore::Resend outcome);

  private:
    std::string _session;  // the session the last resend ran for
};

}  // namespace quill
