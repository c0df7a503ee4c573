// The social popup's list, its cells' faces and taps against a scripted
// server, the be-social hand-off of a guest, and the picture loads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/records/Define.h"
#include "common/util/TarnMisc.h"
#include "engine/log/Log.h"
#include "engine/node/World.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/resource/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/social/BeSocialPopup.h"
#include "game/social/SocialCell.h"
#include "game/social/SocialList.h"
#include "game/social/SocialPopup.h"
#include "game/social/SocialTemplates.h"
#include "game/ui/PopupParts.h"
#include "game/ui/TarnPopup.h"
#include "tests/TestFolder.h"
#include "tests/engine/TestWorld.h"
#include "tests/game/net/FakeHttpClient.h"

namespace quill {
namespace {

// Sets only the fields the list and the faces read here; the rest keep the model's defaults. The
// amounts come as coin, then ticket, so Entry(2, InboxType::Special, "", 300, 0) holds 300 coins
// and no tickets.
InboxModel Entry(int id, InboxType type, std::string from, int coin, int ticket) {
    InboxModel m;
    m.id = id;
    m.type = type;
    m.facebookId = std::move(from);
    m.coin = coin;
    m.ticket = ticket;
    return m;
}

// The id has to match an inbox entry's facebookId for the two to be joined in the list. canGift
// decides whether the friend's Send button can be tapped.
FriendModel Friend(std::string id, std::string name, bool canGift) {
    FriendModel f;
    f.facebookId = std::move(id);
    f.name = std::move(name);
    f.canGift = canGift;
    return f;
}

TEST(SocialListTest, OrdersByStateAndDropsStrangers) {
    // Each rule of the list has its entry here: "zed" is no friend, so entries 5 and 6 must
    // vanish, and "ann" has two gifts, of which only the first, entry 1, may give a row. The two
    // special entries have no sender and need no friend.
    const std::vector<InboxModel> inbox = {
        Entry(1, InboxType::Gift, "ann", 0, 2),   Entry(2, InboxType::Special, "", 300, 0),
        Entry(3, InboxType::Invite, "bob", 0, 5), Entry(4, InboxType::Gift, "ann", 0, 3),
        Entry(5, InboxType::Invite, "zed", 0, 5), Entry(6, InboxType::Gift, "zed", 0, 1),
        Entry(7, InboxType::Special, "", 0, 5),
    };
    const std::vector<FriendModel> friends = {Friend("bob", "Bob", true),
                                              Friend("ann", "Ann", false)};
    struct Want {
        SocialState state;
        std::string friendId;
        int inboxId;
    };
    // The expected order is invites, specials, friends with a gift waiting, then friends to send
    // to. Bob appears twice, because a waiting invite does not take away his send row, while Ann's
    // waiting gift replaces hers. Within one state the inbox order holds, so 2 comes before 7.
    const std::vector<Want> want = {
        {SocialState::InviteCollect, "bob", 3}, {SocialState::SpecialCollect, "", 2},
        {SocialState::SpecialCollect, "", 7},   {SocialState::FriendCollect, "ann", 1},
        {SocialState::FriendSend, "bob", 0},
    };
    const auto list = BuildSocialList(inbox, friends);
    // Must stop the test on a mismatch, because the loop below indexes list by the size of want.
    ASSERT_EQ(list.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].state, want[i].state);
        EXPECT_EQ(list[i].friendModel ? list[i].friendModel->facebookId : "", want[i].friendId);
        // 0 stands for a row without an inbox entry, so the entries above must have ids other than
        // 0.
        EXPECT_EQ(list[i].inbox ? list[i].inbox->id : 0, want[i].inboxId);
    }
}

