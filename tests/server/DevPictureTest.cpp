// Development profile pictures: each plain id has its own picture at the
// size of the asked type, and nothing else is drawn.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "server/http/DevPicture.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Width and height as a real PNG decoder reads them; {0, 0} when it cannot.
std::pair<int, int> Decoded(const std::string& png) {
    // The final 1 tells SDL_image to close the memory stream itself, even on failure. The stream
    // only points into png, which must outlive the call; the surface is ours to free.
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
    if (!s) return {0, 0};
    std::pair<int, int> size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

// Adds nothing to the harness; the empty class gives these tests a suite name of their own to
// instantiate.
class DevPictureServerTest : public ServerTest {};

TEST_P(DevPictureServerTest, EachIdHasItsOwnPictureAtEachSize) {
    struct Case {
        const char* type;
        int side;
    };
    for (Case c : {Case{"square", 50}, Case{"normal", 100}, Case{"large", 200}}) {
        // Names the picture type in each failure inside the loop, as the checks themselves do not
        // say which one was asked for.
        SCOPED_TRACE(c.type);
        Reply a = Get(std::string("/dev/pictures/dev-alice_") + c.type + ".png");
        Reply b = Get(std::string("/dev/pictures/dev-bob_") + c.type + ".png");
        ASSERT_EQ(a.http, 200);
        ASSERT_EQ(b.http, 200);
        // Pictures are square, so one side length serves for both width and height.
        EXPECT_EQ(Decoded(a.text), std::make_pair(c.side, c.side));
        EXPECT_EQ(Decoded(b.text), std::make_pair(c.side, c.side));
        // The images are compared as bytes: two ids at the same size must not share a picture.
        EXPECT_NE(a.text, b.text);
        // Asking again must give the same bytes, so a player's picture does not change between
        // requests.
        EXPECT_EQ(Get(std::string("/dev/pictures/dev-alice_") + c.type + ".png").text, a.text);
    }
}

TEST_P(DevPictureServerTest, RefusesUnknownSizesAndIdsThatAreNotPlain) {
    // The refused targets cover an unknown size, a size in the wrong case, escaped dots and
    // slashes, a space, a dot, a missing extension, an empty id and one that is too long.
    for (const char* path : {
             "/dev/pictures/dev-alice_huge.png",
             "/dev/pictures/dev-alice_Square.png",
             "/dev/pictures/a_square.png",
             "/dev/pictures/..%2Fsecrets_square.png",
             "/dev/pictures/dev%20alice_square.png",
             "/dev/pictures/dev.alice_square.png",
             "/dev/pictures/dev-alice_square",
             "/dev/pictures/_square.png",
             "/dev/pictures/"
             "x12345678901234567890123456789012345678901234567890123456789012345_square.png",
         }) {
        SCOPED_TRACE(path);
        Reply r = Get(path);
        EXPECT_NE(r.http, 200);
        // A PNG file carries these letters in its signature, so this catches an image sent along
        // with an error status.
        EXPECT_EQ(r.text.find("PNG"), std::string::npos);
    }
    EXPECT_FALSE(DevPictureIdOk("../x"));
    // The longest id allowed has 64 characters; 65 is one too many.
    EXPECT_TRUE(DevPictureIdOk(std::string(64, 'a')));
    EXPECT_FALSE(DevPictureIdOk(std::string(65, 'a')));
}

TEST_P(DevPictureServerTest, TheLoginAnswerNamesTheServedPicturesOfFriendsAndPlayer) {
    // Alice must log in before Bob: his login answer is then expected to list her as his one
    // friend.
    ASSERT_TRUE(LoginFacebook("d1", "dev-alice").Ok());
    Reply bob = LoginFacebook("d2", "dev-bob");
    ASSERT_TRUE(bob.Ok()) << bob.text;
    // An absent member becomes an empty string, which fails the comparison below instead of ending
    // the test.
    const std::string own = bob.answer.Read<std::string>("pictureUrl").value_or("");
    EXPECT_EQ(own, "/dev/pictures/dev-bob_square.png");
    ASSERT_EQ(bob.body["friends"].size(), 1u);
    const std::string friendUrl = bob.body["friends"][0]["pictureUrl"].get<std::string>();
    EXPECT_EQ(friendUrl, "/dev/pictures/dev-alice_square.png");
    // The addresses are the server's own, and each serves that player's picture.
    EXPECT_EQ(Get(friendUrl).text, Get("/dev/pictures/dev-alice_square.png").text);
    // The login names the square type, which is 50 pixels a side.
    EXPECT_EQ(Decoded(Get(friendUrl).text), std::make_pair(50, 50));
    EXPECT_NE(Get(own).text, Get(friendUrl).text);

    // Read into the game's records as the login does.
    GameData data;
    ASSERT_TRUE(api::ApplyLogin(bob.answer, data, LoginProvider::Facebook, "1.0.0").IsOk());
    // The second argument is the id of the logged-in player. A friend's id gives the friend's
    // address, the player's own id gives the player's, and an id that is neither gives an empty
    // string.
    EXPECT_EQ(data.PictureUrlOf("dev-alice", "dev-bob"), friendUrl);
    EXPECT_EQ(data.PictureUrlOf("dev-bob", "dev-bob"), own);
    EXPECT_EQ(data.PictureUrlOf("dev-carl", "dev-bob"), "");

    Reply guest = Send(api::Login(Device("g1"), LoginProvider::Guest, ""), "");
    ASSERT_TRUE(guest.Ok());
    // A guest has no social id to draw from, so the member is left out altogether.
    EXPECT_FALSE(guest.answer.Has("pictureUrl"));
}

// Starts the same server with development mode off, which is all that differs from the suite
// above.
class ProductionPictureTest : public ServerTest {
    void Adjust(ServerOptions& o) override { o.dev = false; }
};

TEST_P(ProductionPictureTest, AServerOutsideDevelopmentDrawsNoPictures) {
    EXPECT_NE(Get("/dev/pictures/dev-alice_square.png").http, 200);
}

// TEST_P bodies run only for suites that are instantiated, so each new fixture needs its own line
// here.
QUILL_ON_BOTH_BACKENDS(DevPictureServerTest);
QUILL_ON_BOTH_BACKENDS(ProductionPictureTest);

}  // namespace
}  // namespace quill::server::test
