// Node: the element of the scene graph. Everything on screen is a node or derives from one.
//
// Geometry: a node has a position in its parent's space, an anchor point (0..1 of its content
// size) that sits on that position, a content size, scale x/y and a rotation in degrees
// (positive turns clockwise). Design units, y up.
//
// Drawing order: children are kept sorted by local z-order, equal z-orders in the order they
// were added (or last re-ordered). visit() draws the children with z < 0, then the node itself
// (draw), then the children with z >= 0. Event dispatch uses the same order: a node drawn later
// is in front and is asked first.
//
// Lifetime: a parent retains its children. onEnter/onExit run when a node joins or leaves the
// running scene; while a node is not running its actions and schedules are paused. cleanup()
// stops its actions and schedules (removal "with cleanup" does that too).
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Renderer.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Node;
class Scene;
class Touch;

// Everything a node needs to draw itself.
struct DrawContext {
    Renderer* renderer = nullptr;
    // Maps this node's own space (design units, y up, origin at the bottom left of its content
    // rectangle) to frame pixels (y down), show-all scale and letterbox offset included.
    AffineTransform transform;
    // The node's displayed colour and opacity, times the alpha of the scene being drawn (a
    // transition draws two scenes with their own alphas). Multiply vertex colours with it.
    Color4B color{255, 255, 255, 255};
    // The alpha of the scene being drawn, 0..1 (already folded into color.a).
    float sceneAlpha = 1.0f;

    Vec2 toFrame(const Vec2& local) const { return transform.apply(local); }
    Vertex vertex(const Vec2& local, float u, float v) const;
    // One textured quad over `local`, coloured with `color`. (u0, v0) is the texture point at
    // the quad's top left (minX, maxY), (u1, v1) the one at its bottom right (maxX, minY);
    // swap u0/u1 to flip horizontally. texture 0 fills with the colour alone.
    void drawQuad(TextureId texture, const Rect& local, float u0 = 0, float v0 = 0, float u1 = 1,
                  float v1 = 1) const;
};

// A node's children read through a const node: each one const as well.
class ConstChildren {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const Node*;
        using difference_type = std::ptrdiff_t;
        using pointer = const Node* const*;
        using reference = const Node*;
        explicit Iterator(std::vector<Node*>::const_iterator at) : at_(at) {}
        const Node* operator*() const { return *at_; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        std::vector<Node*>::const_iterator at_;
    };

    explicit ConstChildren(const std::vector<Node*>& children) : children_(children) {}
    Iterator begin() const { return Iterator(children_.begin()); }
    Iterator end() const { return Iterator(children_.end()); }
    size_t size() const { return children_.size(); }
    bool empty() const { return children_.empty(); }
    const Node* operator[](size_t i) const { return children_[i]; }

private:
    const std::vector<Node*>& children_;
};

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    virtual bool init();
    ~Node() override;

    // --- scene membership hooks (call the base version when overriding) ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops every action and schedule of this node and of all its descendants.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- children ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // A const node hands out its family const: what is read through it cannot be changed.
    Node* getChildByTag(int tag);
    const Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name);
    const Node* getChildByName(const std::string& name) const;
    // In drawing order (sorted by local z-order, stable by order of adding).
    const std::vector<Node*>& getChildren() { return children_; }
    ConstChildren getChildren() const { return ConstChildren(children_); }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() { return parent_; }
    const Node* getParent() const { return parent_; }
    // The scene at the root of this node's tree, or null when the root is not a scene.
    Scene* getScene();
    const Scene* getScene() const;

    // --- geometry ---
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    // Layers and scenes ignore the anchor for positioning: their bottom left corner sits on the
    // position (scale and rotation still turn about the anchor).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const { return scaleX_; }  // the x scale; equal to y for uniform scales
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);  // clockwise
    float getRotation() const { return rotation_; }

    // Own space -> parent space, and the chain up to the root (the scene, i.e. design units).
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space / in world space (axis-aligned bounds).
    Rect getBoundingBox() const;
    Rect getWorldBoundingBox() const;

    // --- appearance ---
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // True when this node and every ancestor are visible: the one test of whether the player
    // can see a node, for touches, the focus frame and the launcher's keys alike.
    bool isShownWithAncestors() const;
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    // With cascading on, this node's displayed opacity / colour multiplies its children's.
    void setCascadeOpacityEnabled(bool enabled) { setShown(cascadeOpacity_, enabled); }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled) { setShown(cascadeColor_, enabled); }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Own value times what cascading ancestors pass down.
    uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;

    // --- identity and user data ---
    virtual void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    virtual void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // --- actions (see engine/actions/ActionManager.h for their timing) ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling (see engine/core/Scheduler.h) ---
    // update(dt) once per fixed step from the next step on, priority 0.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    // The same, for an update that changes nothing on screen (see Scheduler::scheduleUpdate).
    void scheduleUnseenUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();  // timers and the per-step update
    bool isScheduled(const std::string& key) const;
    // Pause / resume this node's actions and schedules (onExit / onEnter do it too).
    virtual void pause();
    virtual void resume();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

    // --- drawing ---
    // Draws this node and its children: nothing when invisible. Transitions override it.
    virtual void visit(const DrawContext& parentContext);
    // This node's own picture. The base node draws nothing.
    virtual void draw(const DrawContext& context);
    // The context this node draws with, given its parent's.
    DrawContext makeDrawContext(const DrawContext& parentContext) const;
    // How many children, from the first, are drawn below this node (those with z < 0).
    size_t countChildrenBelow() const;

protected:
    // Sets a field the picture shows: a change draws the next frame.
    template <class T>
    void setShown(T& field, const T& value) {
        if (field == value) return;
        field = value;
        pictureChanged();
    }
    static void pictureChanged();

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void reorderChild(Node* child);
    template <typename Fn>
    void forEachChildSafely(Fn fn);

    Node* parent_ = nullptr;
    std::vector<Node*> children_;  // retained, sorted by (localZOrder_, orderOfArrival_)
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    bool running_ = false;
    bool transitionFinished_ = false;
    bool ignoreAnchorForPosition_ = false;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    int tag_ = kInvalidTag;
    std::string name_;
    int localZOrder_ = 0;
    unsigned long long orderOfArrival_ = 0;
    void* userData_ = nullptr;
};

// Calls f(node) for `node` and every node under it in the order visit() draws them: the
// children below it, the node, the children above it. Hidden nodes are visited too; a caller
// that wants only what is shown asks isShownWithAncestors().
template <class NodeType, class Visitor>
void forEachInDrawOrder(NodeType& node, Visitor&& f) {
    using Base = std::conditional_t<std::is_const_v<NodeType>, const Node, Node>;
    Base& self = node;
    const auto& children = self.getChildren();
    const size_t below = self.countChildrenBelow();
    for (size_t i = 0; i < below; ++i) forEachInDrawOrder<Base>(*children[i], f);
    f(self);
    for (size_t i = below; i < children.size(); ++i) forEachInDrawOrder<Base>(*children[i], f);
}

}  // namespace engine
