#pragma once
// A value or the text of why there is none. Utilities hand failures back this
// way instead of throwing across module boundaries.
#include <optional>
#include <string>
#include <utility>

namespace quill {

template <typename T>
class [[nodiscard]] Result {
  public:
    static Result Ok(T value) { return Result(std::move(value)); }
    static Result Fail(std::string error) {
        Result r;
        r._error = std::move(error);
        return r;
    }

    bool IsOk() const { return _value.has_value(); }
    explicit operator bool() const { return IsOk(); }
    // Only valid when IsOk().
    const T& Value() const& { return *_value; }
    T&& Value() && { return std::move(*_value); }
    T ValueOr(T fallback) const { return _value ? *_value : std::move(fallback); }
    // Empty when IsOk().
    const std::string& Error() const { return _error; }

  private:
    Result() = default;
    explicit Result(T value) : _value(std::move(value)) {}

    std::optional<T> _value;
    std::string _error;
};

}  // namespace quill
