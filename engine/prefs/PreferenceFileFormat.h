#pragma once
// The text format of the preference file:
//
//   quillmoor-prefs 1
//   i<TAB>key<TAB>decimal int
//   s<TAB>key<TAB>text
//   end<TAB>entry count<TAB>fnv1a-64 of everything above, hex
//
// Keys and texts escape backslash, tab, CR and LF (\\ \t \r \n), so any bytes
// survive, a tab always separates fields and every entry stays on one line.
// The end line makes a truncated or altered file detectable, not half-read.
#include <string>
#include <string_view>

#include "engine/prefs/PreferenceValues.h"

namespace engine {

class PreferenceFileFormat {
  public:
    static std::string Encode(const PreferenceValues& values);
    // Fills values and returns true when text is a whole, intact file; on false
    // error says what was wrong and values is left empty.
    static bool Decode(std::string_view text, PreferenceValues& values, std::string& error);
};

}  // namespace engine
