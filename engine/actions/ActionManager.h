// ActionManager: holds the actions run on nodes and advances them once per fixed step, before
// any node update (it is the Scheduler's system-priority update). The timing rule is in
// engine/actions/Action.h.
//
// It retains each action until it finishes or is removed. It does not retain the nodes: a node
// removes its actions when it is destroyed. During a pass every action and node being advanced
// is kept alive, so an action may stop actions, remove nodes or end its own node.
// Actions are advanced in the order they were run; a paused node's actions wait (unstarted
// ones stay unstarted).
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // `paused` is the node's paused state if it has none yet (a node passes "not running").
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const { return actions_.size(); }

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Drops the node's actions and its paused state (the node is going away).
    void forgetTarget(const Node* target);

    // Game seconds during which no action of a target not paused surely changes or calls
    // anything: 0 when one may in the next step (one not started yet, a move, a fade),
    // infinity when none runs.
    double timeUntilBusy() const;

    // One step of game time. An action changes the picture through the node's setters, so a
    // delay, or a move that has arrived, draws nothing.
    void update(float dt);

private:
    void detach(Action* action);

    std::vector<Action*> actions_;  // retained, in order of running
    std::unordered_map<const Node*, bool> paused_;
};

}  // namespace engine
