#pragma once
// The signed-in player's request context for the social requests: the
// device's members, the player's id and, while signed in with the social
// service, its current access token.
#include "common/wire/ApiRequest.h"

namespace quill {

api::RequestContext SocialRequestContext();

}  // namespace quill
