/*
 * Keeps one process-wide table of terms and texts, filled from a JSON file. Has and Get reach it
 * through LoadedTable, which loads the English file if no load has been tried yet, and Format puts
 * Get's text through FormatText. FormatText itself does not use the table, so it works on any
 * string.
 */
#include "game/shell/startup/Localization.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "common/util/AssetPaths.h"
#include "engine/log/Log.h"

namespace quill {

namespace {

struct Table {
    bool loaded = false;
    std::unordered_map<std::string, std::string> texts;
    std::set<std::string> reportedMissing;
};

Table& TheTable() {
    static Table table;
    return table;
}

Table& LoadedTable() {
    Table& t = TheTable();
    if (!t.loaded) Localization::Load(AssetPaths::Root() + "/i18n/en.json");
    return t;
}

}  // namespace

bool Localization::Load(const std::string& path) {
    Table& t = TheTable();
    // Set before the file is opened, so a failed load counts as loaded too: lookups then use an
    // empty table instead of trying the file again each time, until Reset or another Load.
    t.loaded = true;
    t.texts.clear();
    t.reportedMissing.clear();
    std::ifstream in(path);
    if (!in) {
        engine::LogError("Localization table missing: ", path);
        return false;
    }
    // With exceptions switched off, bad JSON gives a discarded value, which fails the object test
    // below just as an array does.
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object()) {
        engine::LogError("Localization table unreadable: ", path);
        return false;
    }
    for (auto& [term, text] : json.items()) {
        if (!text.is_string()) {
            engine::LogError("Localization term is not a text: ", term);
            // One entry that is not a text empties the table, so a file is taken whole or not at
            // all.
            t.texts.clear();
            return false;
        }
        t.texts.emplace(term, text.get<std::string>());
    }
    return true;
}

void Localization::Reset() {
    Table& t = TheTable();
    t.loaded = false;
    t.texts.clear();
    t.reportedMissing.clear();
}

bool Localization::Has(const std::string& term) {
    return LoadedTable().texts.count(term) != 0;
}

std::string Localization::Get(const std::string& term) {
    Table& t = LoadedTable();
    if (auto it = t.texts.find(term); it != t.texts.end()) return it->second;
    if (t.reportedMissing.insert(term).second)
        engine::LogWarning("Localization term missing: ", term);
    return term;
}

std::string Localization::Format(const std::string& term, std::initializer_list<std::string> args) {
    return FormatText(Get(term), args);
}

std::string Localization::FormatText(std::string_view text,
                                     std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            std::size_t close = text.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = text.substr(i + 1, close - i - 1);
                // Three digits at most, so stoul cannot overflow; "{name}" fails here and is
                // copied as it stands.
                bool number = digits.size() <= 3 &&
                              digits.find_first_not_of("0123456789") == std::string_view::npos;
                if (number) {
                    std::size_t index = std::stoul(std::string(digits));
                    if (index < args.size()) {
                        // The argument goes straight to the output and is not scanned again, so
                        // braces inside it stay. With the one argument "12", "Lv. {0} {1}" becomes
                        // "Lv. 12 {1}".
                        out += *(args.begin() + index);
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace quill
