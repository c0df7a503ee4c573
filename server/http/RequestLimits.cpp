/*
 * Turns rate limit options into settings, runs one limiter per kind of limit and counts what each
 * refuses. Options have to be applied before RequestLimits is built, because its constructor hands
 * each limiter its own copy of the settings. Take may then be called from several threads: the
 * limiters lock themselves and the counters are atomic.
 */
#include "server/http/RequestLimits.h"

#include <chrono>
#include <cstdlib>

namespace quill::server {

const char* LimitName(LimitKind kind) {
    switch (kind) {
        case LimitKind::LoginAddress:
            return "login-address";
        case LimitKind::LoginAccount:
            return "login-account";
        case LimitKind::SignUpAddress:
            return "signup-address";
        case LimitKind::WriteAddress:
            return "write-address";
        case LimitKind::WriteAccount:
            return "write-account";
    }
    return "?";
}

namespace {

bool Number(const std::string& s, int lo, int hi, int& out) {
    // Nine digits at most keep atoi within int: 999999999 fits, ten digits may not. Signs and
    // spaces fail the digit check, so "+5" is refused.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    int v = std::atoi(s.c_str());
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

int64_t NowMs() {
    // Monotonic: a wall clock stepped back must not hand out a fresh burst.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Status RateLimits::Apply(const std::string& option) {
    if (option == "off") {
        // A burst of 0 is what RateLimit::On reads as unlimited; the periods stay as they were.
        for (RateLimit& l : limits) l.burst = 0;
        return Status::Ok();
    }
    const Status wrong(Code::BadRequest,
                       "--rate-limit takes KIND=N/SECONDS, KIND=off or off (KIND: login-address, "
                       "login-account, signup-address, write-address, write-account)");
    size_t eq = option.find('=');
    if (eq == std::string::npos) return wrong;
    std::string name = option.substr(0, eq), value = option.substr(eq + 1);
    // Kinds are walked by number, so the enum must run from 0 without gaps and kLimitKinds must
    // match it.
    for (int k = 0; k < kLimitKinds; ++k) {
        if (name != LimitName(static_cast<LimitKind>(k))) continue;
        RateLimit& l = limits[static_cast<size_t>(k)];
        if (value == "off") {
            l.burst = 0;
            return Status::Ok();
        }
        size_t slash = value.find('/');
        // Parsed into a separate value, so "login-account=50/x" leaves the old limit whole
        // although its first number is good.
        RateLimit parsed;
        if (slash == std::string::npos ||
            !Number(value.substr(0, slash), 1, 1000000, parsed.burst) ||
            !Number(value.substr(slash + 1), 1, 86400 * 30, parsed.periodSeconds))
            return wrong;
        l = parsed;
        return Status::Ok();
    }
    return wrong;
}

RequestLimits::RequestLimits(const RateLimits& limits) {
    for (size_t k = 0; k < kLimitKinds; ++k)
        _limiters[k] = std::make_unique<RateLimiter>(limits.limits[k]);
}

Status RequestLimits::Take(LimitKind kind, const std::string& key, int64_t* retryAfter) {
    auto k = static_cast<size_t>(kind);
    int64_t wait = _limiters[k]->Take(key, NowMs());
    if (wait == 0) return Status::Ok();
    // Relaxed is enough, as the counter puts no other data in order.
    _refused[k].fetch_add(1, std::memory_order_relaxed);
    // Written only on a refusal; after Ok the caller's value is unchanged.
    if (retryAfter) *retryAfter = wait;
    return Status(Code::RateLimited, std::string("too many requests (") + LimitName(kind) + ")");
}

std::string RequestLimits::MetricsText() const {
    std::string out =
        "# HELP quill_rate_limited_total Requests refused by a rate limit, by limit.\n"
        "# TYPE quill_rate_limited_total counter\n";
    for (int k = 0; k < kLimitKinds; ++k)
        out += std::string("quill_rate_limited_total{limit=\"") +
               LimitName(static_cast<LimitKind>(k)) + "\"} " +
               std::to_string(_refused[static_cast<size_t>(k)].load()) + "\n";
    return out;
}

// The match is exact and everything not listed counts as a write, so a new endpoint that only
// reads is limited as a write until it is added here.
bool RequestLimits::IsWrite(const std::string& path) {
    for (const char* read :
         {"/User/checkUpdate", "/Tournament/getTournamentData", "/Tournament/getWorldRank",
          "/Tournament/getFriendsRank", "/Social/getInbox", "/Social/getInboxCount",
          "/Social/resolveShortLink"})
        if (path == read) return false;
    return true;
}

}  // namespace quill::server
