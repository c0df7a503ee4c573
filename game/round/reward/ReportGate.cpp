/*
 * Holds back a new round until the report kept from an earlier one is settled. ThenStart asks
 * RoundReportStore to resend it; the callback either runs start or opens the connection popup, and
 * closing that popup calls ThenStart again. Node handles are carried through this loop instead of
 * references, because the nodes may be gone when an answer comes.
 */
#include "game/round/reward/ReportGate.h"

#include "engine/log/Log.h"
#include "game/net/Indicator.h"
#include "game/round/reward/RoundReportStore.h"
#include "game/shell/settings/InternetPopup.h"

namespace quill {

void ReportGate::ThenStart(engine::Node& parent, engine::NodeHandle owner,
                           std::function<void()> start) {
    engine::NodeHandle where = parent.Handle();
    RoundReportStore::ResendPending([where, owner, start](RoundReportStore::Resend outcome) {
        if (!owner.Get()) return;
        if (RoundReportStore::Settled(outcome)) {
            if (outcome != RoundReportStore::Resend::Nothing &&
                outcome != RoundReportStore::Resend::OtherPlayer) {
                engine::LogInfo(
                    "ReportGate: the kept round report is settled before the new start");
            }
            start();
            return;
        }
        engine::LogInfo("ReportGate: no answer for the kept round report; the new round waits");
        if (Indicator* busy = Indicator::Instance()) busy->Hide();
        engine::Node* at = where.Get();
        auto* popup = at ? TarnPopup::Create<InternetPopup>(POPUP_INTERNET, *at) : nullptr;
        if (!popup) return;
        popup->onClose = [where, owner, start] {
            engine::Node* again = where.Get();
            // If the parent or the owner has gone while the popup was open, the retries end here
            // and start does not run.
            if (!again || !owner.Get()) return;
            if (Indicator* busy = Indicator::Instance()) busy->Show(false);
            ThenStart(*again, owner, start);
        };
    });
}

}  // namespace quill
