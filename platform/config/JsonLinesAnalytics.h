#pragma once
// Desktop analytics and attribution: every event (and user property) is
// appended as one JSON line with its UTC time, to "analytics.jsonl" and
// "attribution.jsonl" in the platform folder.
//   {"time":"2026-01-02T03:04:05Z","event":"RVComplete","params":{}}
//   {"time":"…","userProperty":"FirstOpenDate","value":"20260102"}
#include "platform/common/JsonLines.h"
#include "platform/common/ServiceContext.h"
#include "platform/config/Analytics.h"

namespace quill::platform {

class JsonLinesAnalytics : public Analytics {
  public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    explicit JsonLinesAnalytics(ServiceContext context);
    void LogEvent(const std::string& name, const EventParams& params = {}) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;

  private:
    ServiceContext _ctx;
    JsonLines _file;
};

class JsonLinesAttribution : public Attribution {
  public:
    static constexpr const char* FILE_NAME = "attribution.jsonl";
    explicit JsonLinesAttribution(ServiceContext context);
    void TrackEvent(const std::string& name, const EventParams& params = {}) override;

  private:
    ServiceContext _ctx;
    JsonLines _file;
};

}  // namespace quill::platform
