#pragma once
// The size markup labels use: "<SIZE=20>x</SIZE>" (tags in any case) changes
// the size of what it wraps; anything else is plain text.
#include <string>
#include <vector>

namespace engine {

struct TextRun {
    std::string text;        // no line breaks inside a run
    float size;              // layout units
    bool lineBreak = false;  // this run ends its line
};

// Splits text into runs; `baseSize` applies outside tags. Unclosed tags run
// to the end; stray closing tags are ignored.
std::vector<TextRun> ParseRichText(const std::string& text, float baseSize, bool rich = true);

}  // namespace engine
