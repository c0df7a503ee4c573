/*
 * Spends and refills one token bucket per key; a bucket is brought up to date only when it is
 * touched, so no timer is needed. Take finds or creates the bucket, refills it and spends a token.
 * The map and the use list must hold the same keys, and Refill and Evict rely on the mutex that
 * Take holds.
 */
#include "server/http/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace quill::server {

RateLimiter::RateLimiter(RateLimit limit, size_t maxKeys)
    : _limit(limit),
      _maxKeys(std::max<size_t>(maxKeys, 1)),
      _perMs(limit.On()
                 ? static_cast<double>(limit.burst) / (1000.0 * std::max(limit.periodSeconds, 1))
                 : 0) {}

void RateLimiter::Refill(Bucket& b, int64_t nowMs) const {
    // A time that is not later changes nothing, so calls arriving out of order take no tokens
    // away.
    if (nowMs > b.atMs) {
        b.tokens =
            std::min<double>(_limit.burst, b.tokens + static_cast<double>(nowMs - b.atMs) * _perMs);
        b.atMs = nowMs;
    }
}

void RateLimiter::Evict(int64_t nowMs) {
    // Refilled buckets first: dropping them forgets nothing.
    for (auto it = _byUse.begin(); it != _byUse.end();) {
        Bucket& b = _buckets.at(*it);
        Refill(b, nowMs);
        if (b.tokens >= _limit.burst) {
            _buckets.erase(*it);
            it = _byUse.erase(it);
        } else {
            ++it;
        }
    }
    // Still full: the longest unused go, down to nine tenths, so the sweep
    // above is not repeated on every new key.
    size_t keep = _maxKeys - _maxKeys / 10;
    // Below ten keys the tenth rounds to 0; with 5 this keeps 4 and leaves room for the new key.
    if (keep == _maxKeys) --keep;
    while (_buckets.size() > keep) {
        _buckets.erase(_byUse.front());
        _byUse.pop_front();
    }
}

int64_t RateLimiter::Take(const std::string& key, int64_t nowMs) {
    if (!_limit.On()) return 0;
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _buckets.find(key);
    if (it == _buckets.end()) {
        if (_buckets.size() >= _maxKeys) Evict(nowMs);
        _byUse.push_back(key);
        it = _buckets
                 .emplace(key,
                          Bucket{static_cast<double>(_limit.burst), nowMs, std::prev(_byUse.end())})
                 .first;
    } else {
        _byUse.splice(_byUse.end(), _byUse, it->second.age);
    }
    Bucket& b = it->second;
    Refill(b, nowMs);
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    // At 30 per 60 seconds _perMs is 0.0005, so an empty bucket waits 2000 ms and the answer is 2.
    double waitMs = (1 - b.tokens) / _perMs;
    return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(waitMs / 1000.0)));
}

size_t RateLimiter::Keys() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _buckets.size();
}

}  // namespace quill::server
