/*
 * Splits label markup into runs of one font size each. The scan gathers characters in cur and
 * closes a run at a line break or an accepted tag, with the open sizes on a stack whose top
 * applies. A tag that does not parse falls through and stays as visible text.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <charconv>

#include "common/util/FloatChars.h"

namespace engine {
namespace {

bool StartsWithNoCase(const std::string& s, std::size_t at, const char* word) {
    for (std::size_t i = 0; word[i]; ++i) {
        if (at + i >= s.size() || std::toupper(static_cast<unsigned char>(s[at + i])) != word[i])
            return false;
    }
    return true;
}

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, float baseSize, bool rich) {
    std::vector<TextRun> runs;
    std::vector<float> sizes{baseSize};
    std::string cur;
    auto flush = [&](bool br) {
        // An empty run is kept only for a line break, so blank lines survive. The size is read
        // here, so flush must come before a push or pop.
        if (!cur.empty() || br) runs.push_back({cur, sizes.back(), br});
        cur.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\n') {
            flush(true);
            continue;
        }
        if (rich && ch == '<') {
            if (StartsWithNoCase(text, i, "<SIZE=")) {
                std::size_t close = text.find('>', i);
                float v = 0;
                const char* b = text.data() + i + 6;
                const char* e = close == std::string::npos ? b : text.data() + close;
                if (close != std::string::npos && quill::ParseFloatChars(b, e, v) && v > 0) {
                    flush(false);
                    sizes.push_back(v);
                    i = close;
                    continue;
                }
            } else if (StartsWithNoCase(text, i, "</SIZE>")) {
                flush(false);
                if (sizes.size() > 1) sizes.pop_back();
                // Six here plus the loop's own step skip the seven characters of the tag.
                i += 6;
                continue;
            }
        }
        cur += ch;
    }
    flush(false);
    return runs;
}

}  // namespace engine
