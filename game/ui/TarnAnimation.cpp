#include "game/ui/TarnAnimation.h"

#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"
#include "engine/ui/Text.h"

namespace quill {

TarnAnimation& TarnAnimation::Instance(engine::World& world) {
    engine::Node* node = world.ServiceLayer().Find("TarnAnimation");
    if (!node) node = world.ServiceLayer().CreateChild("TarnAnimation");
    TarnAnimation* a = node->GetComponent<TarnAnimation>();
    return a ? *a : *node->AddComponent<TarnAnimation>();
}

void TarnAnimation::Init() {
    _runningObjects.clear();
    _killObjects.clear();
}

bool TarnAnimation::Same(const Key& a, const Key& b) { return !a.owner_before(b) && !b.owner_before(a); }

bool TarnAnimation::Contains(const std::vector<Key>& list, const Key& key) {
    for (const Key& k : list)
        if (Same(k, key)) return true;
    return false;
}

bool TarnAnimation::RemoveOne(std::vector<Key>& list, const Key& key) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (Same(*it, key)) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

int TarnAnimation::RunningOn(const engine::Node* text) const {
    if (!text) return 0;
    const Key key = text->Handle().Life();
    int n = 0;
    for (const Key& k : _runningObjects) n += Same(k, key);
    return n;
}

void TarnAnimation::AnimateNumberUGUI(engine::Node* text, int fromValue, int toValue, float duration,
                                      float delay, const std::string& format) {
    if (!text) return;
    const std::optional<CountUpPlan> plan = CountUpPlan::Make(fromValue, toValue, duration, delay);
    if (!plan) return;
    const Key key = text->Handle().Life();
    if (Contains(_runningObjects, key)) _killObjects.push_back(key);
    _runningObjects.push_back(key);
    StartRoutine(Step(text->Handle(), *plan, format));
}

engine::Routine TarnAnimation::Step(engine::NodeHandle label, CountUpPlan plan, std::string format) {
    const Key key = label.Life();
    int current = plan.fromValue;
    double wait = plan.delay;
    for (;;) {
        // A delay of 0 still waits a frame, so every step takes one at least.
        co_await engine::WaitSeconds(wait);
        engine::Node* node = label.Get();
        if (!node) {
            // Its label is gone: nothing to stop later either.
            RemoveOne(_runningObjects, key);
            co_return;
        }
        if (RemoveOne(_killObjects, key)) {
            RemoveOne(_runningObjects, key);
            co_return;
        }
        const CountUpPlan::Step step = plan.Next(current);
        if (auto* t = node->GetComponent<engine::Text>()) t->SetText(CountUpPlan::Format(step.value, format));
        if (step.last) {
            RemoveOne(_runningObjects, key);
            co_return;
        }
        current = step.value;
        co_await engine::WaitSeconds(plan.interval);
        wait = 0;
    }
}

}  // namespace quill
