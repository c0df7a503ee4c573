#pragma once
// The game's one channel to the server: form POSTs of base64 JSON with a
// time-out, answers handed to a callback as text (nullopt on any failure),
// and the preloading of remote pictures into the picture cache.
//
// Everything runs on the main thread: callbacks fire from the HTTP client's
// Pump(), except the offline shortcut and a refused address, which call back
// before POST returns. Requests are not cancelled by scene changes.
#include <functional>
#include <optional>
#include <string>

#include "common/wire/ApiRequest.h"
#include "engine/http/HttpClient.h"

namespace quill {

class TarnWWW {
  public:
    using TextCallback = std::function<void(const std::optional<std::string>& text)>;
    using PreloadCallback = std::function<void(bool ok)>;

    static TarnWWW& Instance();

    // Not owned; must outlive the requests it carries.
    void SetHttpClient(engine::HttpClient* client) { _client = client; }
    // The app's data folder; pictures go to its picture cache folder.
    void SetDataFolder(const std::string& folder) { _dataFolder = folder; }
    const std::string& DataFolder() const { return _dataFolder; }
    // Where the session token comes from (default: GameData's, from the login
    // answer). A non-empty token goes out as "Authorization: Bearer <token>".
    void SetSessionTokenSource(std::function<std::string()> source);

    // Posts the form to the address. For an address that is neither https
    // nor plain http to this machine (127.0.0.0/8, localhost, [::1]), or
    // when the device is offline and the host is not on this machine or the
    // local link, done(nullopt) runs at once and nothing is sent. Otherwise
    // done gets the body of an answer with a non-error status, or nullopt
    // after a transport error, time-out or HTTP error. Every failure is
    // logged with its cause, an answer whose envelope fails the check too
    // (done still gets its text). done may be empty.
    void POST(const std::string& url, const engine::HttpFormFields& form, TextCallback done,
              int timeoutSeconds);
    // The request to the server base URL plus its path, as form field
    // `params`, with the 15-second time-out.
    void Send(const api::ApiRequest& request, TextCallback done);

    // Makes sure the picture is in the cache. A blank address does nothing
    // (done never runs); an address without a safe file name reports false.
    // A cached picture reports true at once; otherwise it is fetched, written
    // (a failed fetch writes nothing) and done(true/false) runs from Pump().
    void PreloadTexture(const std::string& url, PreloadCallback done);

    // https anywhere, plain http only to this machine.
    static bool IsAllowedServerAddress(const std::string& url);
    // Why an answer body fails the envelope check, empty when it passes.
    static std::string FailedAnswerReason(const std::string& body);

  private:
    std::string SessionToken() const;

    engine::HttpClient* _client = nullptr;
    std::string _dataFolder;
    std::function<std::string()> _tokenSource;
};

}  // namespace quill