TEST(SocialListTest, FacesOfEveryState) {
    struct Case {
        SocialEntry entry;
        std::string name;
        // Optional, because a face may have no body text at all, which is not the same as an empty
        // one: a special gift with neither coins nor tickets gives nullopt.
        std::optional<std::string> body;
        std::string key, sprite;
        bool enabled;
    };
    const FriendModel ann = Friend("ann", "Ann", true);
    const FriendModel shy = Friend("shy", "Shy", false);
    // With both amounts present the text names the tickets, so 300 coins and 4 tickets read
    // "Special gift 4 tickets". There is no singular form: one ticket reads "Sent you 1 tickets".
    // Collect rows are enabled whatever the amounts are; only a send row depends on canGift, and
    // then the sprite turns gray together with the disabled button.
    const std::vector<Case> cases = {
        {{SocialState::InviteCollect, ann, Entry(1, InboxType::Invite, "ann", 0, 5)},
         "Ann",
         "Invite bonus 5 tickets",
         "Collect",
         "buttonYellow",
         true},
        {{SocialState::SpecialCollect, {}, Entry(2, InboxType::Special, "", 0, 5)},
         "Quillmoor",
         "Special gift 5 tickets",
         "Collect",
         "buttonYellow",
         true},
        {{SocialState::SpecialCollect, {}, Entry(2, InboxType::Special, "", 300, 0)},
         "Quillmoor",
         "Special gift 300 coins",
         "Collect",
         "buttonYellow",
         true},
        {{SocialState::SpecialCollect, {}, Entry(2, InboxType::Special, "", 300, 4)},
         "Quillmoor",
         "Special gift 4 tickets",
         "Collect",
         "buttonYellow",
         true},
        {{SocialState::SpecialCollect, {}, Entry(2, InboxType::Special, "", 0, 0)},
         "Quillmoor",
         std::nullopt,
         "Collect",
         "buttonYellow",
         true},
        {{SocialState::FriendCollect, ann, Entry(3, InboxType::Gift, "ann", 0, 1)},
         "Ann",
         "Sent you 1 tickets",
         "Collect",
         "buttonYellow",
         true},
        {{SocialState::FriendCollect, ann, Entry(3, InboxType::Gift, "ann", 50, 0)},
         "Ann",
         "Sent you 50 coins",
         "Collect",
         "buttonYellow",
         true},
        {{SocialState::FriendSend, ann, {}},
         "Ann",
         "Gift free tickets",
         "Send",
         "buttonBlue",
         true},
        {{SocialState::FriendSend, shy, {}},
         "Shy",
         "Gift free tickets",
         "Send",
         "buttonGray",
         false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const SocialFace face = FaceOf(cases[i].entry);
        EXPECT_EQ(face.name, cases[i].name);
        EXPECT_EQ(face.body, cases[i].body);
        EXPECT_EQ(face.buttonKey, cases[i].key);
        EXPECT_EQ(face.buttonSprite, cases[i].sprite);
        EXPECT_EQ(face.enabled, cases[i].enabled);
    }
    // Both amounts: the text tells tickets, the top bar counts coins.
    EXPECT_EQ(EarnOf(Entry(1, InboxType::Special, "", 300, 4)), EarnKind::Coin);
    EXPECT_EQ(EarnOf(Entry(1, InboxType::Special, "", 0, 4)), EarnKind::Ticket);
    EXPECT_EQ(EarnOf(Entry(1, InboxType::Special, "", 0, 0)), EarnKind::None);
}

// Used both as the server address and as the front of each scripted answer's key, so the popup's
// requests and the answers meet on the same full address.
constexpr const char* BASE = "https://quill.test";
// Deliberately an open JSON object: the closing brace is left to the caller, who first appends
// further fields such as ,"inbox":[...] or just adds "}".
constexpr const char* OK = R"({"result":{"status":0,"message":""})";

// Opens the real popup in a bare world, with the server replaced by FakeHttpClient. GameData,
// TarnWWW, Define and TarnPicture hold shared static state, so whatever SetUp points at this
// fixture has to be undone in TearDown before the members are gone.
class SocialPopupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        GameData::Destroy();
        GameData::SetPreferenceStore(&prefs);
        TarnWWW::Instance().SetHttpClient(&http);
        TarnWWW::Instance().SetSessionTokenSource([] { return std::string(); });
        // Kept so that TearDown can put the address back for tests that run later in the same
        // process.
        _serverUrl = Define::ServerUrl();
        Define::SetServerUrl(BASE);
        RegisterSocialTemplates(world.GetTemplates());
        // Answers at once with no address, which ends a picture's load, so the cells never wait
        // for a file and leave no load open.
        TarnPicture::urlSource = [](const std::string&,
                                    std::function<void(const std::string&)> done) { done(""); };
        GameData& data = GameData::Instance();
        data.user.userId = "42";
        data.user.ticket = 10;
        data.loginProvider = LoginProvider::Facebook;
        // One friend who can receive a gift and one who cannot, so both kinds of send button
        // appear. Ann has to stay first, because a test reads her as friends[0].
        data.friends = {Friend("ann", "Ann", true), Friend("shy", "Shy", false)};
    }
    void TearDown() override {
        // Walks a copy of listPopup, since destroying a popup may change the list while the loop
        // is still running over it.
        for (auto* p : std::vector<TarnPopup*>(TarnPopup::listPopup)) p->GetNode().Destroy();
        // One more frame lets the destruction finish while the fake client, the picture source and
        // GameData are still in place.
        enginetest::Frame(world);
        TarnPicture::urlSource = nullptr;
        TarnWWW::Instance().SetHttpClient(nullptr);
        TarnWWW::Instance().SetSessionTokenSource(nullptr);
        Define::SetServerUrl(_serverUrl);
        // GameData goes first, while its preference store still exists; then the static pointer to
        // the store is cleared, because prefs dies with the fixture.
        GameData::Destroy();
        GameData::SetPreferenceStore(nullptr);
    }
    // The answer stays until the same path is scripted again, so a test can first let the server
    // refuse and then accept. The HTTP status is 200 even for a refusal; that is told by the
    // status inside the body.
    void Answer(const std::string& path, const std::string& body) {
        http.answers[std::string(BASE) + path] = testing::FakeHttpClient::Answer(200, body);
    }
    // Compares whole addresses and adds each comparison as 0 or 1. Refused requests count as well.
    int SentCount(const std::string& path) const {
        int n = 0;
        for (const auto& s : http.sent) n += s.url == std::string(BASE) + path;
        return n;
    }
    // Pumps the client before the frame, so a request made during one frame is handled at the
    // start of the next. A tap made between calls is pumped before the first frame here.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            http.Pump();
            enginetest::Frame(world);
        }
    }
    // The 30 frames leave room for the inbox request, its answer and the building of the cells. An
    // empty list can close the popup within that time, so the result may be compared with null but
    // should not be followed until the popup is known to be open.
    SocialPopup* Open() {
        auto* popup = TarnPopup::Create<SocialPopup>("POPUP_SOCIAL", world.SceneLayer());
        Frames(30);
        return popup;
    }
    // Reads the cells in child order, which is the order of the list. A destroyed node can still
    // be among the children for a while, so it is skipped, as are children that are no SocialCell.
    std::vector<SocialCell*> Cells(SocialPopup& p) {
        std::vector<SocialCell*> out;
        for (std::size_t i = 0; i < p.layoutParent->ChildCount(); ++i) {
            engine::Node* n = p.layoutParent->Child(i);
            if (n->IsDestroyed()) continue;
            if (auto* c = n->GetComponent<SocialCell>()) out.push_back(c);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the world outlives prefs and http. That is why
    // TearDown takes the popups down itself instead of leaving them to the world's destructor.
    engine::World world;
    engine::MemoryPreferenceStore prefs;
    testing::FakeHttpClient http;
    std::string _serverUrl;
};

TEST_F(SocialPopupTest, CollectsAndSendsThroughTheServer) {
    // Type 0 becomes a friend's gift and type 2 a special one. The gift comes first in the answer,
    // yet the special must be shown first, so this also checks that the popup sorts what it
    // receives.
    Answer("/Social/getInbox",
           std::string(OK) + R"(,"inbox":[{"id":7,"type":0,"facebookId":"ann","coin":0,"ticket":1},
                                {"id":8,"type":2,"facebookId":"","coin":0,"ticket":5}]})");
    SocialPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->inviteCell->ActiveSelf());
    auto cells = Cells(*popup);
    // Three rows: the special gift, Ann's gift in place of her send row, and Shy's send row. The
    // test must stop here on another count, because the cells are indexed below.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->socialState, SocialState::SpecialCollect);
    EXPECT_EQ(cells[1]->socialState, SocialState::FriendCollect);
    EXPECT_EQ(parts::GetText(cells[1]->txtBody), "Sent you 1 tickets");
    EXPECT_EQ(cells[2]->socialState, SocialState::FriendSend);
    EXPECT_FALSE(cells[2]->button->GetComponent<engine::Button>()->IsInteractable());

    // A refused collect changes nothing; the cell can be tapped again.
    Answer("/Social/collectGift", R"({"result":{"status":1,"message":"no"}})");
    cells[1]->OnClick();
    Frames(3);
    EXPECT_EQ(cells[1]->socialState, SocialState::FriendCollect);
    EXPECT_EQ(GameData::Instance().user.ticket, 10);

    // The entry holds 1 ticket and the user in the answer has 11, so the 10 tickets from SetUp
    // plus the gift agree with the server's count.
    Answer("/Social/collectGift", std::string(OK) + R"(,"user":{"userId":"42","ticket":11}})");
    cells[1]->OnClick();
    Frames(3);
    // One refused and one accepted request; the refusal did not block the second tap.
    EXPECT_EQ(SentCount("/Social/collectGift"), 2);
    EXPECT_EQ(GameData::Instance().user.ticket, 11);
    // The same cell turns into a send row, because Ann can still receive a gift. It is not
    // rebuilt, so the pointer in cells[1] stays good for the next step.
    EXPECT_EQ(cells[1]->socialState, SocialState::FriendSend);
    EXPECT_EQ(parts::GetText(cells[1]->txtBody), "Gift free tickets");

    Answer("/Social/sendGift", std::string(OK) + "}");
    cells[1]->OnClick();
    Frames(3);
    EXPECT_EQ(SentCount("/Social/sendGift"), 1);
    EXPECT_FALSE(cells[1]->button->GetComponent<engine::Button>()->IsInteractable());
    // The sent gift is also recorded on the friend in GameData, not just on the button, so a list
    // built later from that data shows her as already served.
    EXPECT_FALSE(GameData::Instance().friends[0].canGift);
    cells[1]->OnClick();  // disabled: no second request
    Frames(3);

    // A collected special gift leaves the list.
    cells[0]->OnClick();
    // The cells are then read from the popup again, because the vector above still holds the
    // pointer to the collected cell.
    Frames(3);
    EXPECT_EQ(Cells(*popup).size(), 2u);
}

