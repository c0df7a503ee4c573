#pragma once
// Where the shared library's diagnostic lines go. The library links no engine,
// so the game points this at the engine's log and the server at its own;
// until then lines go to stderr.
#include <functional>
#include <string_view>

namespace quill {

class LogSink {
  public:
    using Sink = std::function<void(std::string_view line)>;
    static void SetErrorSink(Sink sink);
    static void Error(std::string_view line);
};

}  // namespace quill
