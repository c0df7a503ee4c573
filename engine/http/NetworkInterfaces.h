#pragma once
// The desktop's answer to "is there a network": some interface other than
// loopback is up and carries an IPv4 or IPv6 address.

namespace engine {

class NetworkInterfaces {
  public:
    static bool AnyUp();
};

}  // namespace engine
