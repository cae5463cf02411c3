#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

#include "engine/base/Log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(refCount_ > 0);
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

namespace {
AutoreleasePool* g_current = nullptr;
}  // namespace

Ref* Ref::autorelease() {
    if (AutoreleasePool* pool = AutoreleasePool::current()) {
        pool->add(this);
        return this;
    }
    log("an object was autoreleased without an engine context: make an EngineContext first");
    assert(!"an object was autoreleased without an engine context");
    return this;   // kept, never freed: the caller may still use it
}

AutoreleasePool* AutoreleasePool::current() { return g_current; }

AutoreleasePool::AutoreleasePool() {
    assert(!g_current && "one autorelease pool at a time");
    g_current = this;
}

AutoreleasePool::~AutoreleasePool() {
    drain();
    if (g_current == this) g_current = nullptr;
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    // Releasing may free objects whose destructors autorelease others: take the list first and
    // keep draining until nothing new arrived.
    draining_ = true;
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* object : batch) object->release();
    }
    draining_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
