/*
 * Plays one opponent's answer to a called number: after a drawn delay its board reacts, and a
 * claim goes through Bingo, which marks the board and tells the scene.
 */
#include "game/round/Player.h"

#include "common/records/Define.h"
#include "engine/log/Log.h"
#include "engine/routine/Waits.h"
#include "game/net/GameData.h"
#include "game/net/Static.h"
#include "game/round/GameScene.h"

namespace quill {

engine::Routine Player::CheckNumber(int number) {
    if (_board.isBingo) co_return;
    co_await engine::WaitSeconds(PlayerBoard::DrawReactionDelay());

    const auto& theme = GameData::Instance().currentTheme;
    if (!theme) co_return;
    const PlayerBoard::Reaction r = _board.React(number, *theme);
    if (r.powerFired) {
        CallLater(Define::ItemCoolTime, [this] { _board.isCoolTime = false; });
    }
    if (r.freeDaubIndex >= 0) engine::LogInfo("Player Free Daub!!");
    if (r.instantClaim) {
        engine::LogInfo("Player Instant Bingo!!");
        Bingo();
    }
    // One reaction can bring both an instant and a pattern claim; the isBingo test in Bingo lets
    // just the first through.
    if (r.patternClaim) Bingo();
}

void Player::Bingo() {
    // One hidden card is one bingo: a second claim would take a second place.
    if (_board.isBingo) return;
    _board.isBingo = true;
    if (Static::gameScene) Static::gameScene->Bingo(false);
}

}  // namespace quill
