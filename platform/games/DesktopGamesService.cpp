/*
 * Keeps a sign-in flag in memory and an append-only log of events, and answers callers through
 * posted tasks. Authenticate sets the flag that the report and screen methods test before they
 * write anything. Records holds no state of its own: it rebuilds the best results by reading the
 * same log from the start.
 */
#include "platform/games/DesktopGamesService.h"

#include <fstream>

namespace quill::platform {

// _file is built from _ctx, not from the parameter, which has been moved from by then; _ctx must
// stay declared before _file.
DesktopGamesService::DesktopGamesService(ServiceContext context, bool signInFails)
    : _ctx(std::move(context)), _file(_ctx.PathOf(FILE_NAME)), _signInFails(signInFails) {}

nlohmann::ordered_json DesktopGamesService::Line(const char* event) const {
    return {{"time", FormatDateTime(_ctx.now())}, {"event", event}};
}

// Posts the answer instead of calling done directly, even when the result is already known. An
// empty done is allowed and posts nothing.
void DesktopGamesService::Answer(std::function<void(bool)> done, bool ok) {
    if (done)
        _ctx.Post(
            0, [done = std::move(done), ok] { done(ok); }, _alive);
}

void DesktopGamesService::Activate() {
    _file.AppendOrLog(Line("activate"));
}

void DesktopGamesService::Authenticate(bool silent, std::function<void(bool)> done) {
    // Each attempt replaces the flag, so a failing one also signs out a player who was signed in.
    _authenticated = !_signInFails;
    auto line = Line("authenticate");
    line["silent"] = silent;
    line["ok"] = _authenticated;
    _file.AppendOrLog(line);
    Answer(std::move(done), _authenticated);
}

void DesktopGamesService::ReportScore(const std::string& leaderboardId, std::int64_t score,
                                      std::function<void(bool)> done) {
    // A report made while signed out leaves no line, so Records never counts it.
    if (!_authenticated) return Answer(std::move(done), false);
    auto line = Line("score");
    line["leaderboardId"] = leaderboardId;
    line["score"] = score;
    _file.AppendOrLog(line);
    Answer(std::move(done), true);
}

void DesktopGamesService::ReportProgress(const std::string& achievementId, double progress,
                                         std::function<void(bool)> done) {
    if (!_authenticated) return Answer(std::move(done), false);
    auto line = Line("achievement");
    line["achievementId"] = achievementId;
    line["progress"] = progress;
    _file.AppendOrLog(line);
    Answer(std::move(done), true);
}

GamesRecords DesktopGamesService::Records() const {
    GamesRecords out;
    std::ifstream in(_file.Path());
    std::string text;
    // Keeps one entry per id with its highest value, in order of first appearance: scores 40, 90
    // and 70 for one id leave 90. The linear search is what preserves that order, which a map
    // would lose.
    auto keep = [](auto& list, const std::string& id, auto value) {
        for (auto& [known, best] : list) {
            if (known != id) continue;
            if (value > best) best = value;
            return;
        }
        list.emplace_back(id, value);
    };
    while (std::getline(in, text)) {
        // With exceptions turned off, a broken line parses to a discarded value, which is not an
        // object and is skipped below; the rest of the log still counts.
        auto line = nlohmann::json::parse(text, nullptr, false);
        if (!line.is_object() || !line.contains("event") || !line["event"].is_string()) continue;
        const std::string event = line["event"].get<std::string>();
        // Presence and type are checked before each get, which would throw on a mismatch. Progress
        // may be any number, while a score must be an integer, so 12.5 is passed over.
        if (event == "achievement" && line.contains("achievementId") &&
            line["achievementId"].is_string() && line.contains("progress") &&
            line["progress"].is_number()) {
            keep(out.achievements, line["achievementId"].get<std::string>(),
                 line["progress"].get<double>());
        } else if (event == "score" && line.contains("leaderboardId") &&
                   line["leaderboardId"].is_string() && line.contains("score") &&
                   line["score"].is_number_integer()) {
            keep(out.leaderboards, line["leaderboardId"].get<std::string>(),
                 line["score"].get<std::int64_t>());
        }
    }
    return out;
}

void DesktopGamesService::ShowLeaderboardUI() {
    if (_authenticated) _file.AppendOrLog(Line("showLeaderboards"));
}

void DesktopGamesService::ShowAchievementsUI() {
    if (_authenticated) _file.AppendOrLog(Line("showAchievements"));
}

}  // namespace quill::platform
