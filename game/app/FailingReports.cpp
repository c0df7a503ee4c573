/*
 * Wraps a real HTTP client and loses a set number of reports. PostForm lowers the matching count
 * and queues the callback in _lost instead of sending, and Pump later answers it with an error.
 * Once a count is at 0, its reports go to the inner client like other requests.
 */
#include "game/app/FailingReports.h"

#include <algorithm>

namespace quill {

namespace {

// Compares only the end of the address, so the server part does not matter, but
// "/Game/finishGame?x=1" would not match.
bool EndsWith(const std::string& url, const std::string& tail) {
    return url.size() >= tail.size() &&
           url.compare(url.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool FailingReports::IsRoundReport(const std::string& url) {
    return EndsWith(url, "/Game/finishGame") || EndsWith(url, "/Tournament/finishTournament");
}

bool FailingReports::IsPurchaseReport(const std::string& url) {
    return EndsWith(url, "/Shop/processPurchase");
}

bool FailingReports::IsTutorialReport(const std::string& url) {
    return EndsWith(url, "/Game/finishTutorial");
}

engine::HttpRequestId FailingReports::PostForm(const std::string& url,
                                               const engine::HttpFormFields& fields,
                                               const engine::HttpHeaders& headers,
                                               double timeoutSeconds, engine::HttpCallback done) {
    if (_failures > 0 && IsRoundReport(url)) {
        --_failures;
    } else if (_purchaseFailures > 0 && IsPurchaseReport(url)) {
        --_purchaseFailures;
    } else if (_tutorialFailures > 0 && IsTutorialReport(url)) {
        --_tutorialFailures;
    } else {
        return _inner->PostForm(url, fields, headers, timeoutSeconds, std::move(done));
    }
    const engine::HttpRequestId id = _nextId++;
    _lost.push_back({id, std::move(done)});
    return id;
}

void FailingReports::Cancel(engine::HttpRequestId id) {
    auto it = std::find_if(_lost.begin(), _lost.end(), [id](const Lost& l) { return l.id == id; });
    if (it != _lost.end()) {
        // A cancelled report's callback is not run, and the failure it used up is not given back.
        _lost.erase(it);
        return;
    }
    _inner->Cancel(id);
}

// Makes at most as many answers as there were lost reports at the start, so a retry that is lost
// again cannot keep the loop running.
void FailingReports::Pump() {
    _inner->Pump();
    // Callbacks may post again (a retry, queued behind) or cancel one still
    // queued: take them one at a time from the front.
    for (std::size_t n = _lost.size(); n > 0 && !_lost.empty(); --n) {
        Lost l = std::move(_lost.front());
        _lost.pop_front();
        if (!l.done) continue;
        engine::HttpResponse failed;
        failed.error = "the report was lost on purpose (--report-fail)";
        l.done(failed);
    }
}

}  // namespace quill
