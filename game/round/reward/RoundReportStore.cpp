#include "game/round/reward/RoundReportStore.h"

#include <filesystem>

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/net/Answers.h"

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
    if (engine::AtomicFile::Read(Path(), bytes, error) != engine::AtomicFile::ReadResult::Ok) return std::nullopt;
    OrderedJson file = OrderedJson::parse(bytes, nullptr, false);
    if (file.is_discarded() || !file.is_object()) return std::nullopt;
    auto path = file.find("path");
    auto body = file.find("body");
    if (path == file.end() || !path->is_string() || body == file.end() || !body->is_object()) return std::nullopt;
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

void RoundReportStore::ResendPending(std::function<void(Resend)> done) { Default().ResendPendingFrom(std::move(done)); }

void RoundReportStore::ResendPendingFrom(std::function<void(Resend)> done) const {
    auto finish = [done](Resend r) {
        if (done) done(r);
    };
    std::optional<api::ApiRequest> report = Load();
    if (!report) {
        // An unreadable file can never be sent: it goes.
        Clear();
        finish(Resend::Nothing);
        return;
    }
    auto owner = report->body.find("userId");
    const std::string& player = GameData::Instance().user.userId;
    if (owner == report->body.end() || !owner->is_string() || owner->get<std::string>() != player) {
        finish(Resend::OtherPlayer);
        return;
    }
    engine::LogInfo("RoundReportStore: sending the kept round report again");
    RoundReportStore store = *this;
    TarnWWW::Instance().Send(*report, [store, finish](const std::optional<std::string>& text) {
        api::ServerAnswer answer = api::ServerAnswer::Check(text);
        // Only an answer that says no in so many words ends the report.
        if (answer.Stage() != api::AnswerStage::Ok && answer.Stage() != api::AnswerStage::NotOk) {
            finish(Resend::Failed);
            return;
        }
        api::RoundReportOutcome outcome = api::ApplyRoundReport(answer, GameData::Instance());
        store.Clear();
        if (!outcome.ok) engine::LogError("RoundReportStore: the server refused the kept report");
        finish(outcome.ok ? Resend::Accepted : Resend::Refused);
    });
}

}  // namespace quill
