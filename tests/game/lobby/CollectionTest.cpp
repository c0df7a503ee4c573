// Collections: the queries the rooms, rewards and bonuses rely on, the
// collection popup and the profile's room tile.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "game/lobby/collection/CollectionPopup.h"
#include "game/lobby/collection/CollectionSummary.h"
#include "game/shell/SpritePool.h"
#include "game/ui/Widgets.h"
#include "tests/game/round/reward/RoundEndTestKit.h"

namespace quill {
namespace {

using roundendtest::RoundEndApp;

// Builds one room's ownership list, 1 for a piece held and 0 for each index named in missing. The
// indices are written unchecked, so they must stay below length. Pieces({15}) gives sixteen
// entries with the last one 0.
std::vector<int> Pieces(std::initializer_list<int> missing, int length = 16) {
    std::vector<int> list(length, 1);
    for (int i : missing) list[i] = 0;
    return list;
}

TEST(CollectionQueriesTest, CountsCompletenessAndMissingPieces) {
    UserCollectionModel c;
    c.themes[10010] = Pieces({});
    c.themes[10020] = Pieces({15});
    c.themes[10030] = Pieces({0, 7, 8});
    c.themes[10040] = Pieces({}, 15);            // one entry short
    c.themes[10050] = {2, 2, 2, 2, 2, 2, 2, 2};  // adds up to 16 in 8 entries
    struct Case {
        int room, count;
        std::vector<int> missing;
    };
    // The count goes by entries that are not zero, while completeness goes by the sum. Room 10050
    // holds eight 2s, so it counts 8 and still passes as complete with 16. Room 10040 holds
    // fifteen 1s and is not complete, yet it reports no missing index, because the list has no
    // zero entry to name.
    const Case cases[] = {
        {10010, 16, {}}, {10020, 15, {15}}, {10030, 13, {0, 7, 8}},
        {10040, 15, {}}, {10050, 8, {}},    {10060, 0, {}},
    };
    // Room 10060 is never put in the map. It stands for a room the player has nothing of, and
    // every query has to answer for it without an entry: count 0, nothing missing.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.room);
        EXPECT_EQ(c.HasTheme(k.room), k.room != 10060);
        EXPECT_EQ(c.GetCollectionCount(k.room), k.count);
        EXPECT_EQ(c.GetNotExistIndexes(k.room), k.missing);
    }
    EXPECT_EQ(c.GetCompleteCount(), 2) << "10010 and the odd 10050";
    EXPECT_TRUE(c.HasCollection(10020, 14));
    EXPECT_FALSE(c.HasCollection(10020, 15));
    EXPECT_FALSE(c.HasCollection(10010, 16)) << "past the list";
    EXPECT_FALSE(c.HasCollection(10010, -1));
    EXPECT_FALSE(c.HasCollection(10060, 0));
}

class CollectionPopupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameData& data = GameData::Instance();
        // Level 6 opens the first two rooms and leaves the last two locked, so the tests below
        // have rooms of both kinds. Each room lacks pieces 1 and 4, which makes 14 of 16.
        data.user.level = 6;  // rooms open at 1, 6, 11, 16
        for (int i = 0; i < 4; ++i) data.userCollection.themes[10010 + 10 * i] = Pieces({1, 4});
        ASSERT_TRUE(shell.app->Scenes().LoadScene(Define::SCENE_LOBBY));
        shell.Frames();
    }
    // The index is a position in normalThemes, not a room id: 0 is 10010 and 2 is 10030. The
    // frames run before the popup is handed back, and callers assert that it is not null before
    // using it.
    CollectionPopup* Open(int index) {
        auto* popup =
            CollectionPopup::Open(*shell.layer, GameData::Instance().normalThemes[index].id);
        shell.Frames();
        return popup;
    }
    std::shared_ptr<engine::Picture> PictureOf(engine::Node* n) {
        return n->GetComponent<engine::Image>()->GetPicture();
    }

    RoundEndApp shell;
};

TEST_F(CollectionPopupTest, ShowsOwnedPiecesAndSilhouettes) {
    CollectionPopup* popup = Open(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->themeId, 10020);
    EXPECT_EQ(GetLabel(popup->txtItemCount), "14/16");
    EXPECT_EQ(GetLabel(popup->txtThemeName), "Ski");
    const SpritePool& sprites = SpritePool::Instance();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const bool owned = i != 1 && i != 4;
        // The sprite lists hold sixteen pictures per room, one room after another. This is the
        // second room, so its pieces start at 16 and piece 4 is at 20, taken from the shadows
        // because it is missing.
        EXPECT_EQ(PictureOf(popup->imgItems[i]),
                  (owned ? sprites.spCollectionItems : sprites.spCollectionShadows)[16 + i].Get());
    }
    // A room the collection does not hold changes nothing.
    GameData::Instance().userCollection.themes.erase(10030);
    // From 10020 the next room is the erased 10030. The arrow stays put too, and does not skip
    // ahead to 10040.
    popup->SetTheme(GameData::Instance().normalThemes[2]);
    EXPECT_EQ(popup->themeId, 10020);
    popup->ShowNextTheme();
    EXPECT_EQ(popup->themeId, 10020);
}

