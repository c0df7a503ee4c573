// Which servers answer without a network to the internet, and how the
// interface list decides whether there is one.
#include <gtest/gtest.h>

#include "engine/http/CurlHttpClient.h"
#include "engine/http/HostScope.h"
#include "engine/http/NetworkInterfaces.h"

using engine::HostScope;
using engine::NetworkInterface;

namespace {

TEST(HostScope, LiteralLocalAddressesAndLocalhostAreLocalEverythingElseIsNot) {
    const std::pair<const char*, HostScope> cases[] = {
        {"http://127.0.0.1:8765/User/login", HostScope::Loopback},
        {"http://127.10.0.3/x", HostScope::Loopback},
        {"HTTP://LocalHost:80", HostScope::Loopback},
        {"http://[::1]:8765/x", HostScope::Loopback},
        {"http://[::ffff:127.0.0.1]/x", HostScope::Loopback},
        {"https://user@127.0.0.1/x", HostScope::Loopback},
        {"https://169.254.10.20:8443/x", HostScope::LinkLocal},
        {"https://[fe80::1%25eth0]:8443/x", HostScope::LinkLocal},
        {"https://bingo.example/User/login", HostScope::Remote},
        {"http://127.0.0.1.evil.example/x", HostScope::Remote},
        {"http://127.0.0.1@evil.example/x", HostScope::Remote},
        {"http://127.1/x", HostScope::Remote},  // a name to us, not an address
        {"http://192.0.2.10/x", HostScope::Remote},
        {"http://[::2]/x", HostScope::Remote},
        {"http://[::1]x/", HostScope::Invalid},
        {"http://[zz]/", HostScope::Invalid},
        {"127.0.0.1:8765/x", HostScope::Invalid},
        {"https:///x", HostScope::Invalid},
        {"", HostScope::Invalid},
    };
    for (auto [url, scope] : cases) EXPECT_EQ(engine::ReadUrlHost(url).scope, scope) << url;
    // Scheme and host come back in lower case, without the brackets, the port or the %25eth0 zone.
    const engine::UrlHost host = engine::ReadUrlHost("HTTPS://[FE80::1%25eth0]:1/");
    EXPECT_EQ(host.scheme, "https");
    EXPECT_EQ(host.host, "fe80::1");
}

TEST(NetworkInterfaces, OnlyAnUpNonLoopbackInterfaceWithAnAddressCountsAsOnline) {
    // After the name the flags say up, loopback and has an address. The last two entries each
    // differ from eth in one flag, so each shows that its flag alone is enough to rule an
    // interface out.
    const NetworkInterface lo{"lo", true, true, true};
    const NetworkInterface eth{"eth0", true, false, true};
    const NetworkInterface ethDown{"eth0", false, false, true};
    const NetworkInterface ethNoIp{"eth0", true, false, false};
    using List = std::vector<NetworkInterface>;
    EXPECT_FALSE(engine::NetworkInterfaces::AnyUp(List{lo}));
    EXPECT_FALSE(engine::NetworkInterfaces::AnyUp(List{lo, ethDown, ethNoIp}));
    EXPECT_FALSE(engine::NetworkInterfaces::AnyUp(List{}));
    EXPECT_TRUE(engine::NetworkInterfaces::AnyUp(List{lo, eth}));
    EXPECT_TRUE(engine::NetworkInterfaces::AnyUp(std::nullopt)) << "unknown is online";

    // The client asks the probe it was given, each time.
    List now{lo};
    engine::CurlHttpClient client;
    // The probe captures the list by reference, so the entry added below is seen on the next
    // question; an answer remembered from the first call would fail the test.
    client.SetInterfaceProbe([&] { return std::optional<List>(now); });
    EXPECT_FALSE(client.InternetReachable());
    now.push_back(eth);
    EXPECT_TRUE(client.InternetReachable());
}

}  // namespace
