#include "game/net/TarnWWW.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "common/records/Define.h"
#include "game/net/GameData.h"
#include "game/net/PictureCache.h"
#include "common/wire/ApiPaths.h"
#include "common/util/LogSink.h"

namespace quill {
namespace {

constexpr double PICTURE_TIMEOUT_SECONDS = 30;

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool IsLoopbackIPv4(std::string_view host) {
    int parts = 0;
    int first = -1;
    size_t pos = 0;
    while (pos <= host.size()) {
        size_t dot = host.find('.', pos);
        std::string_view part = host.substr(pos, dot == std::string_view::npos ? host.npos : dot - pos);
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        if (parts == 0) first = value;
        ++parts;
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    return parts == 4 && first == 127;
}

// True when the file was written whole; a half-written picture never shows
// up under the cached name, since cached files are never fetched again.
bool WriteWhole(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

}  // namespace

TarnWWW& TarnWWW::Instance() {
    static TarnWWW instance = [] {
        // The shared library's diagnostics (cipher failures, login refusals)
        // join the engine's log once the game runs its channel.
        LogSink::SetErrorSink([](std::string_view line) { engine::LogError(line); });
        return TarnWWW();
    }();
    return instance;
}

void TarnWWW::SetSessionTokenSource(std::function<std::string()> source) {
    _tokenSource = std::move(source);
}

std::string TarnWWW::SessionToken() const {
    if (_tokenSource) return _tokenSource();
    return GameData::Instance().sessionToken;
}

bool TarnWWW::IsAllowedServerAddress(const std::string& url) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return false;
    std::string scheme = Lower(std::string_view(url).substr(0, schemeEnd));
    std::string_view rest = std::string_view(url).substr(schemeEnd + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty()) return false;
    if (scheme == "https") return true;
    if (scheme != "http") return false;
    // user@host: the host is what follows the last '@'.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string host;
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = Lower(authority.substr(0, close + 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') return false;
        return host == "[::1]";
    }
    host = Lower(authority.substr(0, authority.find(':')));
    return host == "localhost" || IsLoopbackIPv4(host);
}

void TarnWWW::POST(const std::string& url, const engine::HttpFormFields& form, TextCallback done,
                   int timeoutSeconds) {
    auto fail = [&done] {
        if (done) done(std::nullopt);
    };
    if (!_client) {
        engine::LogError("TarnWWW: no HTTP client");
        fail();
        return;
    }
    if (!_client->InternetReachable()) {
        fail();
        return;
    }
    if (!IsAllowedServerAddress(url)) {
        // Requests carry the session token: never over plain http to another machine.
        engine::LogError("TarnWWW: refused a server address that is not https: ", url);
        fail();
        return;
    }
    engine::HttpHeaders headers;
    if (std::string token = SessionToken(); !token.empty()) {
        headers.emplace_back("Authorization", "Bearer " + token);
    }
    _client->PostForm(url, form, headers, timeoutSeconds,
                      [url, done = std::move(done)](const engine::HttpResponse& response) {
                          if (!response.Ok()) {
                              engine::LogError("TarnWWW: ", url, " failed: ",
                                               response.error.empty() ? "no answer"
                                                                      : response.error);
                              if (done) done(std::nullopt);
                              return;
                          }
                          if (done) done(response.body);
                      });
}

void TarnWWW::Send(const api::ApiRequest& request, TextCallback done) {
    POST(Define::ServerUrl() + request.path, {{"params", request.Params()}}, std::move(done),
         api::REQUEST_TIMEOUT);
}

void TarnWWW::PreloadTexture(const std::string& url, PreloadCallback done) {
    if (std::all_of(url.begin(), url.end(), [](unsigned char c) { return std::isspace(c); })) {
        return;
    }
    auto path = PictureCache::PathFor(_dataFolder, url);
    if (!path) {
        engine::LogError("TarnWWW: no safe cache file name for picture ", url);
        if (done) done(false);
        return;
    }
    std::error_code ec;
    if (std::filesystem::is_regular_file(*path, ec)) {
        if (done) done(true);
        return;
    }
    if (!_client) {
        engine::LogError("TarnWWW: no HTTP client");
        if (done) done(false);
        return;
    }
    // Pictures may live on any host; they never get the session token.
    _client->Get(PictureCache::CleanAddress(url), {}, PICTURE_TIMEOUT_SECONDS,
                 [path = *path, done = std::move(done)](const engine::HttpResponse& response) {
                     if (!response.Ok()) {
                         engine::LogError("TarnWWW: picture download failed: ",
                                          response.error.empty() ? "no answer" : response.error);
                         if (done) done(false);
                         return;
                     }
                     bool written = WriteWhole(path, response.body);
                     if (!written) engine::LogError("TarnWWW: could not write picture ", path);
                     if (done) done(written);
                 });
}

}  // namespace quill
