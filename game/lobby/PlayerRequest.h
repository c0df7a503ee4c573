#pragma once
// The request context of the signed-in player: the device's members, the
// player's id and, while signed in with Facebook, the current access token.
#include "common/wire/ApiRequest.h"

namespace quill {

api::RequestContext PlayerRequestContext();

}  // namespace quill
