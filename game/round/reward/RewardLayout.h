#pragma once
// The reward popup's layout on the 1136 x 640 reference layout (the art of
// assets/art/reward and the room's collection pieces) and the icons that fly
// out of the chest: templates POPUP_REWARD, REWARD_MY_KEY, REWARD_EXP,
// REWARD_TICKET, REWARD_COIN and REWARD_KEY.
namespace engine {
class Node;
class Templates;
}  // namespace engine

namespace quill {

class RewardPopup;

RewardPopup* BuildRewardPopup(engine::Node& root);
void RegisterRewardTemplates(engine::Templates& templates);

}  // namespace quill
