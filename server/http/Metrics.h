#pragma once
// Prometheus text metrics: requests, failures and a latency histogram per
// endpoint, and the time spent in the database. Lock-free counters: every
// request thread writes, /metrics reads.

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quill::server {

class Histogram {
  public:
    static constexpr std::array<double, 12> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                       0.05,   0.1,   0.25,   0.5,   1.0,  2.5};
    void Observe(double seconds);
    // Appends the _bucket, _sum and _count lines of `name` with `labels` ("" or `k="v"`).
    void Write(std::string& out, const std::string& name, const std::string& labels) const;

  private:
    std::array<std::atomic<uint64_t>, kBounds.size() + 1> _buckets{};
    std::atomic<uint64_t> _count{0};
    std::atomic<uint64_t> _sumMicros{0};
};

class Metrics {
  public:
    // Endpoints are known at start; anything else is counted as "other".
    explicit Metrics(const std::vector<std::string>& endpoints);

    void Request(const std::string& endpoint, bool failed, double seconds);
    void Database(double seconds);
    // A handler threw: a program fault, answered as a server error.
    void Exception(const std::string& endpoint);
    std::string Text() const;

  private:
    struct Entry {
        std::atomic<uint64_t> requests{0};
        std::atomic<uint64_t> failures{0};
        std::atomic<uint64_t> exceptions{0};
        Histogram latency;
    };
    Entry& Find(const std::string& endpoint);

    std::map<std::string, std::unique_ptr<Entry>> _entries;
    Histogram _database;
};

}  // namespace quill::server
