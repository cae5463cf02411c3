// Scene transitions: a TransitionScene given to Director::replaceScene runs for its duration
// in game time (update steps), drawing the old ("out") scene and the new ("in") one, then makes
// the in scene the running scene.
//
// While it runs: touch and key input is blocked; the out scene keeps running (its updates and
// actions go on) and the in scene has entered (onEnter at the start, so its actions run too).
// At the end the out scene gets onExit and cleanup and is released, the in scene gets
// onEnterTransitionDidFinish. A transition replaced before it ends finishes at once.
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    TransitionScene() = default;
    ~TransitionScene() override;
    bool initWithDuration(float duration, Scene* inScene);

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    // 0..1 of the duration so far.
    float getProgress() const;
    bool isFinished() const { return finished_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Director use: the scene being left (retained), and taking the in scene over at the end
    // (returns it with one reference for the caller; it stays running).
    void setOutScene(Scene* scene);
    Scene* takeInScene();

protected:
    // Draws `scene` with its whole tree's alpha multiplied by `alpha` (0..1).
    static void visitScene(Scene* scene, const DrawContext& context, float alpha);
    // A rectangle over the whole frame in `color` with `alpha` (0..1).
    static void fillFrame(const DrawContext& context, const Color3B& color, float alpha);

private:
    Scene* inScene_ = nullptr;
    Scene* outScene_ = nullptr;
    float duration_ = 0;
    double elapsed_ = 0;
    bool finished_ = false;
    bool inSceneTaken_ = false;
};

// Out scene fades to a colour (black by default) during the first half; the in scene fades in
// from it during the second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    void visit(const DrawContext& parentContext) override;

private:
    Color3B color_ = Color3B::BLACK;
};

// The in scene is drawn over the out scene with an alpha rising from 0 to 1.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);
    void visit(const DrawContext& parentContext) override;
};

}  // namespace engine
