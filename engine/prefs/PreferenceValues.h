#pragma once
// The in-memory table behind both preference stores: each key holds either an
// integer or a text. A read of the other kind sees the fallback, as if absent.
#include <map>
#include <string>
#include <variant>

namespace engine {

class PreferenceValues {
  public:
    using Value = std::variant<int, std::string>;

    bool Has(const std::string& key) const { return _values.count(key) != 0; }
    int GetInt(const std::string& key, int fallback) const;
    std::string GetString(const std::string& key, const std::string& fallback) const;
    // Each setter replaces whatever the key held, of either kind. They return
    // true when the table changed, so stores know whether a save is due.
    bool SetInt(const std::string& key, int value);
    bool SetString(const std::string& key, const std::string& value);
    bool Erase(const std::string& key) { return _values.erase(key) != 0; }
    bool Clear();

    const std::map<std::string, Value>& All() const { return _values; }
    std::size_t Size() const { return _values.size(); }

  private:
    std::map<std::string, Value> _values;
};

}  // namespace engine
