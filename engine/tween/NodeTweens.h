#pragma once
// Tweens of a node's own properties, bound to the node and started in its
// world. Positions are local (relative to the parent's centre) unless "World"
// is in the name. A node outside any world gets a tween that never runs.
#include <functional>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/tween/PropertyTween.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class Node;
class World;

TweenPtr DoMove(Node& node, Vec2 to, double seconds);
TweenPtr DoMoveX(Node& node, float x, double seconds);
TweenPtr DoMoveY(Node& node, float y, double seconds);
TweenPtr DoWorldMove(Node& node, Vec2 worldTo, double seconds);
TweenPtr DoScale(Node& node, float to, double seconds);
TweenPtr DoScale(Node& node, Vec2 to, double seconds);
TweenPtr DoScaleX(Node& node, float to, double seconds);
TweenPtr DoScaleY(Node& node, float to, double seconds);
// To an angle by plain interpolation: 0 -> 720 turns twice (no shortest path).
TweenPtr DoRotate(Node& node, float degrees, double seconds);
// By an amount from wherever the node is when the tween starts.
TweenPtr DoRotateBy(Node& node, float degrees, double seconds);
TweenPtr DoSize(Node& node, Vec2 to, double seconds);
TweenPtr DoColor(Node& node, Color to, double seconds);
TweenPtr DoFade(Node& node, float alpha, double seconds);
// Any float, bound to `owner` (it dies with the owner).
TweenPtr DoFloat(Node& owner, float from, float to, double seconds, std::function<void(float)> set);

// A sequence bound to `owner`, registered and started next frame.
SequencePtr NewSequence(Node& owner);

// Registers a ready-made tween bound to `owner` in the owner's world.
TweenPtr StartTween(Node& owner, TweenPtr tween);

// Kills the tweens bound to the node; with complete they jump to their end.
int KillTweens(Node& node, bool complete = false);

}  // namespace engine