TEST_F(SocialPopupTest, AGuestIsOfferedTheSocialSignIn) {
    GameData::Instance().loginProvider = LoginProvider::Guest;
    // Without friends there are no send rows, so the inbox alone decides whether the list is
    // empty.
    GameData::Instance().friends.clear();
    RegisterSocialTemplates(world.GetTemplates());
    Answer("/Social/getInbox", std::string(OK) + R"(,"inbox":[]})");
    SocialPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    // An empty list: only the be-social popup is left.
    ASSERT_EQ(TarnPopup::listPopup.size(), 1u);
    EXPECT_NE(dynamic_cast<BeSocialPopup*>(TarnPopup::listPopup.back()), nullptr);

    // A single special gift is enough to keep the list open, since it needs no friend. The invite
    // cell stays hidden for a guest even so.
    Answer("/Social/getInbox",
           std::string(OK) + R"(,"inbox":[{"id":8,"type":2,"facebookId":"","ticket":5}]})");
    SocialPopup* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsClosed());
    EXPECT_FALSE(second->inviteCell->ActiveSelf());
    EXPECT_EQ(Cells(*second).size(), 1u);
    // The last entry in listPopup is a be-social popup and not the list just opened, so the offer
    // is made whether or not the guest has something to collect.
    EXPECT_NE(dynamic_cast<BeSocialPopup*>(TarnPopup::listPopup.back()), nullptr);
}

