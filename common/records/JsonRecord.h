#pragma once
// How records travel as JSON, both ways, from one field list per record.
//
// A record lists its fields once:
//     template <typename SELF, typename V> static void Fields(SELF& self, V& v) {
//         v("userId", self.userId); v("level", self.level); ...
//     }
// Reading maps each object key to the field of the same name: unknown keys are
// ignored, absent keys and JSON null keep the field's initial value, lists are
// replaced, a value of the wrong type is skipped like an absent one. Writing
// gives the members in field order, which reading takes back unchanged.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/util/DateTime.h"
#include "common/util/FloatChars.h"

namespace quill {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

namespace json_detail {

struct ReadVisitor {
    const Json* object;
    template <typename T>
    void operator()(const char* key, T& field);
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename J>
bool ReadInt(const J& j, long long min, long long max, long long& out) {
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) {
            auto u = j.template get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(max)) return false;
            out = static_cast<long long>(u);
        } else {
            out = j.template get<std::int64_t>();
        }
    } else if (j.is_number_float()) {
        // 5.0 is read as 5; 5.5 is not an integer.
        double d = j.template get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < double(min) || d > double(max)) {
            return false;
        }
        out = static_cast<long long>(d);
    } else {
        return false;
    }
    return out >= min && out <= max;
}

// Converts one JSON value into a field; false (field untouched) when the value
// does not fit the field's type.
template <typename T>
bool ReadValue(const Json& j, T& field) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        field = j.template get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        long long v;
        if (!ReadInt(j, INT32_MIN, INT32_MAX, v)) return false;
        field = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        long long v;
        if (!ReadInt(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v)) {
            return false;
        }
        field = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        field = static_cast<T>(j.template get<double>());
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string()) {
            field = j.template get<std::string>();
            return true;
        }
        // Ids sometimes arrive as bare numbers; their decimal text is the id.
        if (j.is_number_integer()) {
            field = j.dump();
            return true;
        }
        return false;
    } else if constexpr (std::is_same_v<T, DateTime>) {
        if (!j.is_string()) return false;
        auto t = ParseDateTime(j.template get_ref<const std::string&>());
        if (!t) return false;
        field = *t;
        return true;
    } else if constexpr (std::is_same_v<T, TimeSpan>) {
        if (!j.is_string()) return false;
        auto s = ParseTimeSpan(j.template get_ref<const std::string&>());
        if (!s) return false;
        field = *s;
        return true;
    } else if constexpr (IsOptional<T>::value) {
        typename T::value_type inner{};
        if (!ReadValue(j, inner)) return false;
        field = std::move(inner);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        T list;
        list.reserve(j.size());
        for (const auto& item : j) {
            typename T::value_type value{};
            // A null or unreadable element still takes its place, as a fresh value.
            if (!item.is_null()) ReadValue(item, value);
            list.push_back(std::move(value));
        }
        field = std::move(list);
        return true;
    } else if constexpr (requires { T::ReadJson(j, field); }) {
        return T::ReadJson(j, field);
    } else {
        if (!j.is_object()) return false;
        T record{};
        ReadVisitor visitor{&j};
        T::Fields(record, visitor);
        field = std::move(record);
        return true;
    }
}

template <typename T>
void ReadVisitor::operator()(const char* key, T& field) {
    auto it = object->find(key);
    if (it == object->end() || it->is_null()) return;
    ReadValue(*it, field);
}

inline double ShortestDouble(float f) {
    // 1.1f printed as 1.1, not 1.100000023841858; it reads back as the same float.
    const std::string text = ShortestFloatChars(f);
    double d = 0;
    ParseFloatChars(text.data(), text.data() + text.size(), d);
    return d;
}

template <typename T>
OrderedJson WriteValue(const T& field);

struct WriteVisitor {
    OrderedJson* object;
    template <typename T>
    void operator()(const char* key, const T& field) {
        if constexpr (IsOptional<T>::value) {
            if (!field) return;  // an empty record is left out, and reads back empty
            (*object)[key] = WriteValue(*field);
        } else {
            (*object)[key] = WriteValue(field);
        }
    }
};

template <typename T>
OrderedJson WriteValue(const T& field) {
    // Alike branches of an if-constexpr chain convert different types.
    // NOLINTNEXTLINE(bugprone-branch-clone)
    if constexpr (std::is_same_v<T, bool>) {
        return field;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<int>(field);
    } else if constexpr (std::is_same_v<T, float>) {
        return ShortestDouble(field);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return field;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return field;
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return FormatDateTime(field);
    } else if constexpr (std::is_same_v<T, TimeSpan>) {
        return FormatTimeSpan(field);
    } else if constexpr (IsOptional<T>::value) {
        return field ? WriteValue(*field) : OrderedJson(nullptr);
    } else if constexpr (IsVector<T>::value) {
        OrderedJson list = OrderedJson::array();
        for (const auto& item : field) list.push_back(WriteValue(item));
        return list;
    } else if constexpr (requires { T::WriteJson(field); }) {
        return T::WriteJson(field);
    } else {
        OrderedJson object = OrderedJson::object();
        WriteVisitor visitor{&object};
        T::Fields(field, visitor);
        return object;
    }
}

}  // namespace json_detail

// Reads a fresh record from a JSON object (fields absent from it keep their
// initial values). A value that is not an object gives nullopt.
template <typename T>
std::optional<T> FromJson(const Json& j) {
    T value{};
    if (j.is_null() || !json_detail::ReadValue(j, value)) return std::nullopt;
    return value;
}

// Reads `j` into `field` by the reading rules; false (field untouched) when
// the value is null or does not fit.
template <typename T>
bool ReadJsonInto(const Json& j, T& field) {
    if (j.is_null()) return false;
    return json_detail::ReadValue(j, field);
}

// The JSON form of a record, a list of records or a plain value.
template <typename T>
OrderedJson ToJson(const T& value) {
    return json_detail::WriteValue(value);
}

// Compact text; invalid UTF-8 in a string becomes U+FFFD instead of throwing.
inline std::string DumpJson(const OrderedJson& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
inline std::string DumpJson(const Json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Lenient parse: nullopt instead of an exception for text that is not JSON.
std::optional<Json> ParseJson(std::string_view text);

}  // namespace quill
