/*
 * Implements the scene tree: parents hold a reference on their children, pass lifecycle hooks down
 * to them, and combine transform, colour and opacity for drawing. children_ stays sorted by z and,
 * within equal z, by order of arrival; insertion, drawing and the menu's hit test depend on that.
 * Timers and actions live in the Director's scheduler and action manager under the node's address;
 * onEnter resumes them, onExit pauses them and cleanup removes them. Drawing runs through visit,
 * which hands each child a context holding the transform gathered so far.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Order of adding, shared by all nodes so that re-ordered children go behind later siblings.
unsigned long long nextOrderOfArrival = 1;

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// Clamps before rounding, so the cast cannot wrap: 300 gives 255, -5 gives 0 and 127.5 gives 128.
uint8_t toByte(float value) {
    return static_cast<uint8_t>(std::lround(std::fmin(255.0f, std::fmax(0.0f, value))));
}

}  // namespace

// --- DrawContext ---

Vertex DrawContext::vertex(const Vec2& local, float u, float v) const {
    Vec2 p = transform.apply(local);
    return {p.x, p.y, u, v, color.r, color.g, color.b, color.a};
}

void DrawContext::drawQuad(TextureId texture, const Rect& local, float u0, float v0, float u1,
                           float v1) const {
    // Without a renderer nothing is drawn. The vertices run top left, top right, bottom left,
    // bottom right, and v0 belongs to the top edge, so v grows downwards while y grows upwards.
    if (!renderer) return;
    const Vertex vertices[4] = {
        vertex({local.getMinX(), local.getMaxY()}, u0, v0),
        vertex({local.getMaxX(), local.getMaxY()}, u1, v0),
        vertex({local.getMinX(), local.getMinY()}, u0, v1),
        vertex({local.getMaxX(), local.getMinY()}, u1, v1),
    };
    // Two triangles sharing the diagonal from top right to bottom left.
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    renderer->drawTriangles(texture, vertices, 4, indices, 6);
}

// --- creation and lifetime ---

Node::Node() = default;

Node* Node::create() { return createWithInit<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
    for (Node* child : children_) {
        // A child held elsewhere outlives this node, so its parent pointer must not be left aimed
        // at freed memory.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // The services hold entries under this address, and update callbacks capture it, so they must
    // forget the node before its memory goes. At shutdown the director may already be gone.
    if (Director* director = Director::getInstanceIfAlive()) {
        director->getActionManager()->forgetTarget(this);
        director->getScheduler()->forgetTarget(this);
        director->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }

ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }

EventDispatcher* Node::getEventDispatcher() const {
    return Director::getInstance()->getEventDispatcher();
}

// Children may add or remove siblings from inside these hooks: walk a retained snapshot and skip
// the ones that have left meanwhile.
template <typename Fn>
void Node::forEachChildSafely(Fn fn) {
    std::vector<Node*> snapshot = children_;
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot) {
        if (child->parent_ == this) fn(child);
    }
    for (Node* child : snapshot) child->release();
}

void Node::onEnter() {
    transitionFinished_ = false;
    // Set before the children are walked: a child added by a hook is not in the snapshot, and
    // addChild enters it just when running_ is true.
    running_ = true;
    resume();
    forEachChildSafely([](Node* child) {
        // A sibling that a hook removed and added back was already entered by addChild; the test
        // keeps it from entering twice.
        if (!child->running_) child->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    // Set before the walk, so addChild also sends this hook to children added during it.
    transitionFinished_ = true;
    forEachChildSafely([](Node* child) {
        if (child->running_) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely([](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    // Children leave before this node stops counting as running, the reverse of onEnter.
    // detachChild needs running_ still true to send the exit hooks to a child removed during the
    // walk.
    forEachChildSafely([](Node* child) {
        if (child->running_) child->onExit();
    });
    pause();
    running_ = false;
    transitionFinished_ = false;
}

// Drops timers and actions in the whole subtree for good, whereas onExit just pauses them. A node
// removed without cleanup therefore picks them up again when it next enters.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSafely([](Node* child) { child->cleanup(); });
}

// --- children ---

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        log("Node::addChild: the child already has a parent; ignored");
        return;
    }
    // Starts at this node, so adding a node to itself is refused too. A cycle would make the loops
    // that climb parent_ run forever.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == child) {
            log("Node::addChild: a node cannot be its own descendant; ignored");
            return;
        }
    }
    // This reference is given back when the child is removed or when this node is destroyed.
    child->retain();
    child->parent_ = this;
    child->tag_ = tag;
    insertChild(child, localZOrder);
    // A child joining a running tree catches up at once: it is entered, and told the transition
    // has finished if this node has already been told.
    if (running_) {
        child->onEnter();
        if (transitionFinished_ && child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, localZOrder, child->tag_);
}

void Node::pictureChanged() { Director::notePictureChanged(); }

void Node::insertChild(Node* child, int localZOrder) {
    pictureChanged();
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    // upper_bound finds the slot after the last child of equal z: inserting z 0 into {-1, 0, 0, 5}
    // lands at index 3, before the 5. It needs the list sorted beforehand.
    auto at = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                               [](int z, const Node* other) { return z < other->localZOrder_; });
    children_.insert(at, child);
}

void Node::reorderChild(Node* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // The child's z has already changed, so it must come out before the search in insertChild,
    // which relies on sorted order. It goes back in behind siblings of the same z.
    children_.erase(it);
    insertChild(child, child->localZOrder_);
}

void Node::setLocalZOrder(int z) {
    // Setting the same z again leaves the node's place among its equals unchanged.
    if (z == localZOrder_) return;
    localZOrder_ = z;
    if (parent_) parent_->reorderChild(this);
}

void Node::detachChild(Node* child, bool cleanup) {
    // The hooks and cleanup run while the child is still linked, so they can still reach its
    // parent and scene.
    if (running_ && child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The hooks may have removed it already.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    // This may destroy the child, so nothing after it touches the child.
    child->release();
    pictureChanged();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> old;
    // Taking the list out first keeps hooks from disturbing the loop, and children they add stay.
    // If a hook removes a sibling that is still waiting here, detachChild no longer finds it in
    // children_ and stops, so its reference is released once, below.
    old.swap(children_);
    if (!old.empty()) pictureChanged();
    for (Node* child : old) {
        if (running_ && child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // Goes through the virtual removeChild, so a parent's override, such as Menu's, takes part.
    // This node may be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) {
    // Casting the const away is valid because this overload is called on a non-const node.
    return const_cast<Node*>(static_cast<const Node*>(this)->getChildByTag(tag));
}

// Looks at direct children only; among equal tags, the one drawn first wins.
const Node* Node::getChildByTag(int tag) const {
    for (const Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) {
    return const_cast<Node*>(static_cast<const Node*>(this)->getChildByName(name));
}

const Node* Node::getChildByName(const std::string& name) const {
    for (const Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

Scene* Node::getScene() { return const_cast<Scene*>(static_cast<const Node*>(this)->getScene()); }

// Climbs to the top of the tree, so a Scene returns itself and a node in a tree not rooted in a
// Scene gets null. The scene need not be running.
const Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<const Scene*>(root);
}

// --- geometry ---

void Node::setPosition(const Vec2& position) { setShown(position_, position); }

void Node::setAnchorPoint(const Vec2& anchor) { setShown(anchor_, anchor); }

Vec2 Node::getAnchorPointInPoints() const {
    // The anchor is a fraction of the unscaled size: (0.5, 0.5) of 200 by 100 is (100, 50).
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) { setShown(ignoreAnchorForPosition_, ignore); }

void Node::setContentSize(const Size& size) { setShown(contentSize_, size); }

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    setShown(scaleX_, scaleX);
    setShown(scaleY_, scaleY);
}

void Node::setScaleX(float scaleX) { setShown(scaleX_, scaleX); }

void Node::setScaleY(float scaleY) { setShown(scaleY_, scaleY); }

void Node::setRotation(float degrees) { setShown(rotation_, degrees); }

// position * rotation (clockwise) * scale * (minus the anchor). With the anchor ignored for
// positioning, the unrotated bottom left corner lands on the position instead of the anchor.
AffineTransform Node::getNodeToParentTransform() const {
    float radians = rotation_ * kDegreesToRadians;
    float cosine = std::cos(radians), sine = std::sin(radians);
    AffineTransform t;
    // At 90 degrees and scale 1 this gives a = 0, b = -1, c = 1, d = 0, so the point (1, 0) goes
    // to (0, -1): a clockwise turn with y upwards.
    t.a = cosine * scaleX_;
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    Vec2 anchor = getAnchorPointInPoints();
    Vec2 origin = position_;
    // Shifting by the scaled anchor cancels the subtraction below when unrotated. With anchor
    // (100, 50), scale 2 and position (10, 20), origin becomes (210, 120) and the translation 210
    // - 200 = 10 and 120 - 100 = 20, the position itself.
    if (ignoreAnchorForPosition_) origin = origin + Vec2(anchor.x * scaleX_, anchor.y * scaleY_);
    // Chooses the translation that sends the anchor point exactly to origin, which makes the
    // anchor the pivot.
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform goes on the left, so the node's own applies first and the root's
    // last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measured from the anchor point instead of the bottom left corner.
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    // Covers this node's content size alone; children reaching beyond it are not counted.
    return getNodeToParentTransform().applyToRect(
        Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect(
        Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- appearance ---

void Node::setVisible(bool visible) { setShown(visible_, visible); }

void Node::setOpacity(uint8_t opacity) { setShown(opacity_, opacity); }

void Node::setColor(const Color3B& color) { setShown(color_, color); }

uint8_t Node::getDisplayedOpacity() const {
    // The parent's flag decides, not this node's, and the recursion stops at the first parent that
    // does not cascade. Opacity 128 under a displayed 128 gives 128 * 128 / 255 = 64.25, so 64.
    if (parent_ && parent_->cascadeOpacity_) {
        return toByte(opacity_ * (parent_->getDisplayedOpacity() / 255.0f));
    }
    return opacity_;
}

Color3B Node::getDisplayedColor() const {
    // Same rule as for opacity, channel by channel; a white parent leaves the colour unchanged.
    if (parent_ && parent_->cascadeColor_) {
        Color3B p = parent_->getDisplayedColor();
        return {toByte(color_.r * (p.r / 255.0f)), toByte(color_.g * (p.g / 255.0f)),
                toByte(color_.b * (p.b / 255.0f))};
    }
    return color_;
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node that is not running starts paused, and onEnter resumes it. The
    // scheduling calls below pass !running_ for the same reason.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const {
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling ---

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    getScheduler()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::scheduleUnseenUpdate() {
    getScheduler()->scheduleUpdate(this, 0, !running_, [this](float dt) { update(dt); }, true);
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key) {
    getScheduler()->schedule(callback, this, interval, Scheduler::kRepeatForever, 0, !running_, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    getScheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key) {
    // A single call is an interval of 0 with no repeats, the wait being given as the delay.
    getScheduler()->schedule(callback, this, 0, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }

void Node::pause() {
    // Reaches this node alone; children are paused by their own onExit.
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resume() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

// --- drawing ---

DrawContext Node::makeDrawContext(const DrawContext& parentContext) const {
    // The copy passes the renderer and sceneAlpha on unchanged.
    DrawContext context = parentContext;
    context.transform = parentContext.transform.concat(getNodeToParentTransform());
    // Colour and opacity are worked out from the node's ancestors, not from parentContext.color,
    // and sceneAlpha is applied here once, so it does not build up with depth: a displayed opacity
    // of 200 at sceneAlpha 0.5 gives 100 on any level.
    Color3B color = getDisplayedColor();
    context.color = {color.r, color.g, color.b,
                     toByte(getDisplayedOpacity() * parentContext.sceneAlpha)};
    return context;
}

size_t Node::countChildrenBelow() const {
    // Since children_ is sorted by z, this count is also the index of the first child not below
    // the node: z values {-2, -1, 0, 3} give 2.
    size_t below = 0;
    while (below < children_.size() && children_[below]->localZOrder_ < 0) ++below;
    return below;
}

bool Node::isShownWithAncestors() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::visit(const DrawContext& parentContext) {
    // A hidden node hides its whole subtree, whatever the children's own flags say.
    if (!visible_) return;
    DrawContext context = makeDrawContext(parentContext);
    const size_t below = countChildrenBelow();
    size_t i = 0;
    for (; i < below; ++i) children_[i]->visit(context);
    draw(context);
    // Continues from where the first loop stopped, so children with z 0 or more are drawn over
    // this node's own picture.
    for (; i < children_.size(); ++i) children_[i]->visit(context);
}

void Node::draw(const DrawContext&) {}

}  // namespace engine
