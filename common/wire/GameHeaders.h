#pragma once
// The headers every request of the game carries, besides Host,
// Content-Length, the form's Content-Type and the session's Authorization.
// The engine's HTTP client sends them from here, and the server's load
// generator sends the same, so what it measures is what the game costs.

namespace quill::api {

struct HeaderLine {
    const char* name;
    const char* value;
};

constexpr const char* GAME_USER_AGENT = "Quillmoor/0.1";
// Every coding the game's libcurl decodes.
constexpr const char* GAME_ACCEPT_ENCODING = "deflate, gzip, br, zstd";

constexpr HeaderLine GAME_REQUEST_HEADERS[] = {
    {"User-Agent", GAME_USER_AGENT},
    {"Accept", "*/*"},
    {"Accept-Encoding", GAME_ACCEPT_ENCODING},
};

}  // namespace quill::api
