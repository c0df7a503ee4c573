/*
 * Drives the settings popup in a headless app and checks an action wherever it leaves a trace:
 * GameData, the preference store, the sound and voice managers, the launcher and the popup's own
 * nodes. What the popup should show on opening is put into GameData before Open(). Most tests call
 * the click handlers or toggles directly; the last one injects pointer events, so it is the one
 * that covers hit testing. App time moves only as frames are run, so animated positions and faded
 * scene changes are read after RunFor().
 */
#include "game/shell/settings/SettingPopup.h"

#include <gtest/gtest.h>

#include "common/records/PrefKeys.h"
#include "engine/audio/AudioDevice.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SFXManager.h"
#include "game/audio/SoundDevice.h"
#include "game/audio/VoiceManager.h"
#include "game/shell/login/AccountPopup.h"
#include "tests/NodeRect.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using shelltest::ShellApp;

// Whether the node's image shows the picture of that resource.
bool Shows(engine::Node* node, const std::string& resource) {
    auto* img = node ? node->GetComponent<engine::Image>() : nullptr;
    if (!img || !img->GetPicture()) return false;
    // By now the node's picture is known to exist. Without the early return above, an image with
    // no picture would equal a null result here and count as a match.
    std::shared_ptr<engine::Picture> expected =
        engine::App::Current()->GetResources().GetPicture(resource);
    return img->GetPicture() == expected;
}

// gtest builds this fixture anew for each test, so the ShellApp constructor and destructor give
// each one fresh game data, preferences and recorded launches.
class SettingPopupTest : public ::testing::Test {
  protected:
    // One frame has run when this returns, so opening animations have hardly begun; tests that
    // measure or click run more time first.
    SettingPopup* Open() { return shell.Open<SettingPopup>(PrefabPool::POPUP_SETTING); }
    ShellApp shell;
};

// The support id reads inside the panel's inner box, clear of every button
// shown: not on the panel's rim. The inner box of both panel pictures starts
// 80 below their top and ends 30 above their foot (art 500 and 570 high).
TEST_F(SettingPopupTest, TheSupportIdSitsInsideThePanelClearOfTheButtons) {
    for (LoginProvider provider : {LoginProvider::Guest, LoginProvider::Facebook}) {
        SCOPED_TRACE(provider == LoginProvider::Guest ? "guest" : "signed in");
        // Set before Open(), so that the popup opens in the layout for this provider.
        GameData::Instance().loginProvider = provider;
        GameData::Instance().user.supportId = "48213";
        SettingPopup* p = Open();
        ASSERT_NE(p, nullptr);
        // The panel grows in; measuring earlier would catch it at a smaller size.
        shell.RunFor(0.5);
        engine::Node& root = p->GetNode();
        const float art = provider == LoginProvider::Guest ? 500 : 570;
        const engine::Rect back = quilltest::RectIn(*p->rtBack, root);
        // Scale from the picture's units to the root's. For a guest panel measured 500 high k is
        // 1, and the inner box starts 30 above the foot and is 500 - 110 = 390 high, so it ends at
        // 420, which is 80 below the top. The sides give up 30 each.
        const float k = back.h / art;
        const engine::Rect inner{back.x + 30 * k, back.y + 30 * k, back.w - 60 * k,
                                 back.h - 110 * k};
        const engine::Rect id = quilltest::RectIn(*p->txtSupportId, root);
        EXPECT_TRUE(quilltest::Inside(id, inner))
            << id.x << "," << id.y << " " << id.w << "x" << id.h << " in " << inner.x << ","
            << inner.y << " " << inner.w << "x" << inner.h;
        // The buttons are collected from the tree instead of being named, so one added to the
        // popup later is checked against the id as well.
        const auto buttons = root.GetComponentsInChildren<engine::Button>();
        for (engine::Button* b : buttons)
            EXPECT_FALSE(quilltest::Overlap(quilltest::RectIn(b->GetNode(), root), id))
                << b->GetNode().Name();
        // Closes this popup and lets frames pass before the next provider opens its own.
        p->Close();
        shell.Frames(2);
    }
}

TEST_F(SettingPopupTest, GuestSeesConnectAndNoDeleteWhileSignedInPlayersSeeBoth) {
    // No provider is set for this half: fresh game data counts as a guest.
    GameData::Instance().user.supportId = "48213";
    SettingPopup* guest = Open();
    ASSERT_NE(guest, nullptr);
    EXPECT_TRUE(Shows(guest->btnFacebook, guest->spFacebookConnect));
    EXPECT_FALSE(guest->btnDeleteAccount->ActiveSelf());
    EXPECT_FLOAT_EQ(guest->rtBack->Size().y, 500);
    EXPECT_EQ(guest->txtSupportId->GetComponent<engine::Text>()->GetText(), "Support ID : 48213");
    guest->Close();

    // The provider changes between two popups, so the second one has to take its picture, height
    // and delete button from the new state.
    GameData::Instance().loginProvider = LoginProvider::Facebook;
    SettingPopup* fb = Open();
    EXPECT_TRUE(Shows(fb->btnFacebook, fb->spFacebookDisconnect));
    EXPECT_TRUE(fb->btnDeleteAccount->ActiveSelf());
    EXPECT_FLOAT_EQ(fb->rtBack->Size().y, SettingPopup::SIGNED_IN_HEIGHT);
}

