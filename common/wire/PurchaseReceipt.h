#pragma once
// Turns the platform store's receipt text into the `receipt` member of a
// purchase request: the store's nested, escaped JSON texts become nested
// objects, and the `Payload` object is sent as it stands (member order kept,
// since the server checks the store's signature over that text).
#include <string_view>

#include "common/records/JsonRecord.h"
#include "common/util/Result.h"

namespace quill::api {

Result<OrderedJson> ReceiptFromStoreText(std::string_view storeReceipt);

}  // namespace quill::api
