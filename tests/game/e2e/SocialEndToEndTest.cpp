// Two players on one machine, each a headless game under its own development
// identity, against one real server: a gift goes from one to the other, is
// collected once, and a second gift the same day is not offered.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/TestFolder.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

using e2e::Bin;
using e2e::ReadText;
using e2e::WaitExit;
using quilltest::FreePort;

// A game or server program, headless, perhaps opened by a link.
pid_t Spawn(std::vector<std::string> args, const std::string& out, const std::string& err,
            const std::string& openUrl = "") {
    if (!openUrl.empty()) {
        args.push_back("--open-url");
        args.push_back(openUrl);
    }
    return e2e::Spawn(args, out, err,
                      std::map<std::string, std::string>{{"SDL_VIDEODRIVER", "dummy"},
                                                         {"SDL_AUDIODRIVER", "dummy"}});
}

// A browser's plain GET of the server (no redirects followed): the whole answer.
std::string HttpGet(const std::string& base, const std::string& path) {
    const int port = std::stoi(base.substr(base.rfind(':') + 1));
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (send(s, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            char buf[4096];
            for (ssize_t n; (n = recv(s, buf, sizeof buf, 0)) > 0;) answer.append(buf, n);
        }
    }
    close(s);
    return answer;
}

// Files of that name anywhere under the folder.
std::vector<fs::path> FilesNamed(const std::string& folder, const std::string& name) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->path().filename() == name) out.push_back(it->path());
    return out;
}

int Count(const std::string& text, const std::string& what) {
    return e2e::Occurrences(text, what);
}

// The tickets the bot saw before its step and after it ("-1": not seen).
int Tickets(const std::string& out, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(pattern))) return -1;
    return std::stoi(m[1].str());
}

class SocialEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quill-social-e2e.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        secrets = dir + "/dev-secrets.json";
        pid_t make = Spawn({Bin("quillmoor-server"), "make-dev-secrets", secrets},
                           dir + "/secrets.out", dir + "/secrets.err");
        ASSERT_EQ(WaitExit(make, 30), 0) << ReadText(dir + "/secrets.err");
        const int port = FreePort();
        ASSERT_GT(port, 0);
        url = "http://127.0.0.1:" + std::to_string(port);
        server =
            Spawn({Bin("quillmoor-server"), "--dev", "--secrets", secrets, "--db",
                   "sqlite:" + dir + "/server.db", "--listen", "127.0.0.1:" + std::to_string(port),
                   "--content", std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json"},
                  dir + "/server.out", dir + "/server.log");
        // The first game waits for the server through its own retries; give it a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    void TearDown() override {
        if (server > 0) {
            kill(server, SIGTERM);
            WaitExit(server, 10);
        }
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }

    // One headless game of that identity running the social bot's script;
    // its standard output.
    std::string Play(const std::string& who, const std::string& id, const std::string& script,
                     const std::string& openUrl = "") {
        const std::string out = dir + "/" + who + std::to_string(++runs) + ".out";
        const std::string err = dir + "/" + who + std::to_string(runs) + ".err";
        pid_t game =
            Spawn({Bin("quillmoor"), "--headless", "--data-dir", dir + "/" + who, "--server", url,
                   "--dev-secrets", secrets, "--dev-fb-id", id, "--dev-fb-name", who, "--autoplay",
                   "--autoplay-social", script, "--run-for", "100000"},
                  out, err, openUrl);
        const int code = WaitExit(game, 120);
        const std::string text = ReadText(out);
        EXPECT_EQ(code, 0) << text << ReadText(err).substr(0, 3000);
        return text;
    }

    std::string dir, secrets, url;
    pid_t server = -1;
    int runs = 0;
};

