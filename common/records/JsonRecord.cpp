/*
 * Parses JSON text without exceptions.
 */
#include "common/records/JsonRecord.h"

namespace quill {

std::optional<Json> ParseJson(std::string_view text) {
    Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Only failed parsing is discarded; the text "null" still gives a value.
    if (j.is_discarded()) return std::nullopt;
    return j;
}

}  // namespace quill
