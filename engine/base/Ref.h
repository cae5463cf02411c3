// Ref: intrusive reference counting with an autorelease pool.
//
// Every engine object is born with one reference held by its creator. create() functions hand
// that reference to the pool (autorelease) and return the object; the pool is drained once per
// frame after drawing, so an object nobody retained by then is freed. Parents retain children,
// actions retain their targets while running, containers retain what they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();          // deletes the object when the count reaches zero
    Ref* autorelease();      // the current pool releases it once at its next drain
    unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    unsigned refCount_ = 1;
};

// The pool of objects waiting for their deferred release. The engine context makes one and
// drains and ends it with itself; the Director drains it after each drawn frame, tests may
// drain it themselves. An object autoreleased with no context open is the caller's mistake:
// a debug build stops there, a release build logs it and the object is
// never freed.
class AutoreleasePool {
public:
    // The open context's pool, null when none is.
    static AutoreleasePool* current();

    AutoreleasePool();   // the current pool until it ends; one at a time
    ~AutoreleasePool();  // drains first
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void add(Ref* object);
    void drain();              // releases each object once, in the order they were added
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    bool draining_ = false;
};

// Two-step creation shared by every engine class: allocate without throwing, run init(args...),
// autorelease on success, delete and return null on failure.
template <typename T, typename... Args>
T* createWithInit(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

template <typename T>
void safeRelease(T*& object) {
    if (object) {
        object->release();
        object = nullptr;
    }
}

template <typename T>
void safeRetain(T* object) {
    if (object) object->retain();
}

}  // namespace engine