TEST_F(SocialEndToEndTest, AGiftGoesToAFriendAndIsCollectedOnce) {
    // Both accounts exist; nothing to collect yet.
    const std::string first = Play("Bea", "2002", "collect:1001");
    EXPECT_NE(first.find("collect 1001: not offered"), std::string::npos) << first;
    const std::string sent = Play("Abe", "1001", "send:2002");
    EXPECT_NE(sent.find("cell FriendSend name=Bea body=Gift free tickets picture=yes"),
              std::string::npos)
        << sent;
    EXPECT_NE(sent.find("send 2002: ok"), std::string::npos) << sent;

    const std::string got = Play("Bea", "2002", "collect:1001,collect:1001");
    EXPECT_NE(got.find("cell FriendCollect name=Abe body=Sent you 5 tickets picture=yes"),
              std::string::npos)
        << got;
    const int before = Tickets(got, R"(as \d+: \d+ coins, (\d+) tickets)");
    const int after = Tickets(got, R"(collect 1001: ok, \d+ coins, (\d+) tickets)");
    ASSERT_GE(before, 0) << got;
    EXPECT_EQ(after, before + 5) << got;
    // Collected once: the second step finds no gift.
    EXPECT_NE(got.find("collect 1001: not offered"), std::string::npos) << got;

    // The same day the server allows no second gift, and the game offers none.
    const std::string again = Play("Abe", "1001", "send:2002");
    EXPECT_NE(again.find("send 2002: not offered"), std::string::npos) << again;
    const std::string last = Play("Bea", "2002", "collect:1001");
    EXPECT_NE(last.find("collect 1001: not offered"), std::string::npos) << last;
    EXPECT_EQ(Tickets(last, R"(as \d+: \d+ coins, (\d+) tickets)"), after) << last;
}

TEST_F(SocialEndToEndTest, AnInviteOpenedByANewPlayerIsReportedOnceAndPaysTheInviter) {
    const std::string a = Play("Abe", "1001", "collect:3003");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(a, m, std::regex(R"(as (\d+): \d+ coins, (\d+) tickets)"))) << a;
    const std::string inviter = m[1].str();
    const int tickets = std::stoi(m[2].str());

    // As the desktop hands over the link of the server's invite page.
    const std::string c = Play("Cal", "3003", "wait-invite", "quillmoor://invite?iu=" + inviter);
    EXPECT_NE(c.find("invite accepted"), std::string::npos) << c;
    EXPECT_EQ(c.find("invite: acceptance"), c.rfind("invite: acceptance")) << c;
    EXPECT_NE(c.find("invite: acceptance accepted"), std::string::npos) << c;
    // The same link again on that device: nothing more is reported.
    const std::string again = Play("Cal", "3003", "collect:1001", url + "/invite?iu=" + inviter);
    EXPECT_EQ(again.find("invite: acceptance"), std::string::npos) << again;

    const std::string got = Play("Abe", "1001", "invite:3003");
    EXPECT_NE(got.find("cell InviteCollect name=Cal body=Invite bonus 20 tickets picture=yes"),
              std::string::npos)
        << got;
    EXPECT_EQ(Tickets(got, R"(invite 3003: ok, \d+ coins, (\d+) tickets)"), tickets + 20) << got;
}

TEST_F(SocialEndToEndTest, AFriendsPictureComesFromTheServer) {
    Play("Abe", "1001", "collect:2002");
    const std::string b = Play("Bea", "2002", "collect:1001");
    EXPECT_NE(b.find("cell FriendSend name=Abe body=Gift free tickets picture=yes"),
              std::string::npos)
        << b;
    // Bea's game keeps the server's picture of Abe (the server's square size)
    // and drew none of its own.
    const auto cached = FilesNamed(dir + "/Bea", "1001_square.png");
    ASSERT_EQ(cached.size(), 1u);
    SDL_Surface* picture = IMG_Load(cached[0].c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 50);
    EXPECT_EQ(picture->h, 50);
    SDL_FreeSurface(picture);
    EXPECT_TRUE(FilesNamed(dir + "/Bea", "1001.png").empty());
    const std::string served = HttpGet(url, "/dev/pictures/1001_square.png");
    EXPECT_NE(served.find(ReadText(cached[0].string())), std::string::npos);
}

