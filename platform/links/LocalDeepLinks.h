#pragma once
// Desktop deep links. Links come in through Receive (the game hands over its
// --open-url value). As the phone service does, a dynamic long link is
// reduced to its "link" target, and a short link made here earlier is first
// expanded to its long link. Short links are made locally and
// deterministically, "<base>/<first 12 hex digits of SHA-256 of the long
// link>", and remembered in "short-links.json" in the platform folder.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/ServiceContext.h"
#include "platform/links/DeepLinks.h"

namespace quill::platform {

class LocalDeepLinks : public DeepLinks {
  public:
    static constexpr const char* FILE_NAME = "short-links.json";

    // shortBase: http(s) address without a trailing slash.
    LocalDeepLinks(ServiceContext context, std::string shortBase);

    // A link the app was opened with.
    void Receive(const std::string& url);
    // What a received url is handed to subscribers as.
    std::string Resolve(const std::string& url) const;

    int Subscribe(LinkHandler handler) override;
    void Unsubscribe(int id) override;
    void CreateShortLink(const std::string& longLink,
                         std::function<void(const Result<std::string>&)> done) override;

  private:
    void Deliver(const std::string& url);
    std::map<std::string, std::string> LoadShortLinks() const;

    ServiceContext _ctx;
    std::string _base;
    std::vector<std::pair<int, std::shared_ptr<LinkHandler>>> _handlers;
    std::vector<std::string> _waiting;
    int _nextId = 1;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

// Undoes %XX escapes; a '%' not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text);

}  // namespace quill::platform