TEST_F(SettingPopupTest, SwitchesFlipTheSettingMoveTheKnobAndSetTheVolumes) {
    SettingPopup* p = Open();
    GameData& data = GameData::Instance();
    // The checks below assume that music starts on; were it off, each press would have the
    // opposite effect.
    ASSERT_TRUE(data.IsBgmOn());
    shell.RunFor(0.3);
    EXPECT_FLOAT_EQ(p->rtMusic->Position().x, SettingPopup::KNOB_ON_X);
    EXPECT_FLOAT_EQ(p->rt4Cards->Position().x, SettingPopup::KNOB_OFF_X);

    p->OnClickMusic();
    shell.RunFor(0.3);
    EXPECT_FALSE(data.IsBgmOn());
    // Reading with default 1 makes a missing key fail, since the press has to store a 0.
    EXPECT_EQ(shell.Prefs().GetInt(PrefKeys::IS_BGM_ON, 1), 0);
    EXPECT_FLOAT_EQ(p->rtMusic->Position().x, SettingPopup::KNOB_OFF_X);
    EXPECT_FLOAT_EQ(p->rtMusicCap->Position().x, SettingPopup::KNOB_OFF_X);
    EXPECT_FLOAT_EQ(SoundDevice::Current().MusicVolume(), 0);
    EXPECT_TRUE(Shows(p->btnMusic, p->spToggleOff));

    p->OnClickMusic();  // twice: back where it was, preference included
    shell.RunFor(0.3);
    EXPECT_TRUE(data.IsBgmOn());
    // The first press left a 0 under this key, so a second press that skipped the store would read
    // 0 here despite the default of 1.
    EXPECT_EQ(shell.Prefs().GetInt(PrefKeys::IS_BGM_ON, 1), 1);
    EXPECT_FLOAT_EQ(p->rtMusic->Position().x, SettingPopup::KNOB_ON_X);
    EXPECT_GT(SoundDevice::Current().MusicVolume(), 0);

    // No frame runs between these presses and the checks, so the effects volume has to change
    // within the click itself.
    p->OnClickSound();
    EXPECT_FALSE(data.IsSoundFxOn());
    EXPECT_FLOAT_EQ(SFXManager::Instance().volume, 0);
    p->OnClickSound();
    EXPECT_FLOAT_EQ(SFXManager::Instance().volume, 1);

    // The switch named for four cards turns on the six-card setting: its knob at the on position
    // means six.
    p->OnClick4Cards();
    EXPECT_TRUE(data.Is6CardsOn());
    EXPECT_EQ(shell.Prefs().GetInt(PrefKeys::IS_6_CARDS_ON, 0), 1);
    shell.RunFor(0.3);
    EXPECT_FLOAT_EQ(p->rt4Cards->Position().x, SettingPopup::KNOB_ON_X);
}

TEST_F(SettingPopupTest, OpeningShowsTheSavedVoiceWithoutChangingTheCaller) {
    GameData::Instance().SetVoice(VoiceType::Female);
    // The setting and the caller disagree on purpose. If restoring the toggles on opening ran the
    // change handler, the caller would turn from Male to Female and the last check would fail.
    VoiceManager::Instance().SetVoice(VoiceType::Male);
    SettingPopup* p = Open();
    EXPECT_TRUE(p->tgVoiceFemale->IsOn());
    for (engine::Toggle* t : {p->tgVoiceBoth, p->tgVoiceMale, p->tgVoiceMute})
        EXPECT_FALSE(t->IsOn());
    EXPECT_EQ(VoiceManager::Instance().Voice(), VoiceType::Male);
}

TEST_F(SettingPopupTest, VoiceChoicesSetTheSettingTheCallerAndTheVolume) {
    SettingPopup* p = Open();
    VoiceManager& voices = VoiceManager::Instance();
    GameData& data = GameData::Instance();

    // Goes through the toggle, so both the change handler and the switching off of the previously
    // chosen toggle are exercised.
    p->tgVoiceMute->SetIsOn(true);
    EXPECT_EQ(data.Voice(), VoiceType::Mute);
    EXPECT_EQ(shell.Prefs().GetInt(PrefKeys::VOICE_TYPE, 1), static_cast<int>(VoiceType::Mute));
    EXPECT_FLOAT_EQ(voices.Volume(), 0);
    EXPECT_FALSE(p->tgVoiceBoth->IsOn());

    p->tgVoiceFemale->SetIsOn(true);
    EXPECT_EQ(data.Voice(), VoiceType::Female);
    EXPECT_EQ(voices.Voice(), VoiceType::Female);
    EXPECT_FLOAT_EQ(voices.Volume(), 1);
    EXPECT_FALSE(p->tgVoiceMute->IsOn());

    // Both, chosen twice in a row, alternates the caller.
    p->OnVoiceChanged(VoiceType::Both, true);
    // The setting keeps Both while the voice manager holds one actual voice. It was Female before,
    // so the first choice gives Male and the second Female again.
    EXPECT_EQ(data.Voice(), VoiceType::Both);
    EXPECT_EQ(voices.Voice(), VoiceType::Male);
    p->OnVoiceChanged(VoiceType::Both, true);
    EXPECT_EQ(voices.Voice(), VoiceType::Female);

    p->OnVoiceChanged(VoiceType::Male, false);  // a toggle turning off changes nothing
    EXPECT_EQ(voices.Voice(), VoiceType::Female);
}

