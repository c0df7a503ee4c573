#pragma once
// The shop's element (in ShopPopup.h) and the request context its purchases
// go out with.
#include "common/wire/ApiRequest.h"
#include "game/shop/ShopPopup.h"

namespace quill {

// The signed-in player's request context.
api::RequestContext ShopRequestContext();

}  // namespace quill
