#include "engine/http/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace engine {

bool NetworkInterfaces::AnyUp() {
    ifaddrs* list = nullptr;
    // If the system cannot tell, assume online: a request that fails costs
    // less than a game that refuses to try.
    if (::getifaddrs(&list) != 0) return true;
    bool up = false;
    for (ifaddrs* it = list; it && !up; it = it->ifa_next) {
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK) || !(it->ifa_flags & IFF_UP)) continue;
        int family = it->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    ::freeifaddrs(list);
    return up;
}

}  // namespace engine
