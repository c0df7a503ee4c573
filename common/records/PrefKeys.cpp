/*
 * Picks the preference key for a retention day.
 */
#include "common/records/PrefKeys.h"

namespace quill {

std::string PrefKeys::StrictRetentionDay(int day) {
    switch (day) {
        case 1:
            return STRICT_RETENTION_DAY1;
        case 2:
            return STRICT_RETENTION_DAY2;
        case 3:
            return STRICT_RETENTION_DAY3;
        case 7:
            return STRICT_RETENTION_DAY7;
    }
    // Days without a key, such as 0 or 4, end here.
    return "";
}

}  // namespace quill