TEST_F(CollectionPopupTest, ThePlayButtonLooksLockedForRoomsAboveTheLevel) {
    CollectionPopup* popup = Open(1);
    ASSERT_NE(popup, nullptr);
    // Reads the component anew on every call, so the same lambda gives the colour before and after
    // the room changes.
    auto outline = [&] { return popup->outlinePlay->GetComponent<engine::Outline>()->effectColor; };
    EXPECT_FALSE(popup->grayPlay->GetComponent<engine::Graphic>()->grayscale);
    EXPECT_EQ(outline().b, CollectionPopup::OUTLINE_OPEN.b);
    popup->ShowNextTheme();  // opens at 11
    EXPECT_EQ(popup->themeId, 10030);
    EXPECT_TRUE(popup->grayPlay->GetComponent<engine::Graphic>()->grayscale);
    EXPECT_EQ(outline().b, CollectionPopup::OUTLINE_LOCKED.b);
}

TEST_F(CollectionPopupTest, TheArrowsStopAtTheEndsOfTheRoomList) {
    CollectionPopup* popup = Open(0);
    ASSERT_NE(popup, nullptr);
    popup->ShowPastTheme();
    EXPECT_EQ(popup->themeId, 10010);
    // Three steps reach the last of the four rooms. The repeated 10040 is the fourth step, which
    // has nowhere to go and does not wrap round to 10010.
    for (int id : {10020, 10030, 10040, 10040}) {
        popup->ShowNextTheme();
        EXPECT_EQ(popup->themeId, id);
    }
    popup->ShowPastTheme();
    EXPECT_EQ(popup->themeId, 10030);
}

TEST_F(CollectionPopupTest, PlayStartsCardSelectionOnlyForAnOpenRoom) {
    CollectionPopup* popup = Open(2);
    ASSERT_NE(popup, nullptr);
    popup->PlayTheme();
    // Waits as long as the accepted case below does, so a scene change wrongly started here would
    // have had time to show.
    shell.RunFor(0.6);
    EXPECT_FALSE(popup->IsClosed());
    EXPECT_EQ(shell.SceneName(), Define::SCENE_LOBBY);
    EXPECT_EQ(GameData::Instance().currentTheme->id, 10010);

    popup->ShowPastTheme();
    popup->PlayTheme();
    // The close is checked before another frame runs: it happens within the call, while the new
    // scene is given 0.6 seconds to come up.
    EXPECT_TRUE(popup->IsClosed());
    shell.RunFor(0.6);
    EXPECT_EQ(shell.SceneName(), Define::SCENE_CARD_SELECT);
    EXPECT_EQ(GameData::Instance().currentTheme->id, 10020);
}

TEST_F(CollectionPopupTest, ItGrowsInAndTheBackKeyClosesIt) {
    CollectionPopup* popup = Open(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_LT(popup->rtPopup->Scale().x, 0.5f);
    shell.RunFor(0.55);
    EXPECT_FLOAT_EQ(popup->rtPopup->Scale().x, 1.0f);
    TarnPopup::BackButtonPressed();
    EXPECT_TRUE(popup->IsClosed());
}

TEST_F(CollectionPopupTest, AProfileTileLocksAndOpensTheRoomsPopupOverTheLobby) {
    engine::Node* node = MakeFromTemplate("USER_COLLECTION_SUMMARY", *shell.layer);
    ASSERT_NE(node, nullptr);
    auto* tile = node->GetComponent<CollectionSummary>();
    ASSERT_NE(tile, nullptr);
    tile->SetLock(true);
    EXPECT_FALSE(node->GetComponent<engine::Button>()->Interactable());
    EXPECT_TRUE(tile->locker->ActiveSelf());
    EXPECT_TRUE(tile->grayScale->GetComponent<engine::Graphic>()->grayscale);
    tile->SetLock(false);
    EXPECT_TRUE(node->GetComponent<engine::Button>()->Interactable());

    EXPECT_EQ(tile->OnClick(), nullptr) << "no room id";
    tile->themeId = 10020;
    // The fixture has loaded the lobby, so the pointer is cleared by hand. With the room id now
    // set, the missing lobby is the one reason left for OnClick to return null.
    Static::lobbyScene = nullptr;
    EXPECT_EQ(tile->OnClick(), nullptr) << "no lobby to open it over";
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
}

}  // namespace
}  // namespace quill
