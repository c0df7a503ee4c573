#pragma once
// Purchases paid but not yet confirmed, kept on disk so a crash or a quit
// between payment and the server's credit never loses one. Written whole and
// atomically on every change.
#include <string>
#include <vector>

namespace quill::platform {

struct KeptPurchase {
    std::string productId;
    std::string orderId;
    std::string receipt;
};

class PendingPurchases {
  public:
    explicit PendingPurchases(std::string path) : _path(std::move(path)) {}

    // The kept list; empty when there is no file. An unreadable file is
    // logged and kept aside as "<file>.bad" so its receipts can be recovered.
    std::vector<KeptPurchase> Load() const;
    // False (logged) when the list could not be written.
    bool Save(const std::vector<KeptPurchase>& purchases) const;

  private:
    std::string _path;
};

}  // namespace quill::platform
