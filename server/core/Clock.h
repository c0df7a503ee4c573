#pragma once
// Server time in whole Unix seconds. Every rule asks the clock it was given,
// so tests move time by hand instead of waiting a day for a bonus.

#include <atomic>
#include <cstdint>

namespace quill::server {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual int64_t Now() const = 0;  // seconds since 1970-01-01 UTC
};

class SystemClock : public Clock {
  public:
    int64_t Now() const override;
};

// A clock that only moves when told to; safe to read from server threads.
class ManualClock : public Clock {
  public:
    explicit ManualClock(int64_t start) : _now(start) {}
    int64_t Now() const override { return _now.load(); }
    void Set(int64_t t) { _now.store(t); }
    void Advance(int64_t seconds) { _now.fetch_add(seconds); }

  private:
    std::atomic<int64_t> _now;
};

}  // namespace quill::server
