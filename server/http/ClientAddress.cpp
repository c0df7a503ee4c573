/*
 * Walks X-Forwarded-For from its right end to find the nearest hop that is not a listed proxy, and
 * falls back to the connection's peer. Entries are compared with the list as text, so the list has
 * to spell an address exactly as the peer or the header does.
 */
#include "server/http/ClientAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace quill::server {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// IPv4 or IPv6 text, nothing else (no ports, names or brackets).
bool IsAddress(std::string_view s) {
    if (s.empty() || s.size() >= INET6_ADDRSTRLEN) return false;
    std::string text(s);
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

bool Trusted(std::string_view address, const std::vector<std::string>& trusted) {
    return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
}

}  // namespace

std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    if (forwardedFor.empty() || !Trusted(peer, trustedProxies)) return peer;
    std::string_view rest = forwardedFor;
    // With P listed and a header of "A, B, P", P is skipped and B is returned without A being
    // looked at; if B were listed too, A would be the answer.
    while (!rest.empty()) {
        size_t comma = rest.rfind(',');
        std::string_view entry =
            Trim(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(0, comma);
        if (!IsAddress(entry)) return peer;
        if (!Trusted(entry, trustedProxies)) return std::string(entry);
    }
    return peer;
}

}  // namespace quill::server
