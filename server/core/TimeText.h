#pragma once
// Time texts of the wire format.

#include <cstdint>
#include <string>

namespace quill::server {

// "2026-12-23T06:47:01Z": the client compares these with its UTC clock.
std::string IsoUtc(int64_t unixSeconds);

// "d.hh:mm:ss", the form of UserModel.playSince; negative spans read as 0.
std::string TimeSpanText(int64_t seconds);

constexpr int64_t kSecondsPerDay = 86400;
inline int64_t UtcDayIndex(int64_t unixSeconds) {
    return unixSeconds >= 0 ? unixSeconds / kSecondsPerDay
                            : -((-unixSeconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

}  // namespace quill::server
