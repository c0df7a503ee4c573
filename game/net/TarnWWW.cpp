/*
 * Sends form posts to the server and fetches pictures into the cache, reporting through callbacks.
 * Send wraps a request as a form for POST, which checks the client, the address and the network in
 * turn, adds the session token and hands the answer's text on. PreloadTexture takes its own route:
 * it looks in the cache first and downloads without a token. The client and the data folder have
 * to be set before either can do its full work.
 */
#include "game/net/TarnWWW.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "common/records/Define.h"
#include "common/util/LogSink.h"
#include "common/wire/ApiPaths.h"
#include "common/wire/ServerAnswer.h"
#include "engine/http/HostScope.h"
#include "engine/log/Log.h"
#include "game/net/GameData.h"
#include "game/net/PictureCache.h"

namespace quill {
namespace {

constexpr double PICTURE_TIMEOUT_SECONDS = 30;

// True when the file was written whole; a half-written picture never shows
// up under the cached name, since cached files are never fetched again.
bool WriteWhole(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    // The error is not looked at here: if the folder is missing, opening the temporary file below
    // fails.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temp = path + ".part";
    {
        // The inner block closes the stream before the rename, so buffered bytes are handed over
        // while the file still has its temporary name.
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
    // Runs once, on first use, so the sink is in place before the first request goes out.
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
    // A source that is set replaces GameData's token entirely, even when it returns an empty
    // string. It is asked again for each post, so a token from a new login takes effect with the
    // next request.
    if (_tokenSource) return _tokenSource();
    return GameData::Instance().sessionToken;
}

bool TarnWWW::IsAllowedServerAddress(const std::string& url) {
    const engine::UrlHost host = engine::ReadUrlHost(url);
    // Comes before the scheme test, so https with an unreadable host is refused too.
    if (host.scope == engine::HostScope::Invalid) return false;
    if (host.scheme == "https") return true;
    // Loopback is narrower than the local scope used in POST: a host on the local link may skip
    // the network check but still needs https.
    return host.scheme == "http" && host.scope == engine::HostScope::Loopback;
}

std::string TarnWWW::FailedAnswerReason(const std::string& body) {
    const api::ServerAnswer answer = api::ServerAnswer::Check(body);
    switch (answer.Stage()) {
        case api::AnswerStage::NoText:
            return "empty answer";
        case api::AnswerStage::NotJson:
            return "answer is not a JSON object";
        case api::AnswerStage::NoResult:
            return "answer has no result";
        case api::AnswerStage::NotOk: {
            // Status 3 with the message "full" reads "result status 3: full"; without a message
            // the text ends after the number.
            std::string why = "result status " + std::to_string(answer.Result().status);
            if (!answer.Result().message.empty()) why += ": " + answer.Result().message;
            return why;
        }
        case api::AnswerStage::Ok:
            break;
    }
    return "";
}

void TarnWWW::POST(const std::string& url, const engine::HttpFormFields& form, TextCallback done,
                   int timeoutSeconds) {
    // Holds done by reference and calls it before POST returns, so it may be used only until done
    // is moved into the answer handler below.
    auto fail = [&done, &url](const std::string& why) {
        engine::LogError("TarnWWW: ", url, " failed: ", why);
        if (done) done(std::nullopt);
    };
    // Has to come first, because the network check below calls the client.
    if (!_client) {
        fail("no HTTP client");
        return;
    }
    if (!IsAllowedServerAddress(url)) {
        // Requests carry the session token: never over plain http to another machine.
        fail("refused address: https only, plain http only to this machine");
        return;
    }
    // This machine and the local link answer without a network to the
    // internet (an offline laptop running its own server).
    if (!engine::IsLocalScope(engine::ReadUrlHost(url).scope) && !_client->InternetReachable()) {
        fail("not sent: no network (no interface up but loopback)");
        return;
    }
    engine::HttpHeaders headers;
    // Before a login has supplied a token the header is left out altogether, not sent empty.
    if (std::string token = SessionToken(); !token.empty()) {
        headers.emplace_back("Authorization", "Bearer " + token);
    }
    // The handler owns its copy of the address and the callback, since the answer arrives after
    // POST's own arguments are gone.
    _client->PostForm(url, form, headers, timeoutSeconds,
                      [url, done = std::move(done)](const engine::HttpResponse& response) {
                          if (!response.Ok()) {
                              engine::LogError(
                                  "TarnWWW: ", url, " failed: ",
                                  response.error.empty() ? "no answer" : response.error);
                              if (done) done(std::nullopt);
                              return;
                          }
                          // The handler decides what a bad answer means; the
                          // log says why it was one.
                          if (std::string why = FailedAnswerReason(response.body); !why.empty())
                              engine::LogError("TarnWWW: ", url, " failed: ", why);
                          // Runs for an answer that failed the envelope check as well, so callers
                          // must examine the text themselves.
                          if (done) done(response.body);
                      });
}

void TarnWWW::Send(const api::ApiRequest& request, TextCallback done) {
    // Joined without a separator, so the slash between base and path has to come from one of the
    // two.
    POST(Define::ServerUrl() + request.path, {{"params", request.Params()}}, std::move(done),
         api::REQUEST_TIMEOUT);
}

void TarnWWW::PreloadTexture(const std::string& url, PreloadCallback done) {
    // An empty address counts as blank too, because all_of is true for an empty range. Callers
    // that wait for done must not pass a blank one.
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
    // Existence under the cached name is the whole test, so new content behind the same file name
    // is not picked up while the old file remains. A folder of that name does not count as a
    // picture.
    if (std::filesystem::is_regular_file(*path, ec)) {
        if (done) done(true);
        return;
    }
    // Checked after the cache, so pictures already stored are reported even without a client.
    if (!_client) {
        engine::LogError("TarnWWW: no HTTP client");
        if (done) done(false);
        return;
    }
    // Pictures may live on any host; they never get the session token.
    _client->Get(PictureCache::CleanAddress(url), {}, PICTURE_TIMEOUT_SECONDS,
                 [path = *path, done = std::move(done)](const engine::HttpResponse& response) {
                     // Leaves before anything is written, so a later preload of the same address
                     // tries the download again.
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
