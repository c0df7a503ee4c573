#pragma once
// check-content FILE --balance: plays every room of the file as
// quillmoor-sim does (a casual player, 1,000 rounds per room at one card and
// at the room's most) and prints its content warnings. Answers the exit
// code: 0 none, 1 warnings or an unreadable file.
#include <string>

namespace quill::server {

int CheckContentBalance(const std::string& path);

}  // namespace quill::server
