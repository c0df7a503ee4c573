/*
 * Passes each question straight to GameData and caches nothing, so a changed setting counts from
 * the next call.
 */
#include "game/ui/Access.h"

#include "game/net/GameData.h"

namespace quill::access {

bool ColorSafe() {
    return GameData::Instance().IsColorSafeOn();
}
bool LargeNumbers() {
    return GameData::Instance().IsLargeNumbersOn();
}
bool ReducedMotion() {
    return GameData::Instance().IsReducedMotionOn();
}
bool KeyboardPlay() {
    return GameData::Instance().IsKeyboardPlayOn();
}

}  // namespace quill::access
