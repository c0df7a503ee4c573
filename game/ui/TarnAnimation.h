#pragma once
// Counts numbers in labels from an old value to a new one instead of jumping
// (balances, chest rewards, scores). One lives on the world's service layer
// for the whole run; a newer count on a label stops the older one on it.
#include <memory>
#include <string>
#include <vector>

#include "engine/node/Component.h"
#include "engine/node/NodeHandle.h"
#include "engine/routine/Routine.h"
#include "game/ui/CountUpPlan.h"

namespace engine {
class World;
}

namespace quill {

class TarnAnimation : public engine::Component {
public:
    // The world's one, made on its service layer on first use.
    static TarnAnimation& Instance(engine::World& world);

    void Awake() override { Init(); }
    void Init();

    // Counts `text` (a node with a label) from fromValue to toValue in about
    // 60 steps over `duration` seconds, after `delay` seconds. The label ends
    // on toValue written with `format` under the game's number format (no
    // group separators). Equal values leave the label untouched.
    void AnimateNumberUGUI(engine::Node* text, int fromValue, int toValue, float duration, float delay,
                           const std::string& format);

    // Count animations listed as running on the label.
    int RunningOn(const engine::Node* text) const;

private:
    using Key = std::weak_ptr<engine::NodeLife>;
    engine::Routine Step(engine::NodeHandle label, CountUpPlan plan, std::string format);
    static bool Same(const Key& a, const Key& b);
    static bool RemoveOne(std::vector<Key>& list, const Key& key);
    static bool Contains(const std::vector<Key>& list, const Key& key);

    std::vector<Key> _runningObjects;
    std::vector<Key> _killObjects;
};

}  // namespace quill
