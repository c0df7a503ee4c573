/*
 * Answers requests from a table so tests can run without a network. PostForm and Get record the
 * request in sent, then Queue looks up its answer and parks it together with the callback. No
 * callback runs before Pump(), so a test sends, checks Pending() or sent, and then pumps. An
 * answer has to be in the table before its request goes out, while held is read at Pump() time and
 * can change in between.
 */
#pragma once
// An HttpClient that answers from a table instead of the network: requests
// wait until Pump(), like the real client's, and every request is recorded.
#include <deque>
#include <map>
#include <set>
#include <string>

#include "engine/http/HttpClient.h"

namespace quill::testing {

class FakeHttpClient : public engine::HttpClient {
  public:
    struct Sent {
        std::string method;
        std::string url;
        engine::HttpFormFields fields;
        engine::HttpHeaders headers;
        double timeoutSeconds = 0;
    };

    // Answer for a URL; URLs without one get a transport failure.
    std::map<std::string, engine::HttpResponse> answers;
    std::vector<Sent> sent;
    bool reachable = true;
    // URLs whose answers wait here, as behind a slow proxy, until released.
    std::set<std::string> held;

    static engine::HttpResponse Answer(long status, std::string body) {
        engine::HttpResponse r;
        r.completed = true;
        r.status = status;
        r.body = std::move(body);
        // A status of 400 or more is still a completed request, now with an error text as well:
        // Answer(404, "") gives completed true and "HTTP 404".
        if (status >= 400) r.error = "HTTP " + std::to_string(status);
        return r;
    }
    static engine::HttpResponse TimedOut() {
        engine::HttpResponse r;
        r.timedOut = true;
        r.error = "Timeout was reached";
        return r;
    }

    engine::HttpRequestId PostForm(const std::string& url, const engine::HttpFormFields& fields,
                                   const engine::HttpHeaders& headers, double timeout,
                                   engine::HttpCallback done) override {
        sent.push_back({"POST", url, fields, headers, timeout});
        return Queue(url, std::move(done));
    }
    engine::HttpRequestId Get(const std::string& url, const engine::HttpHeaders& headers,
                              double timeout, engine::HttpCallback done) override {
        sent.push_back({"GET", url, {}, headers, timeout});
        return Queue(url, std::move(done));
    }
    void Cancel(engine::HttpRequestId id) override {
        // Drops the request without running its callback. Its entry in sent stays.
        std::erase_if(_queue, [id](auto& q) { return q.id == id; });
    }
    void Pump() override {
        // The queue is emptied before any callback runs, so a callback may send again: the new
        // request lands in _queue and waits for the next Pump() instead of growing the list being
        // walked.
        auto due = std::move(_queue);
        _queue.clear();
        for (auto& q : due) {
            if (held.count(q.url)) {
                _queue.push_back(std::move(q));
            } else if (q.done) {
                q.done(q.response);
            }
        }
    }
    std::size_t Pending() const override { return _queue.size(); }
    bool InternetReachable() const override { return reachable; }

  private:
    struct Queued {
        engine::HttpRequestId id;
        std::string url;
        engine::HttpResponse response;
        engine::HttpCallback done;
    };

    engine::HttpRequestId Queue(const std::string& url, engine::HttpCallback done) {
        engine::HttpResponse response;
        if (auto it = answers.find(url); it != answers.end()) {
            response = it->second;
        } else {
            response.error = "Couldn't connect to server";
        }
        // The increment comes first, so the first id handed out is 1.
        _queue.push_back({++_nextId, url, response, std::move(done)});
        return _nextId;
    }

    std::deque<Queued> _queue;
    engine::HttpRequestId _nextId = 0;
};

}  // namespace quill::testing
