#pragma once
// Every body the server sends goes through here: gzip at a fast level, and
// only for answers large enough to gain (brotli at its slowest quality, which
// the game's client also offers, cost more CPU than the rules and the
// database together).

#include <optional>
#include <string>
#include <string_view>

#include "server/http/HttpExchange.h"

namespace quill::server {

// Smaller answers fit a packet or two anyway; compressing them costs more
// than the bytes it saves.
inline constexpr size_t kGzipMinBytes = 1024;
// zlib's fastest level: JSON still shrinks to about a fifth.
inline constexpr int kGzipLevel = 1;

// Whether an Accept-Encoding value takes gzip ("gzip", "x-gzip" or "*", not
// refused with q=0).
bool AcceptsGzip(std::string_view acceptEncoding);

// RFC 1952 gzip of text at kGzipLevel; nullopt when zlib fails.
std::optional<std::string> Gzip(std::string_view text);

// Sets the answer's body and type: gzip when the type is text, the client
// takes gzip and the body is at least kGzipMinBytes, else as it is. Either
// way the body is sent as it is.
void SetAnswerBody(const HttpRequest& req, HttpAnswer& res, std::string body,
                   const std::string& type);

}  // namespace quill::server