TEST_F(SocialEndToEndTest, AShortLinkMadeByOneGameIsAcceptedByAnother) {
    const std::string a = Play("Abe", "1001", "share");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(a, m, std::regex(R"(shared (\S+/s/([a-z0-9]+))\n)"))) << a;
    EXPECT_EQ(m[1].str(), url + "/s/" + m[2].str());
    const std::string code = m[2].str();
    // Two shares, one link asked of the server.
    const auto shares = FilesNamed(dir + "/Abe", "share.jsonl");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(Count(ReadText(shares[0].string()), "\"text\":\"" + m[1].str() + "\""), 2);
    EXPECT_EQ(Count(ReadText(dir + "/server.log"), "/Social/getShortLink"), 1);

    // Cal's browser follows the short link to the invite page, whose game
    // link opens Cal's game.
    const std::string hop = HttpGet(url, "/s/" + code);
    std::smatch where;
    ASSERT_TRUE(std::regex_search(hop, where, std::regex(R"(Location: (/invite\?iu=\d+)\r)")))
        << hop;
    const std::string page = HttpGet(url, where[1].str());
    std::smatch link;
    ASSERT_TRUE(
        std::regex_search(page, link, std::regex(R"re(href="(quillmoor://invite\?iu=\d+)")re")))
        << page;
    const std::string c = Play("Cal", "3003", "wait-invite", link[1].str());
    EXPECT_EQ(Count(c, "invite: acceptance"), 1) << c;
    EXPECT_NE(c.find("invite: acceptance accepted"), std::string::npos) << c;
    const std::string got = Play("Abe", "1001", "invite:3003");
    EXPECT_NE(got.find("cell InviteCollect name=Cal"), std::string::npos) << got;
}

TEST_F(SocialEndToEndTest, AGameOpenedWithAShortLinkAsksTheServerForTheInviter) {
    const std::string a = Play("Abe", "1001", "share");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(a, m, std::regex(R"(shared (\S+/s/([a-z0-9]+))\n)"))) << a;
    const std::string link = m[1].str();
    const std::string code = m[2].str();

    // Started with the short address itself, and with the game's own link carrying it.
    const std::string c = Play("Cal", "3003", "wait-invite", link);
    EXPECT_EQ(Count(c, "invite: short link resolved"), 1) << c;
    EXPECT_EQ(Count(c, "invite: acceptance"), 1) << c;
    EXPECT_NE(c.find("invite: acceptance accepted"), std::string::npos) << c;
    const std::string d = Play("Dot", "4004", "wait-invite", "quillmoor://s/" + code);
    EXPECT_EQ(Count(d, "invite: short link resolved"), 1) << d;
    EXPECT_NE(d.find("invite: acceptance accepted"), std::string::npos) << d;
    EXPECT_EQ(Count(ReadText(dir + "/server.log"), "/Social/resolveShortLink"), 2);

    // A code nobody was given: nothing remembered, nothing reported.
    const std::string e = Play("Eve", "5005", "collect:1001", url + "/s/zzzzzzzz");
    EXPECT_EQ(Count(e, "invite: short link unknown"), 1) << e;
    EXPECT_EQ(e.find("invite: acceptance"), std::string::npos) << e;

    const std::string got = Play("Abe", "1001", "invite:3003,invite:4004");
    EXPECT_NE(got.find("cell InviteCollect name=Cal"), std::string::npos) << got;
    EXPECT_NE(got.find("cell InviteCollect name=Dot"), std::string::npos) << got;
}

TEST_F(SocialEndToEndTest, AGuestBecomesSocialThroughTheBeSocialPopupWithItsBalances) {
    const std::string out = Play("Cid", "3003", "guest,connect");
    std::smatch before, after;
    ASSERT_TRUE(
        std::regex_search(out, before, std::regex(R"(as (\d+): (\d+) coins, (\d+) tickets)")))
        << out;
    ASSERT_TRUE(std::regex_search(out, after,
                                  std::regex(R"(connected as (\d+): (\d+) coins, (\d+) tickets)")))
        << out;
    EXPECT_EQ(after[1].str(), before[1].str()) << "the same account";
    EXPECT_EQ(after[2].str(), before[2].str());
    EXPECT_EQ(after[3].str(), before[3].str());
    EXPECT_NE(out.find("stopped: done"), std::string::npos) << out;
}

}  // namespace
}  // namespace quill
