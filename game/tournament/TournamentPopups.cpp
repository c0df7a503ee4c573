/*
 * Runs the tournament popups, from the round's scores to the reward with its floating chest items,
 * and builds their node trees. A template call builds a tree, hangs the popup component on its
 * root and fills its node fields; Start then reads GameData where needed and plays the opening.
 * Collecting a reward sends a request, and its answer either closes the popup after a pause or
 * first releases one bubble for each kind of item in the chest. The bubbles share one BubbleField,
 * owned by a node beside the popup, which moves them while they float; tweens take over for the
 * flight and the burst.
 */
#include "game/tournament/TournamentPopups.h"

#include <string>

#include "common/records/Define.h"
#include "common/util/Random.h"
#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/app/App.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shop/BubbleField.h"
#include "game/tournament/RankPopup.h"
#include "game/tournament/TournamentScene.h"
#include "game/ui/PopupParts.h"
#include "game/ui/TarnAnimation.h"
#include "game/ui/Widgets.h"

namespace quill {
namespace {

std::string Art(const std::string& file) {
    return "art/tournament/" + file;
}

// The chest's item kinds in the order they float out, with their pictures.
constexpr int ITEM_KINDS = 6;
// The order must match the counts array in _showItemBubble, since both are read with the same
// index.
constexpr const char* ITEM_ICON[ITEM_KINDS] = {"gameItemCoin",       "gameItemChest",
                                               "gameItemDaubSingle", "gameItemDaubDouble",
                                               "gameItemBomb",       "gameItemInstant"};

// The node the bubbles float in, beside the popup so they outlive its
// closing; it steps their field and goes once the last bubble has burst.
class RewardBubbles : public engine::Component {
  public:
    // Owned here because every bubble keeps a plain pointer to it; as the bubbles are children of
    // this node, the field has to live as long as they do.
    std::unique_ptr<BubbleField> field =
        std::make_unique<BubbleField>(engine::REFERENCE_SIZE, RewardBubble::RADIUS);
    bool filled = false;  // every bubble has been made

