#pragma once
// The page a person's browser gets for an invite address ("/invite?iu=N"):
// a short note and a "quillmoor:" link that opens the game with the invite.
// Whatever the address carried is escaped before it is written back.
#include <string>
#include <string_view>

namespace quill::server {

// Text safe inside HTML text and double-quoted attributes.
std::string HtmlEscape(std::string_view text);
// The page for the inviter id as it came in the query (any text).
std::string InvitePage(std::string_view inviterId);

}  // namespace quill::server
