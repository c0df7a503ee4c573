/*
 * Turns preference values into checksummed text and back. Encode writes header and entries, hashes
 * them, then appends the end line; Decode walks the lines, fills the values as it goes and accepts
 * them only when it reaches an end line equal to the one it computes itself. Both sides share the
 * hash, hex and escape helpers, so a change to any of these makes existing files unreadable.
 */
#include "engine/prefs/PreferenceFileFormat.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace engine {
namespace {

constexpr std::string_view HEADER = "quillmoor-prefs 1\n";

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // unsigned char keeps bytes from 0x80 up from being sign-extended, which would change the
    // hash. The multiplication wraps at 64 bits by design.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    // Sixteen digits and the terminator. The fixed width, 255 giving "00000000000000ff", lets
    // Decode compare the end line as plain text.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
}

// Strict inverse of AppendEscaped: a lone backslash at the end or an unknown escape is an error,
// not copied through.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            default:
                return false;
        }
    }
    return true;
}

// Splits "kind<TAB>key<TAB>rest"; escaped keys hold no tabs.
bool SplitEntry(std::string_view line, char& kind, std::string_view& key, std::string_view& rest) {
    if (line.size() < 2 || line[1] != '\t') return false;
    kind = line[0];
    // For "i<TAB>volume<TAB>5" the search from index 2 finds the tab at 8, so the key is the 6
    // characters from index 2 and the rest is "5".
    std::size_t tab = line.find('\t', 2);
    if (tab == std::string_view::npos) return false;
    key = line.substr(2, tab - 2);
    rest = line.substr(tab + 1);
    return true;
}

}  // namespace

std::string PreferenceFileFormat::Encode(const PreferenceValues& values) {
    std::string out(HEADER);
    for (const auto& [key, value] : values.All()) {
        if (const int* number = std::get_if<int>(&value)) {
            out += "i\t";
            AppendEscaped(out, key);
            out += '\t';
            out += std::to_string(*number);
        } else {
            out += "s\t";
            AppendEscaped(out, key);
            out += '\t';
            AppendEscaped(out, std::get<std::string>(value));
        }
        out += '\n';
    }
    // Hashed before the end line is added, so the hash covers the header and every entry with its
    // newline.
    std::uint64_t hash = Fnv1a(out);
    out += "end\t" + std::to_string(values.Size()) + "\t" + Hex(hash) + "\n";
    return out;
}

bool PreferenceFileFormat::Decode(std::string_view text, PreferenceValues& values,
                                  std::string& error) {
    values.Clear();
    // Clears entries already stored from earlier lines, so a failure late in the file leaves
    // nothing behind.
    auto fail = [&](std::string why) {
        values.Clear();
        error = std::move(why);
        return false;
    };
    if (text.substr(0, HEADER.size()) != HEADER) return fail("unknown header");

    std::size_t pos = HEADER.size();
    std::size_t entries = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        // Every line must end in a newline, the end line too, so a file cut by a single byte is
        // refused.
        if (eol == std::string_view::npos) return fail("truncated line");
        std::string_view line = text.substr(pos, eol - pos);

        // No entry can look like this, because entries have a tab as their second character.
        if (line.substr(0, 4) == "end\t") {
            // Hashes the text up to the start of this line, the same span Encode hashed.
            std::string expected =
                "end\t" + std::to_string(entries) + "\t" + Hex(Fnv1a(text.substr(0, pos)));
            if (line != expected) return fail("checksum or entry count mismatch");
            if (eol + 1 != text.size()) return fail("data after end line");
            return true;
        }

        char kind = 0;
        std::string_view rawKey, rest;
        std::string key, value;
        if (!SplitEntry(line, kind, rawKey, rest) || !Unescape(rawKey, key))
            return fail("malformed entry");
        if (kind == 'i') {
            int number = 0;
            auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
            // Both checks are needed: out-of-range numbers set ec, while "12x" parses as 12
            // without an error but stops before the end.
            if (ec != std::errc() || end != rest.data() + rest.size()) return fail("bad integer");
            values.SetInt(key, number);
        } else if (kind == 's') {
            if (!Unescape(rest, value)) return fail("bad text escape");
            values.SetString(key, value);
        } else {
            return fail("unknown entry kind");
        }
        ++entries;
        pos = eol + 1;
    }
    // Reached when the text stops cleanly after the header or a complete entry, which no line
    // check can notice.
    return fail("missing end line");
}

}  // namespace engine
