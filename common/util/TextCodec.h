#pragma once
// UTF-8 <-> UTF-16 for the few operations that work on UTF-16 units (the XOR
// cipher and the \u escapes). Invalid sequences become U+FFFD.
#include <string>
#include <string_view>

namespace quill {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace quill
