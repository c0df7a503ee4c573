/*
 * Runs a full-screen ad and hands its outcome back through a callback. Present opens the popup
 * from its template and stores the duration and the callback; Update then counts down frame by
 * frame until the close button takes the place of the clock. The button and the back key both lead
 * to End, which is told whether the view earned the reward and uses _ended to let the callback run
 * at most once.
 */
#include "game/lobby/ads/VideoAd.h"

#include <cmath>
#include <string>

#include "engine/app/App.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "game/audio/MusicManager.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

void BuildVideoAd(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    auto* ad = root.AddComponent<VideoAd>();
    parts::Veil(root, 1.0f);
    // A house ad for the beach room: its picture fills the screen.
    ad->imgRoom = parts::Still(parts::Picture(root, "imgRoom", "art/rooms/background_0"));
    engine::Node* banner =
        parts::Still(parts::Picture(root, "banner", "art/reward/title_plate", {0, 230}));
    engine::Node* title = parts::Label(*banner, "txtTitle", Localization::Get("VideoAd_Title"),
                                       {0, 0}, 30, engine::Color::White(), {440, 60});
    title->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    engine::Node* call = parts::Label(root, "txtCall", Localization::Get("VideoAd_Call"), {0, -240},
                                      26, engine::Color::White(), {900, 60});
    call->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    engine::Node* clock =
        parts::Still(parts::Picture(root, "clock", "art/ads/countdown", {500, 262}));
    ad->txtCountdown =
        parts::Label(*clock, "txtCountdown", "", {0, 0}, 30, engine::Color::White(), {70, 50});
    ad->txtCountdown->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    // Sits on the same spot as the clock, {500, 262}: Update hides the one and shows the other, so
    // the two positions must change together.
    ad->btnClose =
        &parts::PictureButton(root, "btnClose", "art/settings/btn_close", {500, 262}, [ad] {
             ad->OnClickClose();
         })->GetNode();
    ad->btnClose->SetActive(false);
}

}  // namespace

void RegisterVideoAdTemplate(engine::Templates& templates) {
    templates.Register(VideoAd::TEMPLATE, BuildVideoAd);
}

// Registers the template on first use, so callers need no set-up. When the popup cannot be
// created, finish still runs with both flags false, so a caller waiting for the outcome is not
// left hanging.
VideoAd* VideoAd::Present(engine::World& world, double seconds,
                          std::function<void(platform::AdViewOutcome)> finish) {
    if (!world.GetTemplates().Has(TEMPLATE)) RegisterVideoAdTemplate(world.GetTemplates());
    VideoAd* ad = TarnPopup::Create<VideoAd>(TEMPLATE, world.ServiceLayer());
    if (!ad) {
        if (finish) finish({false, false});
        return nullptr;
    }
    ad->seconds = seconds;
    // Set here as well as in Start, so Left() and Finished() already answer for this ad if they
    // are asked before Start has run.
    ad->_left = seconds;
    ad->finish = std::move(finish);
    return ad;
}

void VideoAd::Start() {
    TarnPopup::Start();
    // The trailer's own music, over the paused music of the screen below.
    if (engine::App::Current()) {
        MusicManager& music = MusicManager::Instance();
        music.PlayInterlude(music.bgmVideoAd);
    }
    _left = seconds;
    // Rounded up: 4.2 seconds left reads 5, and 0.3 still reads 1, so the clock shows no 0 while
    // time remains.
    parts::SetText(txtCountdown, std::to_string(static_cast<int>(std::ceil(_left))));
}

void VideoAd::Update(double dt) {
    if (_ended) return;
    _time += dt;
    if (imgRoom) {
        // The room drifts and breathes like a trailer's slow zoom.
        imgRoom->SetScale(1.08f + 0.04f * static_cast<float>(std::sin(_time * 1.7)));
        imgRoom->SetPosition({static_cast<float>(20 * std::sin(_time * 0.6)), 0});
    }
    // Placed after the picture's movement, so the room goes on drifting once the countdown is over
    // and the ad waits to be closed.
    if (_left <= 0) return;
    _left -= dt;
    if (_left <= 0) {
        _left = 0;
        // The parent is the clock plate; hiding it takes the number away with it.
        if (txtCountdown && txtCountdown->Parent()) txtCountdown->Parent()->SetActive(false);
        parts::Show(btnClose, true);
        return;
    }
    parts::SetText(txtCountdown, std::to_string(static_cast<int>(std::ceil(_left))));
}

void VideoAd::OnClickClose() {
    if (Finished()) End(true);
}

// Unlike the button, the back key ends the ad at any moment: without a reward while time is left,
// with one after the countdown.
void VideoAd::OnBackButtonPressed() {
    End(Finished());
}

void VideoAd::End(bool rewarded) {
    if (_ended) return;
    _ended = true;
    // Taken out of the member before Close, so the call below no longer depends on the popup's own
    // state.
    auto done = std::move(finish);
    finish = nullptr;
    if (engine::App::Current()) MusicManager::Instance().StopInterlude();
    Close();
    if (done) done({rewarded, false});
}

}  // namespace quill
