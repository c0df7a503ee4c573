#pragma once
// An HTTP client that loses the first N round reports (/Game/finishGame and
// /Tournament/finishTournament) as a dead network would, and passes every
// other request to the real client: `--report-fail N`, to see the kept
// round report survive and be credited on the next start. Purchase reports
// (/Shop/processPurchase) are lost the same way with their own count
// (`--purchase-report-fail N`), to see a paid purchase stay pending, and so
// are the practice round's /Game/finishTutorial (`--tutorial-report-fail N`).
#include <deque>
#include <memory>

#include "engine/http/HttpClient.h"

namespace quill {

class FailingReports : public engine::HttpClient {
  public:
    FailingReports(std::unique_ptr<engine::HttpClient> inner, int failures,
                   int purchaseFailures = 0, int tutorialFailures = 0)
        : _inner(std::move(inner)),
          _failures(failures),
          _purchaseFailures(purchaseFailures),
          _tutorialFailures(tutorialFailures) {}

    engine::HttpRequestId PostForm(const std::string& url, const engine::HttpFormFields& fields,
                                   const engine::HttpHeaders& headers, double timeoutSeconds,
                                   engine::HttpCallback done) override;
    engine::HttpRequestId Get(const std::string& url, const engine::HttpHeaders& headers,
                              double timeoutSeconds, engine::HttpCallback done) override {
        return _inner->Get(url, headers, timeoutSeconds, std::move(done));
    }
    void Cancel(engine::HttpRequestId id) override;
    void Pump() override;
    std::size_t Pending() const override { return _inner->Pending() + _lost.size(); }
    bool InternetReachable() const override { return _inner->InternetReachable(); }

    int FailuresLeft() const { return _failures; }
    static bool IsRoundReport(const std::string& url);
    static bool IsPurchaseReport(const std::string& url);
    static bool IsTutorialReport(const std::string& url);

  private:
    struct Lost {
        engine::HttpRequestId id;
        engine::HttpCallback done;
    };
    std::unique_ptr<engine::HttpClient> _inner;
    int _failures;
    int _purchaseFailures;
    int _tutorialFailures;
    std::deque<Lost> _lost;
    // Far above the real client's ids.
    engine::HttpRequestId _nextId = engine::HttpRequestId(1) << 62;
};

}  // namespace quill