    // One step per frame serves all bubbles. An empty node counts as finished only once `filled`
    // is set, because before that more bubbles may still be on their way.
    void Update(double dt) override {
        field->Step(dt);
        if (filled && GetNode().ChildCount() == 0) GetNode().Destroy();
    }
};

// Returns the number's label, the one that changes later; the caption to its left stays with the
// panel and is not handed out.
engine::Node* ScoreRow(engine::Node& panel, const std::string& name, const std::string& label,
                       float y, float size) {
    parts::Label(panel, name + "Label", label, {-120, y}, size, parts::PLUM, {260, 40});
    return parts::Label(panel, name, "0", {140, y}, size, engine::Color::Rgb(0xc2185b), {220, 40});
}

}  // namespace

void TournamentSummaryPopup::Start() {
    TarnPopup::Start();
    const auto& summary = GameData::Instance().tournamentSummary;
    // Without a stored summary the popup still opens and shows the model's default values.
    const TournamentSummaryModel s = summary.value_or(TournamentSummaryModel{});
    TarnAnimation& counts = TarnAnimation::Instance(*GetNode().GetWorld());
    counts.AnimateNumberUGUI(txtCoinScore, 0, s.coinScore, 1.0f, 0, "N0");
    counts.AnimateNumberUGUI(txtDaubScore, 0, s.daubScore, 1.0f, 0, "N0");
    counts.AnimateNumberUGUI(txtBingoScore, 0, s.bingoScore, 1.0f, 0, "N0");
    counts.AnimateNumberUGUI(txtTotalScore, 0, s.totalScore, 1.0f, 0, "N0");
    parts::PlayOpen(rtPopup);
}

// Both the continue button and the back key end up here.
void TournamentSummaryPopup::OnClickClose() {
    parts::PlayClose(*this, rtPopup, _closing);
}

void TournamentPrizePopup::Start() {
    TarnPopup::Start();
    if (!rtPopup) return;
    // Opens with its own tween instead of PlayOpen: from 0.3 to full size in half a second, with
    // OutBack going slightly past 1 before it settles.
    rtPopup->SetScale(0.3f);
    engine::DoScale(*rtPopup, 1.0f, 0.5)->SetEase(engine::Ease::OutBack);
}

void TournamentPromoPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

void TournamentPromoPopup::OnClickJoin() {
    // The scene change uses no member of the popup, so it can follow the closing.
    Close();
    SceneFlow::FadeScene(Define::SCENE_TOURNAMENT);
}

void TournamentRewardPopup::Start() {
    TarnPopup::Start();
    const auto& reward = GameData::Instance().tournamentUserReward;
    const TournamentRewardModel r = reward.value_or(TournamentRewardModel{});
    SetLabel(txtRank, std::to_string(r.rank));
    SetLabel(txtTicket, Define::numFormat(r.ticket));
    SetLabel(txtCoin, Define::numFormat(r.coin));
    // The template always creates the chest; it is shown only for a reward that contains one.
    Show(objChest, r.chest > 0);
    parts::PlayOpen(animPopup);
}

void TournamentRewardPopup::OnClickCollect() {
    GameData& data = GameData::Instance();
    // Refuses a second press while a request is under way, any press after a success, and a press
    // without a reward. The last test also makes reading the reward's id below valid.
    if (_collecting || _collected || !data.tournamentUserReward) return;
    _collecting = true;
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    // The answer may arrive after the popup's node has gone. The handle lets the callback find
    // that out before it touches `this`.
    engine::NodeHandle self = GetNode().Handle();
    api::RequestContext ctx = api::ForPlayer(AppInfo::DeviceContext(), data, std::nullopt);
    TarnWWW::Instance().Send(
        api::CollectTournamentReward(ctx, data.tournamentUserReward->id),
        [self, this](const std::optional<std::string>& text) {
            // Hidden before the test of the handle, so that the indicator also disappears when the
            // popup no longer exists.
            if (Indicator* busy = Indicator::Instance()) busy->Hide();
            if (!self.Get()) return;
            // Cleared before the outcome is known, so that after a failure the guard at the top
            // lets the next press through.
            _collecting = false;
            api::TournamentRewardOutcome outcome =
                api::ApplyTournamentReward(api::ServerAnswer::Check(text), GameData::Instance());
            if (!outcome.ok) return;  // the reward stays; the button can be pressed again
            _collected = true;
            // Dropped only after the answer has been applied, so a failed collection keeps the
            // reward and its id for another try.
            GameData::Instance().tournamentUserReward.reset();
            SetInteractable(btnCollect, false);
            if (btnCollect) engine::DoScale(*btnCollect, 0.0f, 0.3)->SetEase(engine::Ease::InBack);
            // Both branches end by closing the popup after CLOSE_DELAY. With a chest, the top
            // bar's animations wait until the bubbles are done; without one they start at once.
            if (outcome.chestItem) {
                if (objChest) {
                    parts::SetPicture(objChest, "art/reward/chest_open");
                    engine::DoScale(*objChest, 1.15f, 0.2)->SetEase(engine::Ease::OutBack);
                }
                StartRoutine(_showItemBubble(*outcome.chestItem));
            } else {
                RunBarAnimations(false);
                StartRoutine(coCloseLater());
            }
        });
}

// Does nothing without a current app, the same condition under which _showItemBubble asks for the
// UserDisplay. `power` is set only on the chest path, whose bubbles fly to the power counter.
void TournamentRewardPopup::RunBarAnimations(bool power) {
    if (!engine::App::Current()) return;
    UserDisplay& bar = UserDisplay::Instance();
    bar.RefreshText(true);
    bar.RunCoinAnimation();
    bar.RunTicketAnimation();
    if (power) bar.RunPowerAnimation();
}

engine::Routine TournamentRewardPopup::coCloseLater() {
    co_await engine::WaitRealtime(CLOSE_DELAY);
    parts::PlayClose(*this, animPopup, _closing);
}

// The items are taken by value because the routine outlives the callback that holds the outcome; a
// reference would dangle after the first wait. Example: with 2 coin items and 1 bomb, bubbles
// appear after 0.9 and 1.0 seconds, and the popup starts closing after 3.0.
engine::Routine TournamentRewardPopup::_showItemBubble(ChestItemModel items) {
    co_await engine::WaitSeconds(CHEST_OPEN_DELAY);
    const int counts[ITEM_KINDS] = {items.itemCoin,       items.itemChest, items.itemSingleDaub,
                                    items.itemDoubleDaub, items.itemBomb,  items.itemInstantBingo};
    // Bubbles hang on the popup's parent, so closing the popup does not take them along. Without a
    // parent the loop is skipped and only the waits, the bar and the closing remain.
    engine::Node* parent = GetNode().Parent();
    RewardBubbles* bubbles = nullptr;
    for (int i = 0; i < ITEM_KINDS && parent; ++i) {
        // Tested before the wait, so a kind the chest lacks causes no pause.
        if (counts[i] <= 0) continue;
        co_await engine::WaitSeconds(BUBBLE_GAP);
        // Made with the first bubble, so a chest without items leaves no empty node behind. The
        // pointer survives the waits of this loop because the node does not remove itself before
        // `filled` is set.
        if (!bubbles) {
            engine::Node* node = parent->CreateChild("RewardBubbles");
            node->SetSize(engine::REFERENCE_SIZE);
            bubbles = node->AddComponent<RewardBubbles>();
        }
        engine::Node& field = bubbles->GetNode();
        // Chest and field have different parents, so the start goes through world space into the
        // field's own. It is worked out anew for each bubble and falls back to the field's middle
        // without a chest.
        const engine::Vec2 from =
            objChest ? field.WorldToLocalPoint(objChest->WorldPosition()) : engine::Vec2{0, 0};
        // The top bar's power counter, else the top of the screen.
        engine::Vec2 to{0, engine::REFERENCE_SIZE.y / 2};
        if (engine::App::Current())
            if (engine::Node* icon = UserDisplay::Instance().iconPower)
                to = field.WorldToLocalPoint(icon->WorldPosition());
        // Create counts item kinds from 1, the arrays here from 0.
        RewardBubble::Create(field, *bubbles->field, i + 1, counts[i], from, to);
    }
    // From now on the node may remove itself, so `bubbles` must not be used below this line.
    if (bubbles) bubbles->filled = true;
    co_await engine::WaitSeconds(CLOSE_DELAY);
    // The last bubble floats, flies and bursts for 1.1 + 0.5 + 0.3 = 1.9 seconds, just under the
    // 2.0 waited above, so the bar moves when the items have arrived.
    RunBarAnimations(true);
    parts::PlayClose(*this, animPopup, _closing);
}

// `itemIndex` is not checked and must lie in 1 to 6, as it picks the icon. The children are
// created from back to front: bubble, item, count, then a second, faint bubble that makes the item
// look enclosed.
RewardBubble* RewardBubble::Create(engine::Node& fieldNode, BubbleField& field, int itemIndex,
                                   int count, engine::Vec2 at, engine::Vec2 target) {
    engine::Node* root = fieldNode.CreateChild("RewardBubble");
    root->SetSize({RADIUS * 2, RADIUS * 2});
    auto* bubble = root->AddComponent<RewardBubble>();
    bubble->rtBubbleBack = parts::Still(parts::Picture(*root, "rtBubbleBack", "art/shop/bubble"));
    bubble->rtBubbleBack->SetSize({RADIUS * 2, RADIUS * 2});
    bubble->imgItem = parts::Still(parts::Picture(
        *root, "imgItem", std::string("art/sprites/") + ITEM_ICON[itemIndex - 1], {0, 4}));
    bubble->imgItem->SetScale(0.6f);
    bubble->txtCount = parts::Label(*root, "txtCount", "+" + std::to_string(count), {14, -26}, 24);
    bubble->txtCount->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    bubble->rtBubbleFront = parts::Still(parts::Picture(*root, "rtBubbleFront", "art/shop/bubble"));
    bubble->rtBubbleFront->SetSize({RADIUS * 2, RADIUS * 2});
    bubble->rtBubbleFront->SetColor(engine::Color(1, 1, 1, 0.35f));
    bubble->targetPos = target;
    bubble->_field = &field;
    // The field hands out the id for this bubble's body; later pushes, position reads and the
    // release all go through it.
    bubble->_id = field.Add(at);
    root->SetPosition(field.Position(bubble->_id));
    // Starts invisible; Start grows it to full size.
    root->SetScale(0);
    return bubble;
}

// The two routines run side by side: coNudge keeps the bubble drifting until coLand clears
// isFloating.
void RewardBubble::Start() {
    engine::DoScale(GetNode(), 1, 0.4)->SetEase(engine::Ease::OutBack);
    StartRoutine(coNudge());
    StartRoutine(coLand());
}

void RewardBubble::Update(double) {
    // The field decides the position only while the bubble floats. Without this test it would
    // overwrite the flight's tween in every frame.
    if (isFloating && _field) GetNode().SetPosition(_field->Position(_id));
}

engine::Routine RewardBubble::coNudge() {
    // Out of the chest and upwards first, then a drift this way and that.
    _field->Push(_id, {Random::Range(-120.0f, 120.0f), 260});
    while (isFloating) {
        co_await engine::WaitSeconds(Random::Range(0.3f, 0.6f));
        // Landing may have begun during the wait, and the id is then already released, so it must
        // not be pushed again.
        if (!isFloating) break;
        _field->Push(_id, {Random::Range(-200.0f, 200.0f), Random::Range(-120.0f, 200.0f)});
    }
}

engine::Routine RewardBubble::coLand() {
    co_await engine::WaitSeconds(FLOAT_SECONDS);
    // Cleared before the release, so that neither Update nor coNudge uses the id afterwards.
    isFloating = false;
    _field->Release(_id);
    // InBack draws back a little before it sets off; the bubble shrinks to 0.6 during the same
    // half second.
    engine::DoMove(GetNode(), targetPos, FLY_SECONDS)->SetEase(engine::Ease::InBack);
    engine::DoScale(GetNode(), 0.6f, FLY_SECONDS);
    co_await engine::WaitSeconds(FLY_SECONDS);
    // Count and item fade in half the time of the burst, while both bubble layers swell and fade.
    // They grow from 92 to 150 units inside a root scaled to 0.6, so on screen from about 55 to
    // 90.
    engine::DoFade(*txtCount, 0, 0.15);
    engine::DoFade(*imgItem, 0, 0.15);
    engine::DoSize(*rtBubbleFront, {150, 150}, BURST_SECONDS);
    engine::DoFade(*rtBubbleFront, 0, BURST_SECONDS);
    engine::DoSize(*rtBubbleBack, {150, 150}, BURST_SECONDS);
    engine::DoFade(*rtBubbleBack, 0, BURST_SECONDS);
    co_await engine::WaitSeconds(BURST_SECONDS);
    // Comes after the burst's tweens have had their time. It also takes a child from the
    // RewardBubbles node, which goes when the last one is gone.
    GetNode().Destroy();
}

TournamentSummaryPopup* BuildTournamentSummaryPopup(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    parts::Veil(root);
    // Needed before the button, whose callback captures it; the other builders keep the same
    // order.
    auto* popup = root.AddComponent<TournamentSummaryPopup>();
    engine::Node* panel = parts::Frame(root, "ROUND SCORE");
    popup->rtPopup = panel;
    popup->txtCoinScore = ScoreRow(*panel, "txtCoinScore", "Coins", 90, 26);
    popup->txtDaubScore = ScoreRow(*panel, "txtDaubScore", "Daubs", 40, 26);
    popup->txtBingoScore = ScoreRow(*panel, "txtBingoScore", "Bingos", -10, 26);
    popup->txtTotalScore = ScoreRow(*panel, "txtTotalScore", "Total", -70, 34);
    parts::PictureButton(*panel, "btnClose", "art/reward/btn_continue", {0, -160},
                         [popup] { popup->OnClickClose(); });
    return popup;
}

TournamentRewardPopup* BuildTournamentRewardPopup(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    parts::Veil(root);
    auto* popup = root.AddComponent<TournamentRewardPopup>();
    engine::Node* panel = parts::Frame(root, "TOURNAMENT REWARD");
    popup->animPopup = panel;
    parts::Label(*panel, "lblRank", "Your rank", {-150, 120}, 22, parts::PLUM, {200, 30});
    popup->txtRank = parts::Label(*panel, "txtRank", "0", {-150, 84}, 40,
                                  engine::Color::Rgb(0xc2185b), {200, 50});
    parts::Still(parts::Picture(*panel, "trophy", Art("trophy"), {-150, -40}))->SetSize({110, 120});
    // Kept in a field because Start hides it for rewards without a chest, a collection swaps in
    // the open picture, and the bubbles start from its place.
    popup->objChest =
        parts::Still(parts::Picture(*panel, "objChest", "art/reward/chest_closed", {150, 72}));
    popup->objChest->SetSize({170, 136});
    parts::Still(parts::Picture(*panel, "coin", "art/reward/reward_coin", {70, -50}))
        ->SetSize({56, 56});
    popup->txtCoin = parts::Label(*panel, "txtCoin", "0", {170, -50}, 26, parts::PLUM, {160, 36});
    parts::Still(parts::Picture(*panel, "ticket", "art/reward/reward_ticket", {70, -110}))
        ->SetSize({56, 56});
    popup->txtTicket =
        parts::Label(*panel, "txtTicket", "0", {170, -110}, 26, parts::PLUM, {160, 36});
    popup->btnCollect =
        &parts::PictureButton(*panel, "btnCollect", Art("btn_collect"), {0, -180}, [popup] {
             popup->OnClickCollect();
         })->GetNode();
    return popup;
}

TournamentPrizePopup* BuildTournamentPrizePopup(engine::Node& root) {
    struct Prize {
        const char* ranks;
        const char* coin;
        const char* ticket;
        bool chest;
    };
    // Ready-made display texts, not read from GameData. The first row's 200,000 coins also appear
    // in the promo popup's text, so the two must be changed together.
    static constexpr Prize PRIZES[] = {
        {"1st", "200,000", "500", true},        {"2nd", "100,000", "300", true},
        {"3rd", "50,000", "200", true},         {"4th - 10th", "20,000", "100", false},
        {"11th - 50th", "10,000", "50", false}, {"51st - 200th", "5,000", "20", false},
    };
    root.SetSize(engine::REFERENCE_SIZE);
    parts::Veil(root);
    auto* popup = root.AddComponent<TournamentPrizePopup>();
    engine::Node* panel = parts::Frame(root, "PRIZES");
    popup->rtPopup = panel;
    // Six rows, 46 apart, run from y = 120 down to -110 and leave room for the button at -190. A
    // further row would come to -156, close to it.
    float y = 120;
    for (const Prize& p : PRIZES) {
        parts::Label(*panel, "ranks", p.ranks, {-190, y}, 22, parts::PLUM, {180, 32});
        parts::Still(parts::Picture(*panel, "coin", "art/reward/reward_coin", {-70, y}))
            ->SetSize({36, 36});
        parts::Label(*panel, "coins", p.coin, {10, y}, 22, engine::Color::Rgb(0xc2185b), {120, 32});
        parts::Still(parts::Picture(*panel, "ticket", "art/reward/reward_ticket", {100, y}))
            ->SetSize({36, 36});
        parts::Label(*panel, "tickets", p.ticket, {160, y}, 22, engine::Color::Rgb(0xc2185b),
                     {80, 32});
        // Only the first three rows have a chest; the others leave the column empty.
        if (p.chest)
            parts::Still(parts::Picture(*panel, "chest", "art/reward/chest_closed", {236, y}))
                ->SetSize({44, 36});
        y -= 46;
    }
    parts::PictureButton(*panel, "btnClose", "art/reward/btn_continue", {0, -190},
                         [popup] { popup->Close(); })
        ->GetNode()
        .SetScale(0.7f);
    return popup;
}

TournamentPromoPopup* BuildTournamentPromoPopup(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    parts::Veil(root);
    auto* popup = root.AddComponent<TournamentPromoPopup>();
    engine::Node* panel = parts::Frame(root, "TOURNAMENT");
    popup->rtPopup = panel;
    parts::Still(parts::Picture(*panel, "trophy", Art("trophy"), {-170, 10}))->SetSize({170, 186});
    parts::Label(*panel, "lblInvite", "Four rounds.\nOne champion.", {110, 70}, 30, parts::PLUM,
                 {320, 90}, true);
    // Fixed text that repeats the top prize of the table in BuildTournamentPrizePopup.
    parts::Label(*panel, "lblPrize", "Win up to 200,000 coins\nand a treasure chest!", {110, -30},
                 20, engine::Color::Rgb(0xc2185b), {320, 60}, true);
    parts::PictureButton(*panel, "btnJoin", Art("btn_play"), {0, -150},
                         [popup] { popup->OnClickJoin(); });
    parts::PictureButton(*panel, "btnClose", "art/level/btn_close", {286, 186},
                         [popup] { popup->Close(); })
        ->GetNode()
        .SetSize({56, 58});
    return popup;
}

// Has to run before one of these popups is asked for by name. The names must match those used for
// opening, which is why they come from the shared constants; the rank popup is registered here
// along with the other four.
void RegisterTournamentTemplates(engine::Templates& t) {
    t.Register(TournamentPromoPopup::TEMPLATE,
               [](engine::Node& root) { BuildTournamentPromoPopup(root); });
    t.Register(TournamentScene::POPUP_TOURNAMENT_PRIZE,
               [](engine::Node& root) { BuildTournamentPrizePopup(root); });
    t.Register(TournamentScene::POPUP_TOURNAMENT_SUMMARY,
               [](engine::Node& root) { BuildTournamentSummaryPopup(root); });
    t.Register(TournamentScene::POPUP_TOURNAMENT_RANK,
               [](engine::Node& root) { BuildRankPopup(root); });
    t.Register(TournamentScene::POPUP_TOURNAMENT_REWARD,
               [](engine::Node& root) { BuildTournamentRewardPopup(root); });
}

}  // namespace quill
