/*
 * Builds the page that passes a web invite on to the game through a quillmoor: link. InvitePage
 * picks the link, sends it through HtmlEscape and writes the result twice, into the refresh header
 * that opens the game at once and into the link to click.
 */
#include "server/http/InvitePage.h"

namespace quill::server {

// Works in a single pass over the input, so the ampersand of an entity just written is not escaped
// again.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string InvitePage(std::string_view inviterId) {
    // Only a whole number goes into the game's link; anything else opens the game plainly.
    bool digits = !inviterId.empty() && inviterId.size() <= 19;
    for (char c : inviterId) digits = digits && c >= '0' && c <= '9';
    const std::string link =
        digits ? "quillmoor://invite?iu=" + std::string(inviterId) : "quillmoor://invite";
    const std::string href = HtmlEscape(link);
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Quillmoor</title>"
           "<meta http-equiv=\"refresh\" content=\"0; url=" +
           href +
           "\"></head>\n<body style=\"font-family:sans-serif;background:#3a1d5c;color:#fff;"
           "text-align:center;padding-top:3em\"><h1>Quillmoor</h1>"
           "<p>A friend invited you to play bingo.</p>"
           "<p><a style=\"color:#ffe27a\" href=\"" +
           href + "\">Open Quillmoor</a></p></body></html>\n";
}

}  // namespace quill::server
