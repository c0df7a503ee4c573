#pragma once
// Where the host of a URL lives, read from the URL's text alone (no name
// lookup): this machine, the local link, or anywhere else. Only "localhost"
// and literal addresses count as local; any other name is Remote, since what
// it resolves to can change under us.
#include <string>

namespace engine {

enum class HostScope {
    Invalid,    // no "scheme://host" to read
    Loopback,   // localhost, 127.0.0.0/8, ::1 (also as ::ffff:127.x.x.x)
    LinkLocal,  // 169.254.0.0/16, fe80::/10
    Remote,
};

struct UrlHost {
    std::string scheme;  // lower case, without "://"
    std::string host;    // lower case; an IPv6 address without brackets or zone
    HostScope scope = HostScope::Invalid;
};

// The scheme and host of url; scope Invalid when it has neither.
UrlHost ReadUrlHost(const std::string& url);

// A server on this machine or the local link answers without any network
// towards the internet, so reachability checks must not stop it.
inline bool IsLocalScope(HostScope scope) {
    return scope == HostScope::Loopback || scope == HostScope::LinkLocal;
}

}  // namespace engine
