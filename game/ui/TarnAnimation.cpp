/*
 * Runs each count as a routine of its own and keeps two lists: the counts still running and those
 * told to stop. A new count marks the older ones on its label before it lists itself. A marked
 * routine is not cut off; it finds its id when it next wakes, takes itself off both lists and ends
 * without writing. Labels are matched by the life of their node, counts by id.
 */
#include "game/ui/TarnAnimation.h"

#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"
#include "engine/ui/Text.h"
#include "game/ui/Access.h"

namespace quill {

TarnAnimation& TarnAnimation::Instance(engine::World& world) {
    engine::Node* node = world.ServiceLayer().Find("TarnAnimation");
    if (!node) node = world.ServiceLayer().CreateChild("TarnAnimation");
    TarnAnimation* a = node->GetComponent<TarnAnimation>();
    return a ? *a : *node->AddComponent<TarnAnimation>();
}

// _nextId is not reset, so a routine still waiting from before cannot share an id with a newer
// count.
void TarnAnimation::Init() {
    _runningObjects.clear();
    _killObjects.clear();
}

// Compares ownership rather than addresses, which still works after the node is gone: a new node
// at the same address is not mistaken for the old one.
bool TarnAnimation::Same(const Key& a, const Key& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

bool TarnAnimation::Contains(const std::vector<Entry>& list, unsigned long id) {
    for (const Entry& e : list)
        if (e.id == id) return true;
    return false;
}

// Tells whether the id was there, so Step can test for a stop mark and clear it in one call.
bool TarnAnimation::RemoveOne(std::vector<Entry>& list, unsigned long id) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

// A count told to stop is included until its routine wakes and takes itself off the list.
int TarnAnimation::RunningOn(const engine::Node* text) const {
    if (!text) return 0;
    const Key key = text->Handle().Life();
    int n = 0;
    for (const Entry& e : _runningObjects) n += Same(e.label, key);
    return n;
}

std::optional<int> TarnAnimation::TargetOn(const engine::Node* text) const {
    if (!text) return std::nullopt;
    const Key key = text->Handle().Life();
    // Searched from the back because new counts are appended; those already told to stop are
    // skipped.
    for (auto it = _runningObjects.rbegin(); it != _runningObjects.rend(); ++it) {
        if (Same(it->label, key) && !Contains(_killObjects, it->id)) return it->target;
    }
    return std::nullopt;
}

// Marks each count at most once, since Step removes a single mark when it ends.
void TarnAnimation::KillRunning(const Key& key) {
    for (const Entry& e : _runningObjects)
        if (Same(e.label, key) && !Contains(_killObjects, e.id)) _killObjects.push_back(e);
}

void TarnAnimation::Kill(const engine::Node* text) {
    if (text) KillRunning(text->Handle().Life());
}

void TarnAnimation::AnimateNumberUGUI(engine::Node* text, int fromValue, int toValue,
                                      float duration, float delay, const std::string& format) {
    if (!text) return;
    // Reduced motion: one step to the target, a frame or two after the delay.
    if (access::ReducedMotion()) duration = 0;
    const std::optional<CountUpPlan> plan = CountUpPlan::Make(fromValue, toValue, duration, delay);
    if (!plan) return;
    const Key key = text->Handle().Life();
    // Must come before the new entry is added, or the new count would be stopped along with the
    // old ones.
    KillRunning(key);
    const unsigned long id = ++_nextId;
    _runningObjects.push_back({key, id, toValue});
    StartRoutine(Step(text->Handle(), id, *plan, format));
}

// The parameters are taken by value because the routine outlives the call that started it, and
// references would be left dangling.
engine::Routine TarnAnimation::Step(engine::NodeHandle label, unsigned long id, CountUpPlan plan,
                                    std::string format) {
    int current = plan.fromValue;
    double wait = plan.delay;
    for (;;) {
        // A delay of 0 still waits a frame, so every step takes one at least.
        co_await engine::WaitSeconds(wait);
        // Looked up again after the wait, as the label may have been destroyed meanwhile.
        engine::Node* node = label.Get();
        if (!node) {
            // Its label is gone: nothing to stop later either.
            RemoveOne(_runningObjects, id);
            RemoveOne(_killObjects, id);
            co_return;
        }
        // Tested before any text is written, so an older count cannot overwrite the figure of a
        // newer one.
        if (RemoveOne(_killObjects, id)) {
            RemoveOne(_runningObjects, id);
            co_return;
        }
        const CountUpPlan::Step step = plan.Next(current);
        if (auto* t = node->GetComponent<engine::Text>())
            t->SetText(step.last ? CountUpPlan::FinalText(step.value)
                                 : CountUpPlan::Format(step.value, format));
        if (step.last) {
            RemoveOne(_runningObjects, id);
            co_return;
        }
        current = step.value;
        co_await engine::WaitSeconds(plan.interval);
        // The start delay applies once; later rounds wait only the interval and the frame at the
        // top of the loop.
        wait = 0;
    }
}

}  // namespace quill
