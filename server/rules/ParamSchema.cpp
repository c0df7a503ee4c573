/*
 * Builds member specs and checks a request's JSON against a list of them. The small builders fix
 * what min and max mean for a kind, and ValidateMembers walks the specs in order and stops at the
 * first misfit. Members that no spec names are not looked at, so an unknown one passes.
 */
#include "server/rules/ParamSchema.h"

#include "server/rules/PlayerName.h"

namespace quill::server {

MemberSpec IntMember(const char* name, int64_t min, int64_t max, bool required) {
    return {name, MemberKind::Int, required, min, max};
}
// The argument order differs from IntMember: the maximum comes before required and the minimum is
// last, while the spec still stores min first.
MemberSpec TextMember(const char* name, int64_t maxLength, bool required, int64_t minLength) {
    return {name, MemberKind::Text, required, minLength, maxLength};
}
// Eighteen digits at most keep the value below 10^18, which fits int64_t, and the minimum of 1
// rules out an empty id.
MemberSpec DigitsMember(const char* name, bool required) {
    return {name, MemberKind::Digits, required, 1, 18};
}
// Always required. The Name check reads only max; the lower limit of one code point comes from
// CheckPlayerName itself.
MemberSpec NameMember(const char* name, int64_t maxPoints) {
    return {name, MemberKind::Name, true, 1, maxPoints};
}

Status ValidateMembers(const nlohmann::json& params, const std::vector<MemberSpec>& specs) {
    for (const MemberSpec& spec : specs) {
        std::string name = spec.name;
        auto it = params.find(name);
        if (it == params.end()) {
            if (spec.required) return Status(Code::BadRequest, "member " + name + " is missing");
            continue;
        }
        if (it->is_null()) return Status(Code::BadRequest, "member " + name + " must not be null");
        const auto& v = *it;
        switch (spec.kind) {
            case MemberKind::Int: {
                // A number written with a fraction, such as 5.0, is parsed as floating point and
                // refused here, even though its value is whole.
                if (!v.is_number_integer())
                    return Status(Code::BadRequest, "member " + name + " must be a whole number");
                // Unsigned values beyond int64 would wrap: compare as such first.
                if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
                    return Status(Code::BadRequest, "member " + name + " is out of range");
                int64_t n = v.get<int64_t>();
                if (n < spec.min || n > spec.max)
                    return Status(Code::BadRequest, "member " + name + " must be between " +
                                                        std::to_string(spec.min) + " and " +
                                                        std::to_string(spec.max));
                break;
            }
            case MemberKind::Text:
            case MemberKind::Digits: {
                if (!v.is_string())
                    return Status(Code::BadRequest, "member " + name + " must be a text");
                const std::string& s = v.get_ref<const std::string&>();
                // Lengths count bytes, so a letter that takes two bytes in UTF-8 uses 2 of the
                // limit.
                if (static_cast<int64_t>(s.size()) < spec.min ||
                    static_cast<int64_t>(s.size()) > spec.max)
                    return Status(Code::BadRequest, "member " + name + " has a wrong length");
                if (spec.kind == MemberKind::Digits) {
                    for (char c : s)
                        if (c < '0' || c > '9')
                            return Status(Code::BadRequest,
                                          "member " + name + " must be a decimal id");
                    // For specs from DigitsMember the length check has already refused an empty
                    // string, so the first character exists. Refusing a leading zero gives each id
                    // one spelling: "7" passes, "07" and "0" do not.
                    if (s[0] == '0')
                        return Status(Code::BadRequest, "member " + name + " must be a decimal id");
                }
                break;
            }
            case MemberKind::Name: {
                if (!v.is_string())
                    return Status(Code::BadRequest, "member " + name + " must be a text");
                Status ok =
                    CheckPlayerName(v.get_ref<const std::string&>(), static_cast<size_t>(spec.max));
                if (!ok.ok())
                    return Status(Code::BadRequest, "member " + name + ": " + ok.message());
                break;
            }
            case MemberKind::Bool:
                if (!v.is_boolean())
                    return Status(Code::BadRequest, "member " + name + " must be true or false");
                break;
            case MemberKind::Object:
                if (!v.is_object())
                    return Status(Code::BadRequest, "member " + name + " must be an object");
                break;
        }
    }
    return Status::Ok();
}

}  // namespace quill::server
