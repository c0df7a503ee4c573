// The browser's channel sends the same form bodies as libcurl's escaping
// gave the desktop: every byte is checked against curl_easy_escape.
#include "engine/http/FormEncoding.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

std::string CurlEscape(const std::string& text) {
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

TEST(FormEncoding, EveryByteIsEscapedAsLibcurlDoes) {
    for (int c = 0; c < 256; ++c) {
        const std::string one(1, static_cast<char>(c));
        EXPECT_EQ(engine::EncodeFormFields({{one, one}}), CurlEscape(one) + "=" + CurlEscape(one))
            << "byte " << c;
    }
}

TEST(FormEncoding, FieldsJoinInOrder) {
    struct Case {
        engine::HttpFormFields fields;
        const char* body;
    } cases[] = {
        {{}, ""},
        {{{"params", "ab+/="}}, "params=ab%2B%2F%3D"},
        {{{"x y", "1&2"}, {"", ""}, {"z", "\xc3\xa9"}}, "x%20y=1%262&=&z=%C3%A9"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::EncodeFormFields(c.fields), c.body);
}

}  // namespace
