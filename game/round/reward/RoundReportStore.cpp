#include "game/round/reward/RoundReportStore.h"

#include <filesystem>
#include <vector>

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"

namespace quill {

RoundReportStore RoundReportStore::Default() {
    std::string folder = TarnWWW::Instance().DataFolder();
    if (folder.empty()) {
        if (engine::App* app = engine::App::Current()) folder = app->DataFolder();
    }
    return RoundReportStore(folder);
}

std::string RoundReportStore::Path() const {
    return _folder.empty() ? std::string() : engine::DataFolder::Join(_folder, FILE_NAME);
}

bool RoundReportStore::Keep(const api::ApiRequest& report) const {
    if (_folder.empty()) return false;
    OrderedJson file = OrderedJson::object();
    file["path"] = report.path;
    file["body"] = report.body;
    std::string error;
    if (!engine::AtomicFile::Write(Path(), file.dump(), error)) {
        engine::LogError("RoundReportStore: could not keep the report: ", error);
        return false;
    }
    return true;
}

std::optional<api::ApiRequest> RoundReportStore::Load() const {
    if (_folder.empty()) return std::nullopt;
    std::string bytes, error;
    if (engine::AtomicFile::Read(Path(), bytes, error) != engine::AtomicFile::ReadResult::Ok)
        return std::nullopt;
    OrderedJson file = OrderedJson::parse(bytes, nullptr, false);
    if (file.is_discarded() || !file.is_object()) return std::nullopt;
    auto path = file.find("path");
    auto body = file.find("body");
    if (path == file.end() || !path->is_string() || body == file.end() || !body->is_object())
        return std::nullopt;
    api::ApiRequest request;
    request.path = path->get<std::string>();
    request.body = *body;
    return request;
}

void RoundReportStore::Clear() const {
    if (_folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove(Path(), ec);
}

namespace {

// The one resend on its way and who waits for its outcome.
bool sending = false;
std::vector<std::function<void(RoundReportStore::Resend)>> waiting;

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
    if (owner == report->body.end() || !owner->is_string() || owner->get<std::string>() != player) {
        Finish(Resend::OtherPlayer);
        return;
    }
    engine::LogInfo("RoundReportStore: sending the kept round report again");
    sending = true;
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
