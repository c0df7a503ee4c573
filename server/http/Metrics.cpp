/*
 * Collects request and database timings in atomic counters and prints them as Prometheus text. The
 * constructor creates every entry, and later calls only look entries up, so the map needs no lock
 * while threads count. Text reads the counters one by one as requests go on, so its numbers may be
 * a few requests apart.
 */
#include "server/http/Metrics.h"

#include <cstdio>

namespace quill::server {

// Puts a time into the first bucket whose bound is not below it: 0.003 passes 0.0005, 0.001 and
// 0.0025 and lands at index 3 (0.005). Anything over 2.5 lands in the extra last slot.
void Histogram::Observe(double seconds) {
    size_t i = 0;
    while (i < kBounds.size() && seconds > kBounds[i]) ++i;
    _buckets[i].fetch_add(1, std::memory_order_relaxed);
    _count.fetch_add(1, std::memory_order_relaxed);
    // Whole microseconds let the sum be an integer atomic; seconds must not be negative, as the
    // cast is to an unsigned type.
    _sumMicros.fetch_add(static_cast<uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

void Histogram::Write(std::string& out, const std::string& name, const std::string& labels) const {
    std::string sep = labels.empty() ? "" : ",";
    uint64_t cumulative = 0;
    // A line must fit in 255 characters, since snprintf cuts a longer one.
    char buf[256];
    for (size_t i = 0; i <= kBounds.size(); ++i) {
        // Prometheus buckets include all smaller ones, so the separate counts are summed here:
        // stored 2, 1, 0 prints as 2, 3, 3.
        cumulative += _buckets[i].load(std::memory_order_relaxed);
        if (i < kBounds.size())
            std::snprintf(buf, sizeof buf, "%s_bucket{%s%sle=\"%g\"} %llu\n", name.c_str(),
                          labels.c_str(), sep.c_str(), kBounds[i],
                          static_cast<unsigned long long>(cumulative));
        else
            std::snprintf(buf, sizeof buf, "%s_bucket{%s%sle=\"+Inf\"} %llu\n", name.c_str(),
                          labels.c_str(), sep.c_str(), static_cast<unsigned long long>(cumulative));
        out += buf;
    }
    std::string braces = labels.empty() ? "" : "{" + labels + "}";
    std::snprintf(buf, sizeof buf, "%s_sum%s %.6f\n%s_count%s %llu\n", name.c_str(), braces.c_str(),
                  _sumMicros.load() / 1e6, name.c_str(), braces.c_str(),
                  static_cast<unsigned long long>(_count.load()));
    out += buf;
}

Metrics::Metrics(const std::vector<std::string>& endpoints) {
    for (const std::string& e : endpoints) _entries[e] = std::make_unique<Entry>();
    // Find falls back on this entry with at(), which would throw without it.
    _entries["other"] = std::make_unique<Entry>();
}

// Uses find, not operator[], which would insert unknown names while other threads read the map.
Metrics::Entry& Metrics::Find(const std::string& endpoint) {
    auto it = _entries.find(endpoint);
    return it != _entries.end() ? *it->second : *_entries.at("other");
}

void Metrics::Request(const std::string& endpoint, bool failed, double seconds) {
    Entry& e = Find(endpoint);
    e.requests.fetch_add(1, std::memory_order_relaxed);
    if (failed) e.failures.fetch_add(1, std::memory_order_relaxed);
    e.latency.Observe(seconds);
}

// Adds to the exception count alone; the request and its time are counted by Request.
void Metrics::Exception(const std::string& endpoint) {
    Find(endpoint).exceptions.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::Database(double seconds) {
    _database.Observe(seconds);
}

// Loops over the entries once per metric because the format wants all lines of one metric
// together. Names go into the labels unescaped, so they must hold no quote or backslash.
std::string Metrics::Text() const {
    std::string out;
    out +=
        "# HELP quill_requests_total Requests answered, by endpoint.\n# TYPE quill_requests_total "
        "counter\n";
    for (const auto& [name, e] : _entries)
        out += "quill_requests_total{endpoint=\"" + name + "\"} " +
               std::to_string(e->requests.load()) + "\n";
    out +=
        "# HELP quill_request_failures_total Requests answered with a failed result.\n"
        "# TYPE quill_request_failures_total counter\n";
    for (const auto& [name, e] : _entries)
        out += "quill_request_failures_total{endpoint=\"" + name + "\"} " +
               std::to_string(e->failures.load()) + "\n";
    out +=
        "# HELP quill_handler_exceptions_total Requests whose handler threw.\n"
        "# TYPE quill_handler_exceptions_total counter\n";
    for (const auto& [name, e] : _entries)
        out += "quill_handler_exceptions_total{endpoint=\"" + name + "\"} " +
               std::to_string(e->exceptions.load()) + "\n";
    out +=
        "# HELP quill_request_seconds Time to answer a request.\n# TYPE quill_request_seconds "
        "histogram\n";
    for (const auto& [name, e] : _entries)
        e->latency.Write(out, "quill_request_seconds", "endpoint=\"" + name + "\"");
    out +=
        "# HELP quill_database_seconds Time spent in database transactions.\n"
        "# TYPE quill_database_seconds histogram\n";
    _database.Write(out, "quill_database_seconds", "");
    return out;
}

}  // namespace quill::server
