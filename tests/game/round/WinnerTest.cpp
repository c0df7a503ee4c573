/*
 * Checks a single row of the winners list: its ordinal, its prize and its face. SetRank does the
 * work, taking the place and whether the row is the player's. The prize comes from the current
 * room, and the face is a friend's picture, a random avatar or the player's own avatar. Friends
 * are shared out across the rows of one list, so that test builds several rows under one parent.
 */
#include "game/round/Winner.h"

#include <gtest/gtest.h>

#include <set>

#include "RoundTestKit.h"
#include "engine/ui/Image.h"
#include "game/net/GameData.h"
#include "game/round/GameScene.h"
#include "game/round/RoundLayout.h"
#include "game/shell/picture/TarnPicture.h"
#include "tests/NodeRect.h"

namespace quill {
namespace {

class WinnerTest : public ::testing::Test, protected roundtest::RoundFixture {
  protected:
    // A bare component without the row's layout: the texts and the avatar index can be read
    // without label nodes.
    Winner& Row() { return *world.SceneLayer().CreateChild("Winner")->AddComponent<Winner>(); }
};

TEST_F(WinnerTest, ARowShowsTheOrdinalAndThePrizeOfItsPlace) {
    Room().bingoTicket = 1000;
    Room().bingoCoin = 2500;
    Room().winMultiplier = {2.5f, 2.0f, 1.5f};
    struct Case {
        int rank;
        const char *rankText, *ticket, *coin;
    };
    // First place pays 1000 * 2.5 = 2,500 tickets, and fourth and later the plain 1,000. 11 and 21
    // are here because both end in 1, yet one reads 11th and the other 21st.
    const Case cases[] = {
        {1, "1st", "2,500", "6,250"},   {2, "2nd", "2,000", "5,000"},
        {3, "3rd", "1,500", "3,750"},   {4, "4th", "1,000", "2,500"},
        {11, "11th", "1,000", "2,500"}, {21, "21st", "1,000", "2,500"},
    };
    for (const Case& c : cases) {
        Winner& w = Row();
        w.SetRank(c.rank, false);
        EXPECT_EQ(w.RankText(), c.rankText);
        EXPECT_EQ(w.TicketText(), c.ticket) << c.rank;
        EXPECT_EQ(w.CoinText(), c.coin) << c.rank;
    }
}

// The ordinal of a row keeps clear of the face beside it, and of the prize
// figures: "2nd" was drawn over the avatar.
TEST_F(WinnerTest, TheRowsOrdinalKeepsClearOfTheFace) {
    RegisterRoundTemplates(world.GetTemplates());
    engine::Node* row =
        world.GetTemplates().Instantiate(GameScene::GAME_WINNER, world.SceneLayer());
    ASSERT_NE(row, nullptr);
    auto* w = row->GetComponent<Winner>();
    ASSERT_NE(w, nullptr);
    // Both rectangles are taken in the row's own coordinates, so where the row stands does not
    // matter.
    const engine::Rect rank = quilltest::RectIn(*w->txtRank, *row);
    EXPECT_TRUE(quilltest::Inside(rank, row->LocalRect()));
    for (engine::Node* other : {w->picture, w->txtTicket, w->txtCoin})
        EXPECT_FALSE(quilltest::Overlap(rank, quilltest::RectIn(*other, *row))) << other->Name();
}

TEST_F(WinnerTest, OpponentsGetRandomAvatarsAndThePlayerKeepsTheirs) {
    std::set<int> seen;
    // The fixture seeds Random, so the 200 draws repeat from run to run and reaching each avatar
    // is not left to luck.
    for (int i = 0; i < 200; ++i) {
        Winner& w = Row();
        w.SetRank(1, false);
        ASSERT_GE(w.AvatarIndex(), 0);
        ASSERT_LT(w.AvatarIndex(), Winner::AVATAR_COUNT);
        seen.insert(w.AvatarIndex());
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(Winner::AVATAR_COUNT));

    GameData::Instance().user.avatar = 4;
    Winner& me = Row();
    me.SetRank(2, true);
    EXPECT_EQ(me.AvatarIndex(), 4);
    // An index past the pictures leaves the picture as it was.
    GameData::Instance().user.avatar = 99;
    Winner& unknown = Row();
    unknown.SetRank(3, true);
    EXPECT_EQ(unknown.AvatarIndex(), -1);
}

TEST_F(WinnerTest, TheCrowdWearsEachFriendsPictureOnceThenAvatars) {
    // The source is a static hook. This one answers on the spot, so the test waits for no picture
    // address.
    TarnPicture::urlSource = [](const std::string&, std::function<void(const std::string&)> done) {
        done("");
    };
    for (const char* id : {"ann", "bob", "cyd"}) {
        FriendModel f;
        f.facebookId = id;
        GameData::Instance().friends.push_back(f);
    }
    engine::Node* list = world.SceneLayer().CreateChild("winnerContainer");
    // A multiset keeps repeats, so a friend shown on two rows would break the comparison below.
    std::multiset<std::string> faces;
    std::vector<Winner*> rows;
    for (int i = 0; i < 5; ++i) {
        engine::Node* n = list->CreateChild("Winner");
        auto* w = n->AddComponent<Winner>();
        // SetRank puts the friend's picture on this node, so the node has to be in place first.
        w->picture = n->CreateChild("picture");
        w->picture->AddComponent<engine::Image>();
        w->SetRank(i + 1, i == 1);  // the player's own row takes no friend
        rows.push_back(w);
        if (!w->FriendId().empty()) {
            faces.insert(w->FriendId());
            ASSERT_NE(w->picture->GetComponent<TarnPicture>(), nullptr);
        }
    }
    // Rows 0, 2 and 3 use up the three friends in whatever order, so the last row falls back to an
    // avatar.
    EXPECT_EQ(faces, (std::multiset<std::string>{"ann", "bob", "cyd"}));
    EXPECT_TRUE(rows[1]->FriendId().empty());
    EXPECT_TRUE(rows[4]->FriendId().empty()) << "every friend is on the list already";
    EXPECT_GE(rows[4]->AvatarIndex(), 0);
    TarnPicture::urlSource = nullptr;
}

}  // namespace
}  // namespace quill
