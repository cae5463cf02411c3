/*
 * Runs the change from one scene to another as a scene of its own. Entering it blocks input and
 * starts the in scene; updates add up the time, and the last one asks the Director to replace the
 * transition with the in scene. Leaving it shuts down the out scene and restores input. The
 * subclasses differ only in how visit turns the shared progress into drawing.
 */
#include "engine/scene/Transition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace engine {

// --- TransitionScene ---

TransitionScene::~TransitionScene() {
    safeRelease(inScene_);
    safeRelease(outScene_);
}

bool TransitionScene::initWithDuration(float duration, Scene* inScene) {
    if (!inScene || !Scene::init()) return false;
    duration_ = std::max(0.0f, duration);
    inScene->retain();
    inScene_ = inScene;
    return true;
}

float TransitionScene::getProgress() const {
    // A zero duration counts as complete, which also avoids dividing by zero.
    if (duration_ <= 0) return 1.0f;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

void TransitionScene::setOutScene(Scene* scene) {
    // Retaining before releasing keeps the scene alive when the same one is set again.
    safeRetain(scene);
    safeRelease(outScene_);
    outScene_ = scene;
}

Scene* TransitionScene::takeInScene() {
    // The flag tells onExit to leave the in scene running. The extra reference is the caller's;
    // the destructor still releases the transition's own.
    inSceneTaken_ = true;
    inScene_->retain();
    return inScene_;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    getEventDispatcher()->setEnabled(false);
    if (outScene_) outScene_->onExitTransitionDidStart();
    if (!inScene_->isRunning()) inScene_->onEnter();
    scheduleUpdate();
}

void TransitionScene::onExit() {
    Scene::onExit();
    getEventDispatcher()->setEnabled(true);
    if (outScene_) {
        if (outScene_->isRunning()) {
            outScene_->onExit();
            outScene_->cleanup();
        }
        // Handing the reference to the autorelease pool and clearing the field keeps the
        // destructor from releasing it a second time.
        outScene_->autorelease();  // dies at the end of this frame
        outScene_ = nullptr;
    }
    // An in scene nobody took over is shut down here, balancing the onEnter given at the start.
    if (!inSceneTaken_ && inScene_->isRunning()) {
        inScene_->onExit();
        inScene_->cleanup();
    }
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    Director::notePictureChanged();   // the scenes fade or cross every step
    if (elapsed_ + kTimeSlack >= duration_) {
        // Set before the Director is called, so a further update cannot ask for the replacement
        // twice.
        finished_ = true;
        Director::getInstance()->replaceScene(inScene_);
    }
}

void TransitionScene::visitScene(Scene* scene, const DrawContext& context, float alpha) {
    if (!scene) return;
    // Works on a copy, so the caller's alpha stays as it was. Alphas multiply: 0.5 inside a
    // context of 0.5 draws at 0.25.
    DrawContext faded = context;
    faded.sceneAlpha = context.sceneAlpha * std::min(1.0f, std::max(0.0f, alpha));
    scene->visit(faded);
}

void TransitionScene::fillFrame(const DrawContext& context, const Color3B& color, float alpha) {
    if (!context.renderer) return;
    float w = static_cast<float>(context.renderer->frameWidth());
    float h = static_cast<float>(context.renderer->frameHeight());
    // Clamped before scaling so the byte cannot wrap; 0.5 gives 127.5, rounded to 128.
    auto a = static_cast<uint8_t>(std::lround(255.0f * std::min(1.0f, std::max(0.0f, alpha))));
    const Vertex vertices[4] = {
        {0, 0, 0, 0, color.r, color.g, color.b, a},
        {w, 0, 0, 0, color.r, color.g, color.b, a},
        {0, h, 0, 0, color.r, color.g, color.b, a},
        {w, h, 0, 0, color.r, color.g, color.b, a},
    };
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    context.renderer->drawTriangles(0, vertices, 4, indices, 6);
}

// --- TransitionFade ---

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new (std::nothrow) TransitionFade();
    if (transition && transition->initWithDuration(duration, scene, color)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    color_ = color;
    return TransitionScene::initWithDuration(duration, scene);
}

void TransitionFade::visit(const DrawContext& parentContext) {
    if (!isVisible()) return;
    float progress = getProgress();
    // The scenes swap while the colour is opaque, which hides the cut: progress 0.25 covers the
    // out scene at 0.5, 0.5 covers fully, and 0.75 covers the in scene at 0.5.
    if (progress < 0.5f) {
        visitScene(getOutScene(), parentContext, 1.0f);
        fillFrame(parentContext, color_, progress * 2.0f);
    } else {
        visitScene(getInScene(), parentContext, 1.0f);
        fillFrame(parentContext, color_, (1.0f - progress) * 2.0f);
    }
}

// --- TransitionCrossFade ---

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionCrossFade();
    if (transition && transition->initWithDuration(duration, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

void TransitionCrossFade::visit(const DrawContext& parentContext) {
    if (!isVisible()) return;
    // The out scene stays at full alpha, so the background does not show through halfway as it
    // would if both scenes were faded.
    visitScene(getOutScene(), parentContext, 1.0f);
    visitScene(getInScene(), parentContext, getProgress());
}

}  // namespace engine
