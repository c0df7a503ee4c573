#pragma once
// A request and its answer as the routes see them, whatever carries them:
// the transport fills a request, the routes fill an answer.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::server {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;  // as sent: "GET", "POST", …
    std::string target;  // as sent, query included
    std::string path;    // percent-decoded, without the query
    HeaderList query;    // decoded query members, in order
    HeaderList headers;  // in order, names as sent
    std::string body;
    std::string remoteAddr;
    // The body was longer than the front takes; `body` is empty.
    bool bodyTooLarge = false;
    // The captures of the route that matched (GET routes with a pattern).
    std::vector<std::string> matches;

    // The first header of that name (any case), or "".
    std::string Header(std::string_view name) const;
    // The first query member of that name, or "".
    std::string Param(std::string_view name) const;
};

struct HttpAnswer {
    int status = 200;
    HeaderList headers;
    std::string body;

    // Replaces a header of that name (any case), or adds it.
    void SetHeader(const std::string& name, std::string value);
    std::string Header(std::string_view name) const;
    void Redirect(const std::string& location, int status);
};

// ASCII case-blind equality, as header names and codings compare.
bool SameText(std::string_view a, std::string_view b);

// Percent-decoding of a path (plusAsSpace false) or a query member (true).
std::string DecodeUrl(std::string_view text, bool plusAsSpace);
// Splits a target into its decoded path and query members.
void SplitTarget(std::string_view target, std::string& path, HeaderList& query);

}  // namespace quill::server
