#pragma once
// Base of everything a Ref can point at: scene objects and components. Holds the handle slot and
// the unique id; the core owns the memory.
#include <cstdint>

#include "engine/core/ref.h"

namespace engine {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique within the process, never reused.
    uint64_t id() const { return id_; }
    // True once a destroy was requested (deferred or due); the object still exists until the
    // frame-end pass.
    bool isDestroyMarked() const { return destroyMarked_; }

protected:
    Object();

private:
    friend class RefBase;
    friend struct CoreAccess;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    uint64_t id_ = 0;
    bool destroyMarked_ = false;
};

}  // namespace engine
