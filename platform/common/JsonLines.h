#pragma once
// Append-only reports: one compact JSON object per line, each line written
// with a single append so a crash never leaves half a line behind another.
#include <string>

#include <nlohmann/json.hpp>

namespace quill::platform {

class JsonLines {
  public:
    explicit JsonLines(std::string path) : _path(std::move(path)) {}

    // Appends `line` (an object) and a newline. False with error set when the
    // file cannot be written; invalid UTF-8 in texts is replaced, not thrown.
    bool Append(const nlohmann::ordered_json& line, std::string& error) const;
    // Append, logging a failure instead of returning it.
    void AppendOrLog(const nlohmann::ordered_json& line) const;

    const std::string& Path() const { return _path; }

  private:
    std::string _path;
};

}  // namespace quill::platform
