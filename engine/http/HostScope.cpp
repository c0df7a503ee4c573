/*
 * Splits a URL's text into scheme and host and sorts the host into a scope. ReadUrlHost narrows
 * the text step by step, from authority to host, then lowers the case and passes the host to
 * ScopeOfHost, which parses literal addresses. Text it cannot split returns early with the default
 * Invalid scope.
 */
#include "engine/http/HostScope.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace engine {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

HostScope ScopeOfIPv4(const in_addr& a) {
    // The address is in network byte order, so b[0] is the first number of the dotted form on any
    // machine.
    const auto* b = reinterpret_cast<const unsigned char*>(&a.s_addr);
    if (b[0] == 127) return HostScope::Loopback;
    if (b[0] == 169 && b[1] == 254) return HostScope::LinkLocal;
    return HostScope::Remote;
}

HostScope ScopeOfHost(const std::string& host, bool bracketed) {
    if (bracketed) {
        in6_addr a6{};
        if (::inet_pton(AF_INET6, host.c_str(), &a6) != 1) return HostScope::Invalid;
        if (IN6_IS_ADDR_LOOPBACK(&a6)) return HostScope::Loopback;
        if (IN6_IS_ADDR_LINKLOCAL(&a6)) return HostScope::LinkLocal;
        if (IN6_IS_ADDR_V4MAPPED(&a6)) {
            in_addr a4{};
            std::memcpy(&a4.s_addr, a6.s6_addr + 12, 4);
            return ScopeOfIPv4(a4);
        }
        return HostScope::Remote;
    }
    // The caller has already lowered the case, so "LOCALHOST" matches too.
    if (host == "localhost") return HostScope::Loopback;
    // Only the dotted quad: "127.1" and friends are names here, not addresses.
    in_addr a4{};
    if (::inet_pton(AF_INET, host.c_str(), &a4) == 1) return ScopeOfIPv4(a4);
    return HostScope::Remote;
}

}  // namespace

UrlHost ReadUrlHost(const std::string& url) {
    UrlHost out;
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return out;
    const std::string_view rest = std::string_view(url).substr(schemeEnd + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // user@host: the host is what follows the last '@'.
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        // Done before the port is cut: in "a:b@host:80" the first colon belongs to the user part.
        authority = authority.substr(at + 1);
    }
    std::string_view host;
    bool bracketed = false;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return out;
        const std::string_view after = authority.substr(close + 1);
        // Only a port may follow the bracket. "[::1]:8080" closes at index 4, leaving ":8080" here
        // and "::1" as the host.
        if (!after.empty() && after.front() != ':') return out;
        host = authority.substr(1, close - 1);
        // A zone ("fe80::1%25eth0") names the interface, not the address.
        host = host.substr(0, host.find('%'));
        bracketed = true;
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return out;
    out.host = Lower(host);
    out.scope = ScopeOfHost(out.host, bracketed);
    // A bracketed host that is no IPv6 address leaves scheme and host empty, just as the early
    // returns do.
    if (out.scope == HostScope::Invalid)
        out.host.clear();
    else
        out.scheme = Lower(std::string_view(url).substr(0, schemeEnd));
    return out;
}

}  // namespace engine