TEST_F(SettingPopupTest, DeleteAccountOpensOnlyForSignedInPlayers) {
    SettingPopup* p = Open();
    p->OnClickDeleteAccount();
    shell.Frames();
    // A guest's press opens nothing: the one popup counted is the settings popup itself.
    EXPECT_EQ(TarnPopup::GetPopupCount(), 1);

    // The popup stays open while the provider changes, so the handler has to look at the provider
    // at the time of the press, not at the one it opened with.
    GameData::Instance().loginProvider = LoginProvider::Facebook;
    p->OnClickDeleteAccount();
    shell.Frames();
    EXPECT_NE(shell.TopPopup<AccountPopup>(), nullptr);
}

TEST_F(SettingPopupTest, DisconnectingFacebookDropsTheGameDataSignsOutAndFadesToLogin) {
    GameData::Instance().loginProvider = LoginProvider::Facebook;
    GameData::Instance().user.userId = "u-1";
    // Valid for ten days, so the fake account counts as logged in when the disconnect begins.
    shell.social.GiveToken(std::chrono::hours(240));
    SettingPopup* p = Open();
    p->ConnectFacebook();
    // Checked before any frame runs: the data is dropped and the sign-out made within the call,
    // and only the scene change waits for the fade.
    EXPECT_EQ(GameData::Instance().user.userId, "");
    EXPECT_FALSE(GameData::Instance().IsFB());
    EXPECT_EQ(shell.social.logOuts, 1);
    shell.RunFor(0.6);
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_LOGIN);
}

TEST_F(SettingPopupTest, BackKeyClosesAndSupportMailGoesToTheOpenerAsOneArgument) {
    GameData::Instance().user.supportId = "S-7";
    SettingPopup* p = Open();
    p->SendSupportMail();
    ASSERT_EQ(shell.launcher.launched.size(), 1u);
    const auto& argv = shell.launcher.launched[0];
    // Exactly the opener and one argument; an address split at a space would make the list longer.
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_EQ(argv[0], "xdg-open");
    // rfind with start 0 can match only at the front, so this is a starts-with test.
    EXPECT_EQ(argv[1].rfind("mailto:" + Define::SupportEmail() + "?subject=", 0), 0u) << argv[1];
    // The subject is percent-encoded: [ becomes %5B, a space %20 and ] %5D, while S-7 passes
    // through unchanged.
    EXPECT_NE(argv[1].find("%5BQuillmoor%20Support%5D%20S-7"), std::string::npos) << argv[1];

    EXPECT_EQ(SettingPopup::SupportSubject("S-7"), "[Quillmoor Support] S-7");
    // Five line breaks come first, then the four arguments in the order given, joined by | and
    // ended by a line break.
    EXPECT_EQ(SettingPopup::SupportBody("S-7", "Debian 12", "0.1.0", "Linux 6.1"),
              "\n\n\n\n\nS-7|Debian 12|0.1.0|Linux 6.1\n");

    p->OnClickLike();
    ASSERT_EQ(shell.launcher.launched.size(), 2u);
    EXPECT_EQ(shell.launcher.launched[1][1], Define::LikePageUrl());

    // No frame runs between the back key and the checks, so this popup closes and leaves the list
    // at once.
    TarnPopup::BackButtonPressed();
    EXPECT_TRUE(p->IsClosed());
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
}

TEST_F(SettingPopupTest, PressesOnTheKnobAndTheRadioReachTheirControls) {
    SettingPopup* p = Open();
    shell.RunFor(0.3);  // the panel has grown in
    // Presses and releases at the node's own centre of position on the screen. Both events are
    // injected before the frame, so the app handles a complete click in one go.
    auto click = [&](engine::Node* n) {
        engine::Vec2 px = shell.app->WorldToScreen().Apply(n->WorldPosition());
        shell.app->Headless()->Inject(engine::InputEvent::PointerDown(px));
        shell.app->Headless()->Inject(engine::InputEvent::PointerUp(px));
        shell.Frames();
    };
    // Music starts on, so a single flip turns it off. If the knob and the switch beneath both took
    // the press, two flips would leave it on.
    click(p->rtMusicCap);
    EXPECT_FALSE(GameData::Instance().IsBgmOn());
    click(&p->tgVoiceMale->GetNode());
    EXPECT_EQ(GameData::Instance().Voice(), VoiceType::Male);
    EXPECT_TRUE(p->tgVoiceMale->IsOn());
    EXPECT_FALSE(p->tgVoiceBoth->IsOn());
}

}  // namespace
}  // namespace quill
