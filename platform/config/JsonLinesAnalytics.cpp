/*
 * Turns analytics and attribution calls into timestamped JSON lines, each class appending to its
 * own file. EventLine builds the shared event form; a write failure is logged and never reaches
 * the caller.
 */
#include "platform/config/JsonLinesAnalytics.h"

namespace quill::platform {
namespace {

nlohmann::ordered_json EventLine(const ServiceContext& ctx, const std::string& name,
                                 const EventParams& params) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // A repeated key keeps its first position but takes the last value; with no params the object
    // is written as {}.
    for (const auto& [key, value] : params) object[key] = value;
    return {{"time", FormatDateTime(ctx.now())}, {"event", name}, {"params", std::move(object)}};
}

}  // namespace

// _file takes its path from _ctx, because context has been moved from by then; _ctx must therefore
// stay declared before _file.
JsonLinesAnalytics::JsonLinesAnalytics(ServiceContext context)
    : _ctx(std::move(context)), _file(_ctx.PathOf(FILE_NAME)) {}

void JsonLinesAnalytics::LogEvent(const std::string& name, const EventParams& params) {
    _file.AppendOrLog(EventLine(_ctx, name, params));
}

void JsonLinesAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
    _file.AppendOrLog(
        {{"time", FormatDateTime(_ctx.now())}, {"userProperty", name}, {"value", value}});
}

JsonLinesAttribution::JsonLinesAttribution(ServiceContext context)
    : _ctx(std::move(context)), _file(_ctx.PathOf(FILE_NAME)) {}

void JsonLinesAttribution::TrackEvent(const std::string& name, const EventParams& params) {
    _file.AppendOrLog(EventLine(_ctx, name, params));
}

}  // namespace quill::platform
