#pragma once
// The arithmetic of a label counting from one number to another: about 60
// steps whatever the distance, so thousands of coins take as long as ten.
// `TarnAnimation` runs the steps in time; this answers what each one shows.
#include <optional>
#include <string>

namespace quill {

struct CountUpPlan {
    int fromValue = 0;
    int toValue = 0;
    int step = 0;        // signed amount added per step, never 0
    float interval = 0;  // seconds between steps
    float delay = 0;     // seconds before the first step

    // Nothing to count when the two values are equal.
    static std::optional<CountUpPlan> Make(int fromValue, int toValue, float duration, float delay);

    struct Step {
        int value = 0;
        bool last = false;
    };
    // The step after showing current. Landing exactly on the target is not
    // yet the end: the next step shows the target again and ends.
    Step Next(int current) const;

    // A value as a count-up label shows it: the game's number format has no
    // group separator, so "N0" and "#,##0" both give plain digits.
    static std::string Format(int value, const std::string& format);
    // The text a count ends on: the grouped figure ("2,100") every label
    // shows when it is simply refreshed, so a count never leaves "2100"
    // beside a "2,000" drawn later.
    static std::string FinalText(int value);
};

}  // namespace quill
