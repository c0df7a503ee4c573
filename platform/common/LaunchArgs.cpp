/*
 * Decides which addresses may be opened and builds mail addresses. OpenCommand asks IsOpenableUrl
 * first and only then pairs the address with the opener. IsGameLink is a separate test: passing it
 * does not make a link openable. MailtoUrl normalises line breaks before it escapes them, since
 * afterwards they would no longer be found.
 */
#include "platform/common/LaunchArgs.h"

#include <cctype>

namespace quill::platform {
namespace {

// Only text is lowered, so prefix must already be in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string CrlfLines(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Drops the '\r' of a pair and lets the '\n' after it write the break, so "a\r\nb" keeps
        // one break instead of gaining a second.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\r' || c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            // Works byte by byte, so a UTF-8 "é" (C3 A9) becomes "%C3%A9".
            out += '%';
            out += DIGITS[c >> 4];
            out += DIGITS[c & 15];
        }
    }
    return out;
}

bool IsGameLink(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    // The scheme with its colon is 10 characters, so at least one more must follow.
    return StartsWithNoCase(url, "quillmoor:") && url.size() > 10;
}

bool IsOpenableUrl(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithNoCase(url, scheme)) {
            std::string_view rest = url.substr(scheme.size());
            return !rest.empty() && rest.front() != '/' && rest.front() != '?' &&
                   rest.front() != '#';
        }
    }
    return StartsWithNoCase(url, "mailto:");
}

std::string MailtoUrl(std::string_view recipient, std::string_view subject, std::string_view body) {
    std::string to = PercentEncode(recipient);
    // Restores only real '@' signs: a "%40" typed in the recipient was already escaped to "%2540",
    // which this search does not match.
    for (std::size_t at = to.find("%40"); at != std::string::npos; at = to.find("%40", at + 1))
        to.replace(at, 3, "@");
    return "mailto:" + to + "?subject=" + PercentEncode(CrlfLines(subject)) +
           "&body=" + PercentEncode(CrlfLines(body));
}

Result<std::vector<std::string>> OpenCommand(std::string_view url) {
    using R = Result<std::vector<std::string>>;
    if (!IsOpenableUrl(url))
        return R::Fail("refused to open an address that is not http(s) or mailto");
    return R::Ok({DESKTOP_OPENER, std::string(url)});
}

}  // namespace quill::platform
