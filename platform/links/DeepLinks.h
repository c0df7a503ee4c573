#pragma once
// The deep link service: links the app was opened with, and short links made
// from long ones. Received links and short links reach their callbacks later
// on the main thread.
#include <functional>
#include <string>

#include "common/util/Result.h"

namespace quill::platform {

class DeepLinks {
  public:
    using LinkHandler = std::function<void(const std::string& url)>;

    virtual ~DeepLinks() = default;
    // Links received before anyone subscribed are handed to the first
    // subscriber. Returns an id for Unsubscribe.
    virtual int Subscribe(LinkHandler handler) = 0;
    virtual void Unsubscribe(int id) = 0;
    // A short address that opens the same link (the service's short-path form).
    virtual void CreateShortLink(const std::string& longLink,
                                 std::function<void(const Result<std::string>&)> done) = 0;
};

}  // namespace quill::platform
