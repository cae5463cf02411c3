/*
 * Ties the application object to the open EngineContext, which keeps the pointer getInstance()
 * reads, so the instance can be reached only while a context is open.
 */
#include "engine/core/Application.h"

#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"

namespace engine {

Application::Application() {
    if (EngineContext* context = EngineContext::current()) {
        context->application_ = this;
        return;
    }
    log("an application was made without an engine context: it is nobody's instance");
}

Application::~Application() {
    EngineContext* context = EngineContext::current();
    // An object that never became the instance must not clear another's registration.
    if (context && context->application_ == this) context->application_ = nullptr;
}

Application* Application::getInstance() {
    EngineContext* context = EngineContext::current();
    return context ? context->application_ : nullptr;
}

}  // namespace engine
