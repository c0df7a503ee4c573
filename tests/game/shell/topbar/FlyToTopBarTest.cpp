/*
 * Follows the pictures that fly from a prize to a counter on the top bar, from burst to landing,
 * and checks that the counter moves only when they arrive. The account is credited first and
 * FlyToTopBar called after it; the flight's node carries the particles, the pull towards the icon
 * and a TopBarFlight that counts launches and landings. The tests step the frames themselves and
 * watch the bar's texts and animator layers. When there is no icon to fly to, the bar has to catch
 * up by itself.
 */
#include "game/shell/topbar/FlyToTopBar.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/node/Node.h"
#include "engine/ui/Animator.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/Text.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/ui/Effects.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

class FlyToTopBarTest : public servicetest::ServiceApp {
  protected:
    // Builds a new scene on each call and points root at it, so nodes from an earlier call should
    // not be used afterwards. The account must be filled in before, as the bar takes its first
    // figures from it.
    UserDisplay& Bar() {
        root = &Scene();
        UserDisplay* bar = BuildUserDisplay(*root->CreateChild("topBar"));
        Frames(1);
        return *bar;
    }
    static std::string TextOf(engine::Node* n) {
        return n->GetComponent<engine::Text>()->GetText();
    }
    engine::Node* root = nullptr;  // the scene the bar is on
};

TEST_F(FlyToTopBarTest, EveryPictureLandsOnItsCounterWhichCountsUpOnlyOnceTheyArrive) {
    struct Case {
        ShopProductType kind;
        int amount;
        const char* earnState;
    } cases[] = {{ShopProductType::Coin, 500, "EarnCoin"},
                 {ShopProductType::Ticket, 3, "EarnTicket"},
                 {ShopProductType::Key, 2, "EarnKey"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earnState);
        UserModel& user = GameData::Instance().user;
        user.coin = 100;
        user.ticket = 10;
        user.key = 1;
        UserDisplay& bar = Bar();
        engine::Node* counter = c.kind == ShopProductType::Coin     ? bar.txtCoin
                                : c.kind == ShopProductType::Ticket ? bar.txtTicket
                                                                    : bar.txtKey;
        // Kept from before the credit, to show later that the counter did not move with the
        // account.
        const std::string before = TextOf(counter);
        // Credited, then shown: the prize sits low on the screen.
        user.coin += c.kind == ShopProductType::Coin ? c.amount : 0;
        user.ticket += c.kind == ShopProductType::Ticket ? c.amount : 0;
        user.key += c.kind == ShopProductType::Key ? c.amount : 0;
        engine::Node* prize = root->CreateChild("prize");
        prize->SetPosition({0, -200});
        engine::Node* flight = FlyToTopBar(World(), prize, c.kind, c.amount);
        ASSERT_NE(flight, nullptr);
        auto* burst = flight->GetComponent<engine::ParticleEffect>();
        auto* watch = flight->GetComponent<TopBarFlight>();
        ASSERT_EQ(watch->launched, FlyingPictures(c.amount));
        EXPECT_EQ(static_cast<int>(burst->Particles().size()), watch->launched);

        Frames(10);  // bursting, not there yet
        EXPECT_EQ(watch->landed, 0);
        EXPECT_EQ(TextOf(counter), before) << "counted before anything arrived";
        // The four layers' states joined together are empty only if not one of them is playing.
        EXPECT_EQ(bar.anim->CurrentState(0) + bar.anim->CurrentState(1) +
                      bar.anim->CurrentState(2) + bar.anim->CurrentState(3),
                  "");

        // Begins at -1, so an ending that was not reported differs from one that reported no
        // landings.
        int landed = -1;
        watch->onEnded = [&](int n) { landed = n; };
        // The flight's node goes away at the end of the flight. A handle then gives null, where
        // the plain pointer would dangle.
        engine::NodeHandle alive = flight->Handle();
        bool counting = false;
        // The limit of 240 frames turns a flight that hangs into a failed check instead of an
        // endless loop.
        for (int frame = 0; frame < 240 && alive.Get(); ++frame) {
            Frames(1);
            // The flight may have ended within this very frame, and watch, burst and flight would
            // then point at destroyed objects.
            if (!alive.Get()) break;
            if (watch->landed > 0 && !counting) {
                // Set once, so the earn animation is looked for at the first arrival only; by a
                // later frame it may have played out.
                counting = true;
                // The first arrival starts the count and the counter's earn animation.
                bool earns = false;
                for (int layer = 0; layer < 4; ++layer)
                    earns = earns || bar.anim->CurrentState(layer) == c.earnState;
                EXPECT_TRUE(earns);
            }
            // Once pulled, whatever is still in the air heads straight for the icon.
            if (!flight->GetComponent<ParticleAttraction2D>()->isActive) continue;
            for (const engine::Particle& p : burst->Particles())
                EXPECT_EQ(p.velocity, (engine::Vec2{0, 0})) << "frame " << frame;
        }
        EXPECT_FALSE(alive.Get()) << "the flight never ended";
        EXPECT_TRUE(counting);
        EXPECT_EQ(landed, FlyingPictures(c.amount)) << "pictures lost on the way";
        Frames(240);  // the count runs its course
        // All three counters are compared, so a flight that raised the wrong one as well would
        // show.
        EXPECT_EQ(TextOf(bar.txtCoin), std::to_string(user.coin));
        EXPECT_EQ(TextOf(bar.txtTicket), std::to_string(user.ticket));
        EXPECT_EQ(TextOf(bar.txtKey), std::to_string(user.key));
    }
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

TEST_F(FlyToTopBarTest, WithoutACounterToFlyToTheFiguresCountAtOnce) {
    GameData::Instance().user.ticket = 10;
    UserDisplay& bar = Bar();
    GameData::Instance().user.ticket = 13;
    // With the icon inactive there is no target: the call returns null, and lastTicket is already
    // at 13 with the earn animation started, without waiting for a landing.
    bar.iconTicket->SetActive(false);
    EXPECT_EQ(FlyToTopBar(World(), nullptr, ShopProductType::Ticket, 3), nullptr);
    EXPECT_EQ(bar.lastTicket, 13);
    EXPECT_EQ(bar.anim->CurrentState(1), "EarnTicket");
    // Nothing credited: nothing flies, the figures are written as they are.
    EXPECT_EQ(FlyToTopBar(World(), nullptr, ShopProductType::Coin, 0), nullptr);
    EXPECT_EQ(FlyingPictures(0), 0);
    // The number of pictures is not the amount itself: 3 tickets send 6, and a prize of 100000
    // sends no more than 24.
    EXPECT_EQ(FlyingPictures(3), 6);
    EXPECT_EQ(FlyingPictures(100000), 24);
}

}  // namespace
}  // namespace quill
