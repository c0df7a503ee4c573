/*
 * Creates the popup through the base class TarnPopup, so the social screens' own class is not
 * needed here.
 */
#include "game/shell/login/BeSocial.h"

#include "game/shell/PrefabPool.h"
#include "game/ui/TarnPopup.h"

namespace quill {

TarnPopup* OpenBeSocialPopup(engine::Node& layer) {
    return TarnPopup::Create<TarnPopup>(PrefabPool::POPUP_BE_SOCIAL, layer);
}

}  // namespace quill
