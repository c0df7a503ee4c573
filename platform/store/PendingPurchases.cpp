/*
 * Turns the purchase list into a JSON array on disk and back; Load sets a bad file aside and skips
 * unusable entries, Save replaces the whole list.
 */
#include "platform/store/PendingPurchases.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "platform/common/JsonRead.h"

namespace quill::platform {

std::vector<KeptPurchase> PendingPurchases::Load() const {
    std::string bytes, error;
    auto read = engine::AtomicFile::Read(_path, bytes, error);
    if (read == engine::AtomicFile::ReadResult::Missing) return {};
    // Parsed without exceptions; after a failed read the test below sets the file aside whatever
    // bytes holds.
    auto doc = nlohmann::json::parse(bytes, nullptr, false);
    if (read == engine::AtomicFile::ReadResult::Failed || !doc.is_array()) {
        engine::LogError("Pending purchases unreadable, kept aside: ", _path);
        // Moved away before the next Save writes to _path, which would otherwise replace the
        // receipts.
        std::rename(_path.c_str(), (_path + ".bad").c_str());
        return {};
    }
    std::vector<KeptPurchase> out;
    for (const auto& item : doc) {
        if (!item.is_object()) continue;
        KeptPurchase p;
        p.productId = JsonText(item, "productId");
        p.orderId = JsonText(item, "orderId");
        p.receipt = JsonText(item, "receipt");
        // A product id and a receipt are both needed; an entry without an order id is still kept.
        if (!p.productId.empty() && !p.receipt.empty()) out.push_back(std::move(p));
    }
    return out;
}

bool PendingPurchases::Save(const std::vector<KeptPurchase>& purchases) const {
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (const KeptPurchase& p : purchases)
        doc.push_back({{"productId", p.productId}, {"orderId", p.orderId}, {"receipt", p.receipt}});
    std::string error;
    if (engine::AtomicFile::Write(_path, doc.dump(2) + "\n", error)) return true;
    engine::LogError("Pending purchases not saved: ", error);
    return false;
}

}  // namespace quill::platform
