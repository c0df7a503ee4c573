/*
 * Holds the lookups and URL parsing that requests and answers share. Header names compare without
 * case and query names exactly, both through Find, which returns the first match. SplitTarget cuts
 * a target into path and query members and decodes each piece with DecodeUrl.
 */
#include "server/http/HttpExchange.h"

#include <cctype>

namespace quill::server {
namespace {

std::string Find(const HeaderList& list, std::string_view name, bool anyCase) {
    for (const auto& [k, v] : list)
        if (anyCase ? SameText(k, name) : k == name) return v;
    return {};
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for negative char values, which bytes above 127 can
    // be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string HttpRequest::Header(std::string_view name) const {
    return Find(headers, name, true);
}

std::string HttpRequest::Param(std::string_view name) const {
    return Find(query, name, false);
}

void HttpAnswer::SetHeader(const std::string& name, std::string value) {
    for (auto& [k, v] : headers)
        if (SameText(k, name)) {
            v = std::move(value);
            return;
        }
    headers.emplace_back(name, std::move(value));
}

std::string HttpAnswer::Header(std::string_view name) const {
    return Find(headers, name, true);
}

// Headers set earlier stay in place; only Location is replaced and the body dropped.
void HttpAnswer::Redirect(const std::string& location, int redirectStatus) {
    status = redirectStatus;
    SetHeader("Location", location);
    body.clear();
}

std::string DecodeUrl(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // "%41" becomes "A". An incomplete or non-hex escape such as "%4" or "%zz" is not an error
        // and is copied through unchanged.
        if (c == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusAsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

void SplitTarget(std::string_view target, std::string& path, HeaderList& query) {
    size_t q = target.find('?');
    path = DecodeUrl(target.substr(0, q), false);
    query.clear();
    if (q == std::string_view::npos) return;
    std::string_view rest = target.substr(q + 1);
    // Cutting at '&' and '=' comes before decoding, so escaped separators stay inside a value:
    // "a=1%262&b" gives a = "1&2" and b = "". Decoding first would split that value in two. Empty
    // items, as in "a=1&&b=2", are skipped.
    while (!rest.empty()) {
        size_t amp = rest.find('&');
        std::string_view item = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        if (item.empty()) continue;
        size_t eq = item.find('=');
        query.emplace_back(
            DecodeUrl(item.substr(0, eq), true),
            eq == std::string_view::npos ? std::string{} : DecodeUrl(item.substr(eq + 1), true));
    }
}

}  // namespace quill::server
