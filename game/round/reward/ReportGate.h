#pragma once
// The gate before /Game/startGame: a round report kept on the device is
// settled first (RoundReportStore), because the server would credit a report
// that arrives after the new start as the new round. While the server gives
// no answer the connection popup offers to try again; the new round starts
// only once the kept report is accepted, refused for good or not this
// player's.
#include <functional>

#include "engine/node/Node.h"

namespace quill {

class ReportGate {
  public:
    static constexpr const char* POPUP_INTERNET = "POPUP_INTERNET";

    // Runs start once settled, unless owner is gone by then; the connection
    // popup opens under parent.
    static void ThenStart(engine::Node& parent, engine::NodeHandle owner,
                          std::function<void()> start);
};

}  // namespace quill
