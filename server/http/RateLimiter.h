#pragma once
// Token buckets per key (a client address, an account): each key may spend
// `burst` requests at once and gets them back at `burst` per `periodSeconds`.
// Memory is bounded: past `maxKeys` the buckets that have refilled are
// dropped (a full bucket is the same as none), then the longest unused.
// Times are milliseconds of whatever monotonic clock the caller keeps.

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quill::server {

struct RateLimit {
    int burst = 0;  // 0: unlimited
    int periodSeconds = 60;
    bool On() const { return burst > 0; }
};

class RateLimiter {
  public:
    explicit RateLimiter(RateLimit limit, size_t maxKeys = 100000);

    // 0 when `key` may go ahead now (one token spent); otherwise the whole
    // seconds until it may, at least 1.
    int64_t Take(const std::string& key, int64_t nowMs);
    size_t Keys() const;
    const RateLimit& Limit() const { return _limit; }

  private:
    struct Bucket {
        double tokens = 0;
        int64_t atMs = 0;
        std::list<std::string>::iterator age;  // place in _byUse
    };
    void Refill(Bucket& b, int64_t nowMs) const;
    void Evict(int64_t nowMs);

    RateLimit _limit;
    size_t _maxKeys;
    double _perMs;  // tokens regained per millisecond
    mutable std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
    std::list<std::string> _byUse;  // least recently used first
};

}  // namespace quill::server
