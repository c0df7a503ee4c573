/*
 * Watches the session token each frame and, when a new one appears, asks both report stores to
 * resend what they kept. Outcomes come back through callbacks, which log them, print them if
 * announce is set, and pass them to the matching hook.
 */
#include "game/app/ReportResender.h"

#include <cstdio>

#include "engine/log/Log.h"
#include "game/net/GameData.h"
#include "game/round/tutorial/TutorialReportStore.h"

namespace quill {

void ReportResender::Update(double) {
    const std::string& session = GameData::Instance().sessionToken;
    if (session.empty() || session == _session) return;
    // Each login (a guest, then Facebook from the settings) gets one try.
    _session = session;
    // An answer may arrive after this node is gone. The callbacks therefore check the handle
    // before touching any member; the log line above that check is fine because Describe is
    // static.
    engine::NodeHandle self = GetNode().Handle();
    RoundReportStore::ResendPending([self, this](RoundReportStore::Resend outcome) {
        engine::LogInfo("Kept round report after login: ", Describe(outcome));
        if (!self.Get()) return;
        if (announce && outcome != RoundReportStore::Resend::Nothing) {
            std::printf("kept round report after login: %s\n", Describe(outcome));
            // Piped output is usually buffered, so flushing lets a reading process see the line at
            // once.
            std::fflush(stdout);
        }
        if (onResend) onResend(outcome);
    });
    // A practice round finished without a connection, told now.
    TutorialReportStore::ResendPending([self, this](RoundReportStore::Resend outcome) {
        engine::LogInfo("Kept tutorial report after login: ", Describe(outcome));
        if (!self.Get()) return;
        if (announce && outcome != RoundReportStore::Resend::Nothing) {
            std::printf("kept tutorial report after login: %s\n", Describe(outcome));
            std::fflush(stdout);
        }
        if (onTutorialResend) onTutorialResend(outcome);
    });
}

const char* ReportResender::Describe(RoundReportStore::Resend outcome) {
    switch (outcome) {
        case RoundReportStore::Resend::Nothing:
            return "none kept";
        case RoundReportStore::Resend::Accepted:
            return "accepted";
        case RoundReportStore::Resend::Refused:
            return "refused, dropped";
        case RoundReportStore::Resend::NotSignedIn:
            return "not signed in, kept";
        case RoundReportStore::Resend::Failed:
            return "no answer, kept";
        case RoundReportStore::Resend::OtherPlayer:
            return "another player's, kept";
    }
    return "?";
}

}  // namespace quill
