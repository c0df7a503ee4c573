/*
 * Turns incoming addresses into the targets subscribers see, and makes short addresses that can be
 * turned back later. Receive resolves an address through the saved short links and the "link"
 * parameter, then either queues it or posts it to each handler. Subscribe empties that queue.
 * CreateShortLink writes the file that Resolve reads, so links made in one run can be expanded in
 * the next.
 */
#include "platform/links/LocalDeepLinks.h"

#include <nlohmann/json.hpp>

#include "common/util/Crypto.h"
#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "platform/common/LaunchArgs.h"

namespace quill::platform {
namespace {

// Gives -1 for anything that is not a hex digit, which PercentDecode relies on to leave malformed
// escapes alone.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of the "link" query parameter, or nullopt.
std::optional<std::string> LinkParameter(const std::string& url) {
    std::size_t q = url.find('?');
    if (q == std::string::npos) return std::nullopt;
    std::string query = url.substr(q + 1);
    // The fragment is cut before the split, so it can't end up in a target that runs to the end of
    // the query.
    if (std::size_t hash = query.find('#'); hash != std::string::npos) query.resize(hash);
    std::size_t pos = 0;
    while (pos <= query.size()) {
        std::size_t amp = query.find('&', pos);
        std::string pair =
            query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        // Matches only at the start of a pair, so a name that merely ends in "link" is not taken.
        if (pair.rfind("link=", 0) == 0) {
            // The target is the last parameter and may carry its own '&'s
            // when the caller did not encode it.
            std::string rest = query.substr(pos + 5);
            // An encoded '?' in the remainder shows that the caller encoded the target, which then
            // ends at the next '&': "link=a%3Fx%3D1&k=2" gives "a?x=1". Otherwise everything up to
            // the end belongs to it: "link=a?x=1&y=2" gives "a?x=1&y=2".
            return PercentDecode(rest.find("%3F") != std::string::npos ||
                                         rest.find("%3f") != std::string::npos
                                     ? pair.substr(5)
                                     : rest);
        }
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return std::nullopt;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test comes first so that both digits exist before they are read. "%41"
        // becomes 4 * 16 + 1 = 65, 'A'. Decoding is a single pass, so "%2541" yields "%41", and
        // '+' is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 &&
            Hex(text[i + 2]) >= 0) {
            out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

LocalDeepLinks::LocalDeepLinks(ServiceContext context, std::string shortBase)
    : _ctx(std::move(context)), _base(std::move(shortBase)) {
    while (!_base.empty() && _base.back() == '/') _base.pop_back();
}

// Reads the file afresh on each call. A file that can't be read or isn't a JSON object counts as
// no links, and members that aren't strings are dropped.
std::map<std::string, std::string> LocalDeepLinks::LoadShortLinks() const {
    std::map<std::string, std::string> out;
    std::string bytes, error;
    if (engine::AtomicFile::Read(_ctx.PathOf(FILE_NAME), bytes, error) !=
        engine::AtomicFile::ReadResult::Ok)
        return out;
    auto doc = nlohmann::json::parse(bytes, nullptr, false);
    if (!doc.is_object()) return out;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.value().is_string()) out[it.key()] = it.value().get<std::string>();
    return out;
}

std::string LocalDeepLinks::Resolve(const std::string& url) const {
    std::string link = url;
    auto known = LoadShortLinks();
    // Expansion happens once and needs an exact match. It comes before the parameter is looked up,
    // so a short link to a dynamic link ends at the inner target.
    if (auto it = known.find(link); it != known.end()) link = it->second;
    if (auto target = LinkParameter(link)) return *target;
    return link;
}

void LocalDeepLinks::Receive(const std::string& url) {
    if (url.empty()) return;
    std::string resolved = Resolve(url);
    if (_handlers.empty()) {
        // Stored already resolved, so Subscribe can pass it straight to Deliver.
        _waiting.push_back(resolved);
        return;
    }
    Deliver(resolved);
}

void LocalDeepLinks::Deliver(const std::string& url) {
    for (auto& [id, handler] : _handlers) {
        // The task holds a weak pointer, so it does not itself keep a handler alive after
        // Unsubscribe. The lock skips one that is gone and holds the handler for the length of its
        // call.
        std::weak_ptr<LinkHandler> weak = handler;
        _ctx.Post(
            0,
            [weak, url] {
                if (auto h = weak.lock()) (*h)(url);
            },
            handler);
    }
}

int LocalDeepLinks::Subscribe(LinkHandler handler) {
    int id = _nextId++;
    // The handler must be in the list before the queue is delivered, since Deliver posts only to
    // listed handlers.
    _handlers.emplace_back(id, std::make_shared<LinkHandler>(std::move(handler)));
    auto waiting = std::move(_waiting);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    _waiting.clear();
    for (const std::string& url : waiting) Deliver(url);
    return id;
}

void LocalDeepLinks::Unsubscribe(int id) {
    std::erase_if(_handlers, [id](const auto& h) { return h.first == id; });
}

void LocalDeepLinks::CreateShortLink(const std::string& longLink,
                                     std::function<void(const Result<std::string>&)> done) {
    // This failure stands when the long link is acceptable but the base is empty.
    Result<std::string> result = Result<std::string>::Fail("no short link base");
    if (!IsOpenableUrl(longLink) || longLink.rfind("mailto:", 0) == 0) {
        result = Result<std::string>::Fail("a short link needs an http(s) long link");
    } else if (!_base.empty()) {
        std::string shortLink = _base + "/" + Sha256Hex(longLink).substr(0, 12);
        auto known = LoadShortLinks();
        // Indexing adds an empty string for an unknown address, which differs from the long link
        // and so triggers the write. Asking again for a saved link leaves the file alone.
        if (known[shortLink] != longLink) {
            known[shortLink] = longLink;
            nlohmann::ordered_json doc(known);
            std::string error;
            if (!engine::AtomicFile::Write(_ctx.PathOf(FILE_NAME), doc.dump(2) + "\n", error))
                engine::LogWarning("Short link not remembered: ", error);
        }
        result = Result<std::string>::Ok(shortLink);
    }
    if (done)
        _ctx.Post(
            0, [done = std::move(done), result] { done(result); }, _alive);
}

}  // namespace quill::platform
