#pragma once
// The game's texts by term, from the localisation table
// "<assets>/i18n/<language>.json" (one flat object, term -> text). Only
// English ships today; every other language falls back to it.
//
//   Localization::Get("Theme_10020")                -> "Ski"
//   Localization::Format("UnlockLv", {"12"})        -> "Unlocks at Lv. 12"
//
// Main thread only. The table is read on first use.
#include <initializer_list>
#include <string>
#include <string_view>

namespace quill {

class Localization {
  public:
    // The text of a term; the term itself when the table lacks it (logged
    // once per term), so a missing text shows up on screen instead of a gap.
    static std::string Get(const std::string& term);
    // Get(term) with "{0}", "{1}" ... replaced by the arguments in order.
    static std::string Format(const std::string& term, std::initializer_list<std::string> args);
    // "{0}"-style replacement in any text; placeholders without an argument stay.
    static std::string FormatText(std::string_view text, std::initializer_list<std::string> args);
    static bool Has(const std::string& term);

    // Reads a table file, replacing the loaded one. False (and an empty
    // table) when it is missing or not a flat object of texts.
    static bool Load(const std::string& path);
    // Forgets the table; the next lookup reads it again from the assets.
    static void Reset();
};

}  // namespace quill
