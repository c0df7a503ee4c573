#pragma once
// The address a request comes from. Behind a proxy the peer is the proxy, so
// every player would share its rate limits; a proxy the operator names is
// trusted to say who its client was in X-Forwarded-For. Nobody else is: a
// client's own header would let it pick a fresh address per request.

#include <string>
#include <string_view>
#include <vector>

namespace quill::server {

// peer: the connection's address. forwardedFor: the X-Forwarded-For header
// (empty if none). A trusted peer's header is read from the right, skipping
// the trusted proxies in the chain; the first other entry is the client. An
// entry that is not an address, or no entry at all, leaves the peer.
std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);

}  // namespace quill::server
