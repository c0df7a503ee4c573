/*
 * Converts text between plain, base64, hex, escaped and display forms, and adds small file, range,
 * hash and random helpers. The functions keep no state of their own; the picture address takes its
 * host from TarnSettings, and SafeRandom draws from the shared random source. The base64 and hex
 * decoders check the length before calling the codec and return a Result, so malformed input
 * becomes an error text. The file helpers use the error_code overloads, so filesystem errors are
 * not thrown either.
 */
#include "common/util/TarnMisc.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include <openssl/evp.h>

#include "common/util/Crypto.h"
#include "common/util/TarnSettings.h"
#include "common/util/TextCodec.h"

namespace quill {
namespace {

// Gives 0 to 15 for a hex digit of either case and -1 for anything else, which callers must test
// before using the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// C#'s D2: sign, then at least two digits.
std::string D2(long long v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    // Zeros go in before the sign is added, so the sign does not count as a digit: -5 gives "-05".
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

const char* PictureTypeName(FBPictureType type) {
    switch (type) {
        case FBPictureType::Normal:
            return "Normal";
        case FBPictureType::Large:
            return "Large";
        case FBPictureType::Square:
            return "Square";
    }
    // Reached only by a number cast to the enum that matches none of its names; it counts as
    // Normal.
    return "Normal";
}

}  // namespace

std::string TarnMisc::EncodeBase64(std::string_view text) {
    // Building a span picks the byte overload, which does the encoding; passing the string_view on
    // would call this function again.
    return EncodeBase64(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string TarnMisc::EncodeBase64(std::span<const std::uint8_t> bytes) {
    return Base64Encode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<TarnMisc::Bytes> TarnMisc::DecodeBase64Bytes(std::string_view text) {
    // Store and platform texts wrap their base64; the alphabet itself is strict.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        // Dropped ahead of the length check, so wrapped text is measured by its remaining
        // characters alone.
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        clean.push_back(c);
    }
    // Padding has to be present: "QQ==" passes, "QQ" does not.
    if (clean.size() % 4 != 0) return Result<Bytes>::Fail("base64 text has a bad length");
    auto decoded = Base64Decode(clean);
    if (!decoded) return Result<Bytes>::Fail("base64 text has a character outside its alphabet");
    return Result<Bytes>::Ok(StringToByte(*decoded));
}

Result<std::string> TarnMisc::DecodeBase64(std::string_view text) {
    auto bytes = DecodeBase64Bytes(text);
    if (!bytes) return Result<std::string>::Fail(bytes.Error());
    return Result<std::string>::Ok(ByteToString(bytes.Value()));
}

TarnMisc::Bytes TarnMisc::StringToByte(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string TarnMisc::ByteToString(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string TarnMisc::byte2Hex(std::span<const std::uint8_t> bytes) {
    std::string hex =
        HexEncode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Raises the digits to upper case here, while Md5Sum returns HexEncode's digits unchanged.
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

Result<TarnMisc::Bytes> TarnMisc::hex2Byte(std::string_view hex) {
    if (hex.size() % 2 != 0) return Result<Bytes>::Fail("hex text has an odd length");
    auto bytes = HexDecode(hex);
    if (!bytes) return Result<Bytes>::Fail("hex text has a character that is not hex");
    return Result<Bytes>::Ok(StringToByte(*bytes));
}

std::string TarnMisc::EncodeNonAsciiCharacters(std::string_view text) {
    std::u16string units = Utf8ToUtf16(text);
    std::string out;
    out.reserve(text.size());
    for (char16_t u : units) {
        if (u < 128) {
            out.push_back(static_cast<char>(u));
        } else {
            // Six characters and the terminator fit, since a 16-bit unit needs at most four hex
            // digits.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(u));
            out += buf;
        }
    }
    return out;
}

Result<std::string> TarnMisc::DecodeEncodedNonAsciiCharacters(std::string_view text) {
    std::u16string units = Utf8ToUtf16(text);
    // Collected as UTF-16 so that two neighbouring escapes forming a surrogate pair join into one
    // character in the final conversion.
    std::u16string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        // An escape takes six units, so i + 5 must still be a valid index; a shorter tail is
        // copied as ordinary text.
        if (units[i] == u'\\' && i + 5 < units.size() && units[i + 1] == u'u') {
            bool alnum = true;
            for (size_t k = i + 2; k < i + 6; ++k) {
                // The test against 128 comes first, so narrowing to char cannot turn a wide unit
                // into a matching ASCII letter.
                alnum = alnum && units[k] < 128 && IsAlnum(static_cast<char>(units[k]));
            }
            if (alnum) {
                unsigned value = 0;
                for (size_t k = i + 2; k < i + 6; ++k) {
                    int h = HexValue(static_cast<char>(units[k]));
                    if (h < 0) {
                        return Result<std::string>::Fail("\\u escape with a digit that is not hex");
                    }
                    value = value * 16 + static_cast<unsigned>(h);
                }
                out.push_back(static_cast<char16_t>(value));
                // Skips five units; the loop's own step takes the sixth.
                i += 5;
                continue;
            }
        }
        out.push_back(units[i]);
    }
    return Result<std::string>::Ok(Utf16ToUtf8(out));
}

std::string TarnMisc::GetOrdinalSuffix(int num) {
    if (num < 0) return "";
    int lastTwo = num % 100;
    // The teens override the last digit: 111 gives "th", while 121 gives "st".
    if (lastTwo == 11 || lastTwo == 12 || lastTwo == 13) return "th";
    switch (num % 10) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
        default:
            return "th";
    }
}

std::string TarnMisc::ToOrdinal(int num) {
    return std::to_string(num) + GetOrdinalSuffix(num);
}

std::string TarnMisc::ToTimeString(long long seconds) {
    // 3725 seconds split into 1, 2 and 5 and give "01:02:05"; 360000 gives "100:00:00".
    return D2(seconds / 3600) + ":" + D2((seconds % 3600) / 60) + ":" + D2(seconds % 60);
}

std::string TarnMisc::ToNumberString(long long num) {
    // Negating in unsigned arithmetic keeps the smallest long long well defined, as its magnitude
    // does not fit the signed type.
    unsigned long long magnitude = num < 0 ? 0ULL - static_cast<unsigned long long>(num)
                                           : static_cast<unsigned long long>(num);
    std::string digits = std::to_string(magnitude);
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // Digits arrive from the right, so 1234567 builds "765,432,1" and the return reverses it.
        // Testing count > 0 keeps a comma from landing after the last digit.
        if (count > 0 && count % 3 == 0) out.push_back(',');
        out.push_back(*it);
        ++count;
    }
    if (num < 0) out.push_back('-');
    return std::string(out.rbegin(), out.rend());
}

bool TarnMisc::IsLatinString(std::string_view text) {
    for (char c : text) {
        // Each byte of a multi-byte UTF-8 character is 128 or above, so testing bytes is enough.
        if (static_cast<unsigned char>(c) >= 128) return false;
    }
    return true;
}

std::string TarnMisc::GetFacebookPictureURL(std::string_view userId, FBPictureType type) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string segment;
    for (char c : userId) {
        auto u = static_cast<unsigned char>(c);
        if (IsAlnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            segment.push_back(c);
        } else {
            // Escapes go byte by byte: a slash becomes %2F, and a two-byte UTF-8 character becomes
            // two escapes.
            segment.push_back('%');
            segment.push_back(DIGITS[u >> 4]);
            segment.push_back(DIGITS[u & 15]);
        }
    }
    return TarnSettings::Instance().facebookGraphUrl + "/" + segment +
           "/picture?type=" + PictureTypeName(type);
}

std::string TarnMisc::GetFacebookPictureURL(long long userId, FBPictureType type) {
    return GetFacebookPictureURL(std::to_string(userId), type);
}

long long TarnMisc::GetFileSize(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    // Any error gives 0, so a caller cannot tell a failed lookup from an empty file.
    return ec ? 0 : static_cast<long long>(size);
}

void TarnMisc::RemoveDirecotry(const std::string& path) {
    std::error_code ec;
    // The type check matters because remove_all would also delete a plain file.
    if (std::filesystem::is_directory(path, ec)) std::filesystem::remove_all(path, ec);
}

void TarnMisc::RemoveFile(const std::string& path) {
    std::error_code ec;
    // Checked first because remove would also delete an empty directory.
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
}

bool TarnMisc::BetweenInt(int target, int min, int max, bool includeMin, bool includeMax) {
    // When min equals max, that number is accepted only with both ends included.
    bool aboveMin = includeMin ? target >= min : target > min;
    bool belowMax = includeMax ? target <= max : target < max;
    return aboveMin && belowMax;
}

std::string TarnMisc::Md5Sum(std::string_view text) {
    // Sized for the largest digest OpenSSL has; MD5 sets length to 16, and just those bytes are
    // encoded.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return HexEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

int TarnMisc::SafeRandom() {
    return Random::Range(0, 999999);
}

}  // namespace quill
