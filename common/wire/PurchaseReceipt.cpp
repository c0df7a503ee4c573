/*
 * Flattens the store's nested receipt text by plain text replacement, parses the result once and
 * hands back a copy of its Payload object, or a failure with a reason.
 */
#include "common/wire/PurchaseReceipt.h"

#include <string>

namespace quill::api {
namespace {

// Scans left to right and never searches inserted text again. `from` must not be empty, or pos
// would not advance.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

}  // namespace

Result<OrderedJson> ReceiptFromStoreText(std::string_view storeReceipt) {
    std::string text(storeReceipt);
    // Twice: the payload's own "json" member is escaped one level deeper.
    for (int pass = 0; pass < 2; ++pass) {
        // Quotes are unescaped first, since stripping "{ from \"{ would leave a stray backslash.
        // For example "{\"a\":1}" becomes "{"a":1}", then {"a":1}", then {"a":1}.
        ReplaceAll(text, "\\\"", "\"");
        ReplaceAll(text, "\"{", "{");
        ReplaceAll(text, "}\"", "}");
        ReplaceAll(text, "\\\\", "");
    }
    // With exceptions off, bad text comes back as a discarded value.
    OrderedJson parsed = OrderedJson::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return Result<OrderedJson>::Fail("store receipt is not JSON after unescaping");
    }
    auto payload = parsed.find("Payload");
    if (payload == parsed.end() || !payload->is_object()) {
        return Result<OrderedJson>::Fail("store receipt has no Payload object");
    }
    return Result<OrderedJson>::Ok(*payload);
}

}  // namespace quill::api
