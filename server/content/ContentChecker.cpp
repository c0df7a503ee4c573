/*
 * Typed readers over JSON objects that record a problem and carry on, so that one pass can gather
 * many faults. The typed readers look their member up through Member, test its type and, for
 * numbers, its range, and report through Fail into the shared errors list. A caller learns whether
 * the document passed by looking at that list once reading is done.
 */
#include "server/content/ContentChecker.h"

namespace quill::server {

using nlohmann::json;

void ContentChecker::Fail(const std::string& path, const std::string& what) {
    // Past 30 entries further problems are dropped, but the list stays non-empty, so a caller
    // testing errors.empty() still rejects the document.
    if (errors.size() < 30) errors.push_back(path + ": " + what);
}

const json* ContentChecker::Member(const json& obj, const std::string& path, const char* name,
                                   bool required) {
    // On a JSON value that is not an object, find returns end(), so that case reads as a missing
    // member, and so does an explicit null.
    auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) {
        if (required) Fail(path + "." + name, "is missing");
        return nullptr;
    }
    return &*it;
}

int64_t ContentChecker::Int(const json& obj, const std::string& path, const char* name, int64_t lo,
                            int64_t hi, int64_t fallback, bool required) {
    const json* v = Member(obj, path, name, required);
    if (!v) return fallback;
    if (!v->is_number_integer()) {
        Fail(path + "." + name, "must be a whole number");
        return fallback;
    }
    int64_t n = v->get<int64_t>();
    if (n < lo || n > hi) {
        Fail(path + "." + name, "must be between " + std::to_string(lo) + " and " +
                                    std::to_string(hi) + ", is " + std::to_string(n));
        return fallback;
    }
    return n;
}

double ContentChecker::Number(const json& obj, const std::string& path, const char* name, double lo,
                              double hi) {
    const json* v = Member(obj, path, name);
    if (!v) return lo;
    if (!v->is_number()) {
        Fail(path + "." + name, "must be a number");
        return lo;
    }
    double d = v->get<double>();
    // An out-of-range value is recorded yet still returned as read, whereas Int substitutes its
    // fallback.
    if (d < lo || d > hi) Fail(path + "." + name, "is out of range");
    return d;
}

std::string ContentChecker::Text(const json& obj, const std::string& path, const char* name,
                                 bool required, const std::string& fallback) {
    const json* v = Member(obj, path, name, required);
    if (!v) return fallback;
    if (!v->is_string()) {
        Fail(path + "." + name, "must be a text");
        return fallback;
    }
    return v->get<std::string>();
}

bool ContentChecker::Bool(const json& obj, const std::string& path, const char* name) {
    const json* v = Member(obj, path, name);
    if (!v) return false;
    if (!v->is_boolean()) Fail(path + "." + name, "must be true or false");
    // The type is tested first because get<bool>() throws on a value of another type.
    return v->is_boolean() && v->get<bool>();
}

const json* ContentChecker::Object(const json& obj, const std::string& path, const char* name) {
    const json* v = Member(obj, path, name);
    if (v && !v->is_object()) {
        Fail(path + "." + name, "must be an object");
        return nullptr;
    }
    return v;
}

const json* ContentChecker::Array(const json& obj, const std::string& path, const char* name) {
    const json* v = Member(obj, path, name);
    if (v && !v->is_array()) {
        Fail(path + "." + name, "must be a list");
        return nullptr;
    }
    return v;
}
}  // namespace quill::server
