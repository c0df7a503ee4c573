/*
 * Sends the tutorial report and decides what becomes of its kept copy. Send writes the copy first,
 * then the server's verdict either leaves it for a later try or clears it. ResendPending loads
 * that copy, checks that it belongs to the current player and goes through the same Send.
 */
#include "game/round/tutorial/TutorialReportStore.h"

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/KeptRequest.h"
#include "game/net/TarnWWW.h"

namespace quill {

// Prefers the network layer's data folder and falls back to the running app's; with neither, the
// folder stays empty.
TutorialReportStore TutorialReportStore::Default() {
    std::string folder = TarnWWW::Instance().DataFolder();
    if (folder.empty()) {
        if (engine::App* app = engine::App::Current()) folder = app->DataFolder();
    }
    return TutorialReportStore(folder);
}

// Built anew for each call, so the store's only state is its folder and copies of it reach the
// same file.
KeptRequest TutorialReportStore::File() const {
    return KeptRequest(_folder, FILE_NAME, "TutorialReportStore");
}

std::string TutorialReportStore::Path() const {
    return File().Path();
}

bool TutorialReportStore::Keep(const api::ApiRequest& report) const {
    return File().Keep(report);
}

std::optional<api::ApiRequest> TutorialReportStore::Load() const {
    return File().Load();
}

void TutorialReportStore::Clear() const {
    File().Clear();
}

void TutorialReportStore::Send(const api::ApiRequest& report,
                               std::function<void(Resend)> done) const {
    // Without a player (a scene opened straight from the command line) a
    // kept copy could never be resent: it would wait for nobody.
    auto owner = report.body.find("userId");
    if (owner != report.body.end() && owner->is_string() && !owner->get<std::string>().empty())
        Keep(report);
    // The callback holds its own copy because the answer may arrive after this store is gone, as
    // with the local one in ResendPending.
    TutorialReportStore store = *this;
    TarnWWW::Instance().Send(report, [store, done](const std::optional<std::string>& text) {
        api::ServerAnswer answer = api::ServerAnswer::Check(text);
        // Stays Failed when there is no answer, the one case below that sets no outcome.
        Resend outcome = Resend::Failed;
        switch (RoundReportStore::Judge(answer)) {
            case RoundReportStore::Verdict::NoAnswer:
                engine::LogError("TutorialReportStore: no answer; the report is kept");
                break;
            case RoundReportStore::Verdict::NotSignedIn:
                engine::LogError("TutorialReportStore: the report needs a new login; kept");
                outcome = Resend::NotSignedIn;
                break;
            case RoundReportStore::Verdict::Refused:
                engine::LogError("TutorialReportStore: the server refused the report (status ",
                                 answer.Result().status, ": ", answer.Result().message,
                                 "); dropped");
                store.Clear();
                outcome = Resend::Refused;
                break;
            case RoundReportStore::Verdict::Accepted:
                api::ApplyUserAnswer(answer, GameData::Instance());
                store.Clear();
                outcome = Resend::Accepted;
                break;
        }
        // Runs after the kept copy is settled, so the caller already sees the final state.
        if (done) done(outcome);
    });
}

void TutorialReportStore::ResendPending(std::function<void(Resend)> done) {
    TutorialReportStore store = Default();
    std::optional<api::ApiRequest> report = store.Load();
    if (!report) {
        store.Clear();
        if (done) done(Resend::Nothing);
        return;
    }
    auto owner = report->body.find("userId");
    const std::string& player = GameData::Instance().user.userId;
    // A report kept for "u1" while "u2" is signed in ends here as OtherPlayer and stays on the
    // device.
    if (owner == report->body.end() || !owner->is_string() || owner->get<std::string>() != player) {
        if (done) done(Resend::OtherPlayer);
        return;
    }
    engine::LogInfo("TutorialReportStore: sending the kept tutorial report again");
    store.Send(*report, std::move(done));
}

}  // namespace quill
