#pragma once
// The front's rate limits: sign-ins and sign-ups per client address, sign-ins
// per claimed id, writes per address and per account. A request over a limit
// is answered 429 with Retry-After before any rule runs.

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "server/core/Status.h"
#include "server/http/RateLimiter.h"

namespace quill::server {

enum class LimitKind : int {
    LoginAddress,
    LoginAccount,
    SignUpAddress,
    WriteAddress,
    WriteAccount
};
constexpr int kLimitKinds = 5;

// Names as the command line and the metrics spell them.
const char* LimitName(LimitKind kind);

struct RateLimits {
    // Generous: a household or an office behind one address, and the test
    // suites, which play many games from 127.0.0.1, never meet them.
    std::array<RateLimit, kLimitKinds> limits = {{
        {120, 60},    // login-address
        {30, 60},     // login-account: per device id or social id
        {200, 3600},  // signup-address: new accounts
        {1200, 60},   // write-address
        {600, 60},    // write-account
    }};
    RateLimit& operator[](LimitKind k) { return limits[static_cast<size_t>(k)]; }
    const RateLimit& operator[](LimitKind k) const { return limits[static_cast<size_t>(k)]; }

    // "KIND=N/S" (N requests per S seconds), "KIND=off" or "off" (every limit).
    Status Apply(const std::string& option);
};

class RequestLimits {
  public:
    explicit RequestLimits(const RateLimits& limits);

    // Ok, or RateLimited with *retryAfter set to the seconds to wait.
    Status Take(LimitKind kind, const std::string& key, int64_t* retryAfter);
    uint64_t Refused(LimitKind kind) const { return _refused[static_cast<size_t>(kind)].load(); }
    // quill_rate_limited_total per limit, in the Prometheus text format.
    std::string MetricsText() const;
    // Endpoints that change nothing are not counted as writes.
    static bool IsWrite(const std::string& path);

  private:
    std::array<std::unique_ptr<RateLimiter>, kLimitKinds> _limiters;
    std::array<std::atomic<uint64_t>, kLimitKinds> _refused{};
};

}  // namespace quill::server
