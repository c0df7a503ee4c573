#pragma once
// The desktop's answer to "is there a network": some interface other than
// loopback is up and carries an IPv4 or IPv6 address. The probe is a seam, so
// tests can play an offline laptop (loopback only) on any machine.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One address of one interface, as the system lists them.
struct NetworkInterface {
    std::string name;
    bool up = false;
    bool loopback = false;
    bool ip = false;  // the address is IPv4 or IPv6
};

class NetworkInterfaces {
  public:
    // The machine's interfaces, or nullopt when the system cannot tell.
    using Probe = std::function<std::optional<std::vector<NetworkInterface>>()>;

    static std::optional<std::vector<NetworkInterface>> List();
    // An unknown list counts as online: a request that fails costs less than
    // a game that refuses to try.
    static bool AnyUp(const std::optional<std::vector<NetworkInterface>>& list);
    static bool AnyUp() { return AnyUp(List()); }
};

}  // namespace engine
