/*
 * Keeps one round report on the device through KeptRequest and sends a kept one again.
 * ResendPendingFrom loads it, checks whose it is, sends it and lets Judge decide whether the file
 * goes or stays. The sending flag and the waiting list are shared by all stores, so callers that
 * arrive during a send are queued and Finish gives them the same outcome.
 */
#include "game/round/reward/RoundReportStore.h"

#include <vector>

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/KeptRequest.h"
#include "game/net/TarnWWW.h"

namespace quill {

RoundReportStore RoundReportStore::Default() {
    std::string folder = TarnWWW::Instance().DataFolder();
    if (folder.empty()) {
        if (engine::App* app = engine::App::Current()) folder = app->DataFolder();
    }
    return RoundReportStore(folder);
}

KeptRequest RoundReportStore::File() const {
    return KeptRequest(_folder, FILE_NAME, "RoundReportStore");
}

std::string RoundReportStore::Path() const {
    return File().Path();
}

bool RoundReportStore::Keep(const api::ApiRequest& report) const {
    return File().Keep(report);
}

std::optional<api::ApiRequest> RoundReportStore::Load() const {
    return File().Load();
}

void RoundReportStore::Clear() const {
    File().Clear();
}

namespace {

// The one resend on its way and who waits for its outcome.
bool sending = false;
std::vector<std::function<void(RoundReportStore::Resend)>> waiting;

// Resets the flag and empties the list before calling anyone, so a callback may ask for another
// resend: it joins the fresh list instead of changing the one being walked.
void Finish(RoundReportStore::Resend outcome) {
    sending = false;
    std::vector<std::function<void(RoundReportStore::Resend)>> now;
    now.swap(waiting);
    for (auto& done : now) {
        if (done) done(outcome);
    }
}

}  // namespace

bool RoundReportStore::Sending() {
    return sending;
}

RoundReportStore::Verdict RoundReportStore::Judge(const api::ServerAnswer& answer) {
    switch (answer.Stage()) {
        case api::AnswerStage::Ok:
            return Verdict::Accepted;
        case api::AnswerStage::NotOk:
            return answer.Result().status == STATUS_NOT_SIGNED_IN ? Verdict::NotSignedIn
                                                                  : Verdict::Refused;
        default:
            return Verdict::NoAnswer;
    }
}

void RoundReportStore::ResendPending(std::function<void(Resend)> done) {
    Default().ResendPendingFrom(std::move(done));
}

void RoundReportStore::ResendPendingFrom(std::function<void(Resend)> done) const {
    // Queued before the check below, so a caller that comes during a send still gets its outcome.
    // An empty callback is queued too and skipped in Finish.
    waiting.push_back(std::move(done));
    if (sending) return;
    std::optional<api::ApiRequest> report = Load();
    if (!report) {
        // An unreadable file can never be sent: it goes.
        Clear();
        Finish(Resend::Nothing);
        return;
    }
    auto owner = report->body.find("userId");
    const std::string& player = GameData::Instance().user.userId;
    // A report with a missing or non-text userId is treated like another player's: it is not sent
    // and the file stays.
    if (owner == report->body.end() || !owner->is_string() || owner->get<std::string>() != player) {
        Finish(Resend::OtherPlayer);
        return;
    }
    engine::LogInfo("RoundReportStore: sending the kept round report again");
    sending = true;
    // The answer comes after this call has returned, and the store may be the temporary made by
    // Default(), so the callback holds its own copy.
    RoundReportStore store = *this;
    TarnWWW::Instance().Send(*report, [store](const std::optional<std::string>& text) {
        api::ServerAnswer answer = api::ServerAnswer::Check(text);
        switch (Judge(answer)) {
            case Verdict::NoAnswer:
                Finish(Resend::Failed);
                return;
            case Verdict::NotSignedIn:
                engine::LogError("RoundReportStore: the kept report needs a new login; kept");
                Finish(Resend::NotSignedIn);
                return;
            case Verdict::Refused:
                engine::LogError("RoundReportStore: the server refused the kept report (status ",
                                 answer.Result().status, ": ", answer.Result().message,
                                 "); dropped");
                store.Clear();
                Finish(Resend::Refused);
                return;
            case Verdict::Accepted:
                api::ApplyRoundReport(answer, GameData::Instance());
                store.Clear();
                Finish(Resend::Accepted);
                return;
        }
    });
}

}  // namespace quill
