#pragma once
// The argument vectors handed to the desktop opener. Only web and mail
// addresses are ever opened: a file:, javascript: or custom-scheme address, or
// one that could be read as an option, is refused before anything starts.
#include <string>
#include <string_view>
#include <vector>

#include "common/util/Result.h"

namespace quill::platform {

inline constexpr const char* DESKTOP_OPENER = "xdg-open";

// RFC 3986 percent-encoding of every byte except the unreserved
// A-Z a-z 0-9 - . _ ~ (a space becomes %20, never '+').
std::string PercentEncode(std::string_view text);

// True for "http://host…", "https://host…" (scheme in any case, a non-empty
// host) and "mailto:…", with no spaces or control characters anywhere.
bool IsOpenableUrl(std::string_view url);
// A link of the game's own "quillmoor:" type (what the desktop hands the
// game when a shared invite is clicked): the scheme and no blanks or
// control characters.
bool IsGameLink(std::string_view url);

// "mailto:<recipient>?subject=…&body=…", every part percent-encoded (the
// recipient keeps its '@'). Line breaks in the body become CRLF, as mail
// wants them.
std::string MailtoUrl(std::string_view recipient, std::string_view subject, std::string_view body);

// {DESKTOP_OPENER, url}, or a failure for an address IsOpenableUrl refuses.
Result<std::vector<std::string>> OpenCommand(std::string_view url);

}  // namespace quill::platform
