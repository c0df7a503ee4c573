#pragma once
// Counts numbers in labels from an old value to a new one instead of jumping
// (balances, chest rewards, scores). One lives on the world's service layer
// for the whole run; a newer count on a label stops every older one on it,
// whichever of them wakes first, so a label always ends on its latest target.
#include <memory>
#include <optional>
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
    // 60 steps over `duration` seconds, after `delay` seconds. The steps are
    // written with `format` under the game's number format (no group
    // separators); the last one in the grouped figure every refreshed label
    // shows (CountUpPlan::FinalText). Equal values leave the label untouched.
    // With reduced motion the count lands on its target at once after the delay.
    void AnimateNumberUGUI(engine::Node* text, int fromValue, int toValue, float duration,
                           float delay, const std::string& format);

    // Count animations listed as running on the label.
    int RunningOn(const engine::Node* text) const;
    // Where the newest count on the label is heading; nothing when none runs.
    std::optional<int> TargetOn(const engine::Node* text) const;
    // Stops every count on the label at its next step, without writing.
    void Kill(const engine::Node* text);

  private:
    using Key = std::weak_ptr<engine::NodeLife>;
    // One count on one label; the id tells the counts on a label apart, so
    // the one told to stop is the older one and never the newest.
    struct Entry {
        Key label;
        unsigned long id = 0;
        int target = 0;
    };
    engine::Routine Step(engine::NodeHandle label, unsigned long id, CountUpPlan plan,
                         std::string format);
    void KillRunning(const Key& key);
    static bool Same(const Key& a, const Key& b);
    static bool RemoveOne(std::vector<Entry>& list, unsigned long id);
    static bool Contains(const std::vector<Entry>& list, unsigned long id);

    std::vector<Entry> _runningObjects;
    std::vector<Entry> _killObjects;
    unsigned long _nextId = 0;
};

}  // namespace quill
