/*
 * Maps a login provider to its name.
 */
#include "common/records/Enums.h"

namespace quill {

std::string LoginProviderName(LoginProvider provider) {
    switch (provider) {
        case LoginProvider::Guest:
            return "Guest";
        case LoginProvider::Facebook:
            return "Facebook";
        case LoginProvider::Apple:
            return "Apple";
    }
    // A value outside the enumerators, such as 7, gives the text "7".
    return std::to_string(static_cast<int>(provider));
}

}  // namespace quill
