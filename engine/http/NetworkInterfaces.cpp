/*
 * Turns the system's linked list of interface addresses into plain records and decides from them
 * whether the machine counts as online.
 */
#include "engine/http/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace engine {

std::optional<std::vector<NetworkInterface>> NetworkInterfaces::List() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::vector<NetworkInterface> out;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // The system lists addresses, so an interface with both an IPv4 and an IPv6 address yields
        // two entries of the same name.
        NetworkInterface i;
        i.name = it->ifa_name ? it->ifa_name : "";
        i.up = (it->ifa_flags & IFF_UP) != 0;
        i.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        // ifa_addr is null for an entry without an address; AF_UNSPEC then leaves ip false.
        const int family = it->ifa_addr ? it->ifa_addr->sa_family : AF_UNSPEC;
        i.ip = family == AF_INET || family == AF_INET6;
        out.push_back(std::move(i));
    }
    ::freeifaddrs(list);
    return out;
}

bool NetworkInterfaces::AnyUp(const std::optional<std::vector<NetworkInterface>>& list) {
    if (!list) return true;
    for (const NetworkInterface& i : *list) {
        if (i.up && !i.loopback && i.ip) return true;
    }
    return false;
}

}  // namespace engine
