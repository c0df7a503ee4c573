#pragma once
// Reads and checks the content file. Every problem is reported with the
// member's path (and the line, for syntax errors) so an operator can fix the
// file without reading code.

#include <string>

#include "server/content/GameContent.h"
#include "server/core/Status.h"

namespace quill::server {

class ContentLoader {
  public:
    static Result<GameContent> LoadFile(const std::string& path);
    static Result<GameContent> Parse(const std::string& text, const std::string& sourceName);
};

}  // namespace quill::server
