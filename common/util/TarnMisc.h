#pragma once
// Text, number, byte and file helpers shared by the game and the server.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/util/Random.h"
#include "common/util/Result.h"

namespace quill {

enum class FBPictureType : int { Normal = 0, Large = 1, Square = 2 };

class TarnMisc {
  public:
    using Bytes = std::vector<std::uint8_t>;

    // Standard alphabet with padding; "" gives "".
    static std::string EncodeBase64(std::string_view text);
    static std::string EncodeBase64(std::span<const std::uint8_t> bytes);
    // Fails on characters outside the alphabet or a bad length. White space is skipped.
    static Result<std::string> DecodeBase64(std::string_view text);
    static Result<Bytes> DecodeBase64Bytes(std::string_view text);

    static Bytes StringToByte(std::string_view text);
    static std::string ByteToString(std::span<const std::uint8_t> bytes);
    // Two upper-case digits per byte.
    static std::string byte2Hex(std::span<const std::uint8_t> bytes);
    // Fails on an odd length or a character that is not a hex digit.
    static Result<Bytes> hex2Byte(std::string_view hex);

    // Each UTF-16 unit from 128 up becomes "\u" and 4 lower-case hex digits.
    static std::string EncodeNonAsciiCharacters(std::string_view text);
    // "\u" and 4 hex digits become that unit; fails when the 4 letters or
    // digits after "\u" are not hex.
    static Result<std::string> DecodeEncodedNonAsciiCharacters(std::string_view text);

    // 1st, 2nd, 3rd, 4th, 11th … 21st; a negative number is its plain text.
    static std::string ToOrdinal(int num);
    // "st", "nd", "rd", "th"; "" for a negative number.
    static std::string GetOrdinalSuffix(int num);
    // "hh:mm:ss"; hours may run past two digits.
    static std::string ToTimeString(long long seconds);
    // Thousands separated by commas: 1,234,567.
    static std::string ToNumberString(long long num);
    // Every UTF-16 unit below 128; "" gives true.
    static bool IsLatinString(std::string_view text);

    // Uniformly random permutation in place, through the game's random source.
    template <typename T>
    static void Shuffle(std::vector<T>& list) {
        Random::Shuffle(list.data(), list.size());
    }
    template <typename T, std::size_t N>
    static void Shuffle(std::array<T, N>& array) {
        Random::Shuffle(array.data(), N);
    }
    template <typename T, std::size_t N>
    static void Shuffle(T (&array)[N]) {
        Random::Shuffle(array, N);
    }

    // "<graph host>/<id>/picture?type=<Normal|Large|Square>"; the id is
    // percent-encoded so it stays one path segment.
    static std::string GetFacebookPictureURL(std::string_view userId, FBPictureType type);
    static std::string GetFacebookPictureURL(long long userId, FBPictureType type);

    // Size in bytes; 0 when the file does not exist.
    static long long GetFileSize(const std::string& path);
    static void RemoveDirecotry(const std::string& path);
    static void RemoveFile(const std::string& path);

    static bool BetweenInt(int target, int min, int max, bool includeMin, bool includeMax);
    // 32 lower-case hex digits.
    static std::string Md5Sum(std::string_view text);
    // Uniform from 0 to 999 999.
    static int SafeRandom();
};

}  // namespace quill
