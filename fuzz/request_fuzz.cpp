// libFuzzer target for what every request meets before a handler runs: the
// form decoder and the member checks of one endpoint. Input: byte 0 picks the
// Content-Type, byte 1 the endpoint, the rest is the body. With byte 0's top
// bit set the rest is the JSON text itself, sent as the game sends it (base64
// in the params field): mutations of base64 rarely stay JSON, so this is what
// reaches deep into the member checks.
//
// QUILL_FUZZ_WRITE_SEEDS=DIR writes one valid request per endpoint into DIR
// and exits (the seed corpus; scripts/fuzz.sh makes it).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/util/Crypto.h"
#include "common/wire/ApiRequest.h"
#include "server/content/GameContent.h"
#include "server/core/Clock.h"
#include "server/http/RequestDecoder.h"
#include "server/rules/GameService.h"
#include "server/rules/ParamSchema.h"
#include "server/store/Storage.h"

namespace {

using namespace quill::server;

const char* const kContentTypes[] = {
    "application/x-www-form-urlencoded",
    "application/x-www-form-urlencoded; charset=UTF-8",
    "application/json",
    "",
    "multipart/form-data; boundary=x",
    "application/x-www-form-urlencode",
};
constexpr size_t kContentTypeCount = sizeof(kContentTypes) / sizeof(kContentTypes[0]);

struct Table {
    std::unique_ptr<Storage> storage;
    GameContent content;
    SystemClock clock;
    std::unique_ptr<GameService> service;
};

// The endpoint table as the server builds it, on an in-memory database that
// no check ever touches.
Table& Endpoints() {
    static Table* table = [] {
        auto* t = new Table;
        auto storage = OpenStorage("sqlite::memory:", "", 1);
        if (!storage.ok()) {
            std::fprintf(stderr, "request_fuzz: cannot open storage: %s\n",
                         storage.status().message().c_str());
            std::abort();
        }
        t->storage = std::move(storage.value());
        RulesContext ctx{*t->storage, t->content, t->clock, nullptr, "", false, true};
        t->service = std::make_unique<GameService>(ctx);
        return t;
    }();
    return *table;
}

// A value each spec accepts: the shortest text, the smallest number.
quill::OrderedJson ValidValue(const MemberSpec& spec) {
    switch (spec.kind) {
        case MemberKind::Int:
            return spec.min;
        case MemberKind::Text:
            return std::string(static_cast<size_t>(spec.min), 'a');
        case MemberKind::Bool:
            return true;
        case MemberKind::Object:
            return quill::OrderedJson::object();
        case MemberKind::Digits:
            return std::string(static_cast<size_t>(spec.min > 0 ? spec.min : 1), '7');
        case MemberKind::Name:
            return "Ann";
    }
    return nullptr;
}

std::string FormEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void WriteSeeds(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const auto& all = Endpoints().service->All();
    for (size_t i = 0; i < all.size(); ++i) {
        quill::api::ApiRequest request{all[i].path};
        for (const MemberSpec& spec : all[i].members) request.body[spec.name] = ValidValue(spec);
        std::string input;
        input += static_cast<char>(0);
        input += static_cast<char>(i);
        input += "params=" + FormEncode(request.Params());
        std::ofstream(dir / ("endpoint-" + std::to_string(i))) << input;
        std::string json;
        json += static_cast<char>(0x80);
        json += static_cast<char>(i);
        json += request.JsonText();
        std::ofstream(dir / ("endpoint-json-" + std::to_string(i))) << json;
        // A seed the checks refuse must be a fault in the seeds, not the fuzzer's find.
        auto doc = RequestDecoder::Decode(kContentTypes[0], input.substr(2));
        if (!doc.ok() || !ValidateMembers(doc.value(), all[i].members).ok()) {
            std::fprintf(stderr, "request_fuzz: the seed for %s is refused\n", all[i].path.c_str());
            std::exit(1);
        }
    }
    std::printf("request_fuzz: %zu seeds in %s\n", all.size(), dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Endpoints();
    if (const char* dir = std::getenv("QUILL_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(dir);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto& all = Endpoints().service->All();
    const std::string contentType = kContentTypes[data[0] % kContentTypeCount];
    const Endpoint& endpoint = all[data[1] % all.size()];
    std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    if (data[0] & 0x80) {
        body = "params=" + FormEncode(quill::Base64Encode(body));
    }
    std::string text;
    auto doc = RequestDecoder::Decode(contentType, body, &text);
    if (!doc.ok()) return 0;
    // Checked twice: what passes the checks must pass them again (no check
    // leans on state), and a refusal must name its reason.
    Status first = ValidateMembers(doc.value(), endpoint.members);
    Status second = ValidateMembers(doc.value(), endpoint.members);
    if (first.ok() != second.ok()) std::abort();
    if (!first.ok() && first.message().empty()) std::abort();
    return 0;
}
