/*
 * Keeps the list of running actions and moves them forward one step at a time. addAction only
 * files an action, and update starts it on the first pass that finds its node unpaused, steps it,
 * and removes it once done. Every removal goes through detach, which clears managed_, and update
 * tests that flag again after each call that may run foreign code. Paused states are keyed by node
 * address without retaining the node, so forgetTarget has to run before that address can be
 * reused.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <limits>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    // An action that is already managed is ignored, so one action cannot run on two nodes at once.
    if (!action || !target || action->managed_) return;
    action->retain();
    action->managed_ = true;
    action->started_ = false;
    action->originalTarget_ = target;
    actions_.push_back(action);
    paused_.emplace(target, paused);  // keeps an existing state
}

// Takes the action out of the list, stops it if it had started and drops our reference.
void ActionManager::detach(Action* action) {
    auto it = std::find(actions_.begin(), actions_.end(), action);
    if (it == actions_.end()) return;
    // The action leaves the list and its flags are cleared before stop(), so a removal made from
    // inside stop() finds nothing left to do. The release comes last because it may destroy the
    // action.
    actions_.erase(it);
    action->managed_ = false;
    if (action->started_) {
        action->started_ = false;
        action->stop();
    }
    action->release();
}

void ActionManager::removeAction(Action* action) {
    if (action && action->managed_) detach(action);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* action = getActionByTag(tag, target)) detach(action);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    while (Action* action = getActionByTag(tag, target)) detach(action);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    // Collected first because detach erases from actions_, which would break a loop over it.
    std::vector<Action*> doomed;
    for (Action* action : actions_) {
        if (action->originalTarget_ == target) doomed.push_back(action);
    }
    for (Action* action : doomed) detach(action);
}

void ActionManager::removeAllActions() {
    while (!actions_.empty()) detach(actions_.back());
    paused_.clear();
}

// Returns the earliest run match, paused or not. The invalid tag matches nothing, even an action
// that carries it.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::kInvalidTag) return nullptr;
    for (Action* action : actions_) {
        if (action->originalTarget_ == target && action->getTag() == tag) return action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(), [target](const Action* a) {
        return a->originalTarget_ == target;
    }));
}

// Creates the entry if there is none, so a node paused before its first action stays paused when
// addAction comes.
void ActionManager::pauseTarget(Node* target) { paused_[target] = true; }

void ActionManager::resumeTarget(Node* target) { paused_[target] = false; }

bool ActionManager::isTargetPaused(const Node* target) const {
    auto it = paused_.find(target);
    return it != paused_.end() && it->second;
}

void ActionManager::forgetTarget(const Node* target) {
    removeAllActionsFromTarget(const_cast<Node*>(target));
    paused_.erase(target);
}

// The smallest quiet time counts: delays with 1.5 and 0.4 left give 0.4.
double ActionManager::timeUntilBusy() const {
    double quiet = std::numeric_limits<double>::infinity();
    for (const Action* action : actions_) {
        if (isTargetPaused(action->originalTarget_)) continue;
        quiet = std::min(quiet, action->started_ ? action->quietFor() : 0.0);
    }
    return quiet;
}

void ActionManager::update(float dt) {
    // Only the actions present when the pass begins take part; each stays alive for the pass.
    std::vector<Action*> pass = actions_;
    for (Action* action : pass) action->retain();
    for (Action* action : pass) {
        if (!action->managed_) continue;  // removed by an earlier action of this pass
        Node* target = action->originalTarget_;
        if (isTargetPaused(target)) continue;
        target->retain();
        if (!action->started_) {
            // Set before the start, so an action removed during its own start is still stopped by
            // detach.
            action->started_ = true;
            action->startWithTarget(target);
        }
        // The start may have removed the action, and so may the step before the next test.
        if (action->managed_) action->step(dt);
        if (action->managed_ && action->isDone()) detach(action);
        // May destroy the node, so nothing after this touches it.
        target->release();
    }
    for (Action* action : pass) action->release();
}

}  // namespace engine
