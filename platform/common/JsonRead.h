#pragma once
// Reading members of the platform's own small files without throwing: a
// missing member or one of the wrong type reads as the fallback.
#include <string>

#include <nlohmann/json.hpp>

namespace quill::platform {

template <typename JSON>
std::string JsonText(const JSON& object, const char* key, const std::string& fallback = "") {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->template get<std::string>() : fallback;
}

template <typename JSON>
long long JsonInt(const JSON& object, const char* key, long long fallback = 0) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->template get<long long>() : fallback;
}

template <typename JSON>
double JsonNumber(const JSON& object, const char* key, double fallback = 0) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->template get<double>() : fallback;
}

}  // namespace quill::platform
