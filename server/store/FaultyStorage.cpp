/*
 * Decides which storage calls fail, wait or throw, and applies that around whole transactions.
 * Wrap consults the plan before a transaction begins, gives the body a FaultyTx that consults it
 * on each call, and asks once more before a successful write commits. The plan's state sits behind
 * one mutex.
 */
#include "server/store/FaultyStorage.h"

#include <stdexcept>
#include <thread>

namespace quill::server {

// Replaces an earlier rule for op and restarts its count; the totals in _calls go on.
void FaultPlan::FailNth(const std::string& op, int nth, bool sticky) {
    std::lock_guard<std::mutex> lock(_mutex);
    _rules[op] = Rule{nth, sticky, 0};
}

void FaultPlan::Delay(const std::string& op, std::chrono::milliseconds wait) {
    std::lock_guard<std::mutex> lock(_mutex);
    _delays[op] = wait;
}

void FaultPlan::Clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _rules.clear();
    _delays.clear();
    _throws.clear();
    _calls.clear();
    _injected = 0;
}

bool FaultPlan::Step(std::map<std::string, Rule, std::less<>>::iterator it) {
    if (it == _rules.end()) return false;
    Rule& r = it->second;
    ++r.seen;
    // With nth 3, a plain rule fails the third call alone, a sticky one the third and all later
    // calls.
    return r.sticky ? r.seen >= r.nth : r.seen == r.nth;
}

bool FaultPlan::Hit(std::string_view op) {
    bool fail = false;
    std::chrono::milliseconds wait{0};
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto counted = _calls.find(op);
        if (counted == _calls.end()) counted = _calls.emplace(std::string(op), 0).first;
        ++counted->second;
        fail = Step(_rules.find(op));
        // Calls of the StoreTx count towards "*" too; the named phases do not.
        bool txCall = op != "Run" && op != "Read" && op != "Commit" && op.rfind("sql:", 0) != 0;
        if (txCall) {
            ++_calls["*"];
            // Both rules see the call, so both counts stay true.
            if (Step(_rules.find("*"))) fail = true;
        }
        if (fail) ++_injected;
        if (auto d = _delays.find(op); d != _delays.end()) wait = d->second;
    }
    // Sleeps after the lock is released, so a delayed call does not hold up other threads.
    if (wait.count() > 0) std::this_thread::sleep_for(wait);
    return fail;
}

void FaultPlan::Throw(const std::string& op) {
    std::lock_guard<std::mutex> lock(_mutex);
    _throws.insert(op);
}

bool FaultPlan::Throws(std::string_view op) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _throws.find(op) != _throws.end();
}

int FaultPlan::Calls(const std::string& op) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _calls.find(op);
    return it == _calls.end() ? 0 : it->second;
}

int FaultPlan::Injected() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _injected;
}

Status FaultyStorage::Wrap(const char* op, const std::function<Status(StoreTx&)>& body, bool read,
                           bool hold) {
    // Checked before Hit, so a throwing call is not counted.
    if (_plan.Throws(op)) throw std::runtime_error(std::string("injected exception in ") + op);
    if (_plan.Hit(op))
        return Status(Code::Internal, std::string("injected storage fault in ") + op);
    auto wrapped = [&](StoreTx& inner) -> Status {
        FaultyTx tx(inner, _plan);
        Status result = body(tx);
        // Catches a fault the body dropped; returning it makes the inner storage see a failed
        // body.
        if (result.ok() && !tx.failed().ok()) result = tx.failed();
        if (result.ok() && !read && _plan.Hit("Commit"))
            result = Status(Code::Internal, "injected storage fault in Commit");
        return result;
    };
    if (hold) return _inner->Hold(wrapped);
    return read ? _inner->Read(wrapped) : _inner->Run(wrapped);
}

}  // namespace quill::server
