/*
 * Walks UTF-8 text one code point at a time to judge or clean a name. Next decodes a point and
 * gives its byte length, which drives both loops; CheckPlayerName refuses at the first breaking
 * character, while CleanSocialName skips it and goes on.
 */
#include "server/rules/PlayerName.h"

namespace quill::server {
namespace {

// The code point starting at s[i] and its length in bytes. The JSON parser
// has checked the encoding already.
char32_t Next(const std::string& s, size_t i, size_t* length) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
    // Keeps a sequence cut off at the end of the text from being read past it.
    if (i + n > s.size()) n = s.size() - i;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    // Each following byte adds six bits: E2 80 AE starts as 2, becomes 0x80, then 0x202E.
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    *length = n;
    return cp;
}

}  // namespace

bool BreaksName(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

Status CheckPlayerName(const std::string& text, size_t maxPoints) {
    size_t points = 0;
    for (size_t i = 0, n = 0; i < text.size(); i += n) {
        if (BreaksName(Next(text, i, &n)))
            return Status(Code::BadRequest,
                          "a name holds no control, line break or text direction character");
        ++points;
    }
    if (points == 0 || points > maxPoints)
        return Status(Code::BadRequest,
                      "a name has 1 to " + std::to_string(maxPoints) + " characters");
    return Status::Ok();
}

std::string CleanSocialName(const std::string& raw, size_t maxPoints) {
    std::string name;
    size_t points = 0;
    for (size_t i = 0, n = 0; i < raw.size(); i += n) {
        if (BreaksName(Next(raw, i, &n))) continue;
        if (++points > maxPoints) break;
        name.append(raw, i, n);
    }
    // Trimming follows the cut, so leading spaces count as points: "  Ann" cut to 3 ends as "A".
    size_t start = name.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    return name.substr(start, name.find_last_not_of(' ') - start + 1);
}

}  // namespace quill::server
