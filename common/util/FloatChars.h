#pragma once
// std::from_chars / std::to_chars for floating point, also where the standard
// library lacks them (libc++ before 17 has only the integer ones): the same
// rules then come from the C library in the "C" locale.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GLIBCXX__ >= 20210427)
#define QUILL_HAVE_FLOAT_CHARCONV 1
#endif

namespace quill {

namespace float_chars {

// The C library's version of the two, used where <charconv> has none.
inline bool ParseWithC(const char* first, const char* last, double& value) {
    if (first == last) return false;
    const char* p = *first == '-' ? first + 1 : first;
    if (p == last) return false;
    const char c = *p;
    // from_chars takes no space, no '+', no hex; strtod would.
    const bool number = (c >= '0' && c <= '9') || c == '.';
    const bool word = c == 'i' || c == 'I' || c == 'n' || c == 'N';
    if (!number && !word) return false;
    if (last - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
    const std::string text(first, last);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    value = v;
    return true;
}

inline std::string ShortestWithC(float f) {
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    return buf;
}

}  // namespace float_chars

// Reads [first, last) as exactly one decimal number; false (value
// untouched) otherwise.
template <typename T>
bool ParseFloatChars(const char* first, const char* last, T& value) {
#ifdef QUILL_HAVE_FLOAT_CHARCONV
    T v{};
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last) return false;
    value = v;
    return true;
#else
    double v = 0;
    if (!float_chars::ParseWithC(first, last, v)) return false;
    value = static_cast<T>(v);
    return true;
#endif
}

// The shortest decimal text that reads back as the same float.
inline std::string ShortestFloatChars(float f) {
#ifdef QUILL_HAVE_FLOAT_CHARCONV
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
#else
    return float_chars::ShortestWithC(f);
#endif
}

}  // namespace quill