// Holds back each picture's address, so a test decides when a load ends and can look at the state
// in between. The source and the loading count are static and shared by all pictures, hence the
// reset on both sides of a test.
class TarnPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        TarnPicture::loadingCount = 0;
        TarnPicture::urlSource = [this](const std::string& id,
                                        std::function<void(const std::string&)> done) {
            // asked[i] and pending[i] belong to the same request. Calling pending[i] with an
            // address, or with an empty string, ends the wait of that picture.
            asked.push_back(id);
            pending.push_back(std::move(done));
        };
    }
    void TearDown() override {
        // The pictures go before the count is reset, because a destroyed picture gives back its
        // slot. With the reset first, a late release could leave the count wrong for the next
        // test.
        world.SceneLayer().Destroy();
        enginetest::Frame(world);
        TarnPicture::urlSource = nullptr;
        TarnPicture::loadingCount = 0;
    }
    // Each picture has a node of its own, next to the Image that shows the loaded file and that
    // the tests read back.
    TarnPicture* Make() {
        engine::Node* n = world.SceneLayer().CreateChild("pic");
        n->AddComponent<engine::Image>();
        return n->AddComponent<TarnPicture>();
    }
    engine::World world;
    std::vector<std::string> asked;
    std::vector<std::function<void(const std::string&)>> pending;
};

