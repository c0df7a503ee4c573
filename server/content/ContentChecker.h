#pragma once
// Reads members of the content document by path, collecting every problem it
// finds (with the member's path) instead of stopping at the first.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quill::server {

class ContentChecker {
  public:
    std::vector<std::string> errors;  // "path: what", at most 30

    void Fail(const std::string& path, const std::string& what);

    // Each reader checks obj.name at `path`.name, records what is wrong and
    // returns the fallback (or null) in that case.
    const nlohmann::json* Member(const nlohmann::json& obj, const std::string& path,
                                 const char* name, bool required = true);
    int64_t Int(const nlohmann::json& obj, const std::string& path, const char* name, int64_t lo,
                int64_t hi, int64_t fallback = 0, bool required = true);
    double Number(const nlohmann::json& obj, const std::string& path, const char* name, double lo,
                  double hi);
    std::string Text(const nlohmann::json& obj, const std::string& path, const char* name,
                     bool required = true, const std::string& fallback = "");
    bool Bool(const nlohmann::json& obj, const std::string& path, const char* name);
    const nlohmann::json* Object(const nlohmann::json& obj, const std::string& path,
                                 const char* name);
    const nlohmann::json* Array(const nlohmann::json& obj, const std::string& path,
                                const char* name);
};

}  // namespace quill::server