TEST_F(TarnPictureTest, AtMostTheAllowedLoadsRunAtOnce) {
    std::vector<TarnPicture*> pics;
    // Two more than may load at once: one is let in by a finished load, the other by a destroyed
    // picture.
    for (int i = 0; i < TarnPicture::MAX_LOADING + 2; ++i) {
        pics.push_back(Make());
        pics.back()->SetFacebookPicture("id" + std::to_string(i));
    }
    enginetest::Frames(world, 3);
    EXPECT_EQ(TarnPicture::loadingCount, TarnPicture::MAX_LOADING);
    EXPECT_EQ(asked.size(), static_cast<std::size_t>(TarnPicture::MAX_LOADING));
    pending[0]("");  // a picture without an address ends its load
    enginetest::Frames(world, 3);
    // One slot came free, so exactly one waiting picture asked for its address. The frames are
    // needed for it to take its turn.
    EXPECT_EQ(asked.size(), static_cast<std::size_t>(TarnPicture::MAX_LOADING + 1));
    EXPECT_TRUE(pics[0]->LastLoadFailed());
    // A destroyed picture frees its slot.
    pics[1]->GetNode().Destroy();
    enginetest::Frames(world, 3);
    EXPECT_EQ(asked.size(), static_cast<std::size_t>(TarnPicture::MAX_LOADING + 2));
    // The freed slot was taken by the last waiting picture, so the count is back at the limit
    // although two loads have ended.
    EXPECT_EQ(TarnPicture::loadingCount, TarnPicture::MAX_LOADING);
    // Its late answer reaches nobody.
    pending[1]("");
    // The callback outlives its picture. If it gave the slot back a second time, the count would
    // be one below the limit and a later load too many could start.
    EXPECT_EQ(TarnPicture::loadingCount, TarnPicture::MAX_LOADING);
}

TEST_F(TarnPictureTest, ABrokenFileKeepsTheDefaultAndAGoodOneShows) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tarnpicture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.png").string();
    const std::string bad = (dir / "bad.png").string();
    engine::PixelImage pixels(8, 8);
    // The good file is a real PNG, while the bad one has the same ending but holds text, so the
    // difference shows only when the contents are decoded.
    ASSERT_TRUE(engine::SavePng(pixels, good));
    { std::ofstream(bad) << "not a picture"; }

    TarnPicture* broken = Make();
    TarnPicture* fine = Make();
    broken->SetFacebookPicture("a");
    fine->SetFacebookPicture("b");
    enginetest::Frames(world, 2);
    // Both pictures must have asked before pending is indexed.
    ASSERT_EQ(pending.size(), 2u);
    pending[0]("file://" + bad);
    pending[1]("file://" + good);
    EXPECT_TRUE(broken->LastLoadFailed());
    EXPECT_EQ(broken->GetNode().GetComponent<engine::Image>()->GetPicture(), nullptr);
    EXPECT_FALSE(fine->LastLoadFailed());
    ASSERT_NE(fine->GetNode().GetComponent<engine::Image>()->GetPicture(), nullptr);
    // Success and failure both give back their slot: two loads were running and none is left.
    EXPECT_EQ(TarnPicture::loadingCount, 0);
    std::filesystem::remove_all(dir);
}

TEST_F(TarnPictureTest, AFriendsPictureComesFromTheAddressTheServerGave) {
    const std::filesystem::path dir = quilltest::TestFolder("quill-friend-picture");
    engine::PixelImage pixels(6, 6);
    ASSERT_TRUE(engine::SavePng(pixels, (dir / "ann.png").string()));
    // Starts from fresh data, so that these two friends are the only ones known.
    GameData::Destroy();
    FriendModel ann;
    ann.facebookId = "ann";
    ann.pictureUrl = "file://" + (dir / "ann.png").string();
    FriendModel bob;  // no address in the answer: the id stands in
    bob.facebookId = "bob";
    GameData::Instance().friends = {ann, bob};

    TarnPicture* given = Make();
    TarnPicture* fallback = Make();
    given->SetFacebookPicture("ann");
    fallback->SetFacebookPicture("bob");
    enginetest::Frames(world, 3);
    // Ann's own address is used directly and the source is never asked about her. Only Bob, who
    // has none, goes through it with his id.
    EXPECT_EQ(asked, std::vector<std::string>{"bob"});
    EXPECT_FALSE(given->LastLoadFailed());
    EXPECT_NE(given->GetNode().GetComponent<engine::Image>()->GetPicture(), nullptr);
    // Nobody answers Bob's request in this test, so his load stays open until TearDown.
    EXPECT_TRUE(fallback->IsLoading());
    // This fixture does not touch GameData, so the test removes the friends it put there.
    GameData::Destroy();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quill
