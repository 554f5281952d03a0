#pragma once
// Transform: position, rotation and scale of a scene object relative to its parent, the ordered
// children, and conversions between local and world space. World values are cached and
// recomputed on demand. Writes are recorded for every registered change consumer (physics and
// navigation sync only what moved).
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

struct Matrix4x4;

enum class Space { Self, World };

class Transform : public Component {
    ENGINE_COMPONENT(Transform, Component)

public:
    Transform();
    Transform(const Transform&) = delete;
    ~Transform() override;

    // World pose
    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    Vector3 euler() const;  // degrees, each in [0, 360)
    void setEuler(const Vector3& degrees);
    // Product of the scales up the chain (exact without rotated non-uniform parents).
    Vector3 lossyScale() const;

    // Local pose
    const Vector3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& q);
    Vector3 localEuler() const;
    void setLocalEuler(const Vector3& degrees);
    const Vector3& localScale() const { return localScale_; }
    void setLocalScale(const Vector3& s);
    void setLocalPositionAndRotation(const Vector3& p, const Quaternion& q);
    void setPositionAndRotation(const Vector3& p, const Quaternion& q);

    // Axes in world space; setting one turns the object to face it.
    Vector3 forward() const;
    void setForward(const Vector3& v);
    Vector3 right() const;
    void setRight(const Vector3& v);
    Vector3 up() const;
    void setUp(const Vector3& v);

    // Hierarchy
    Transform* parent() const { return parent_; }
    SceneObject* parentObject() const;
    // keepWorld (default) keeps the world pose; otherwise the local values stay as they are.
    // Parenting under oneself or a descendant is refused with an engine error.
    void setParent(Transform* newParent, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    Transform& child(size_t index) const { return *children_[index]; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    // Direct child by name, or a path "a/b/c" below this transform; null when none.
    Transform* find(std::string_view nameOrPath) const;
    Transform& root();
    bool isChildOf(const Transform& other) const;
    void detachChildren();

    // Space conversions
    Vector3 transformPoint(const Vector3& p) const;
    Vector3 transformDirection(const Vector3& d) const;  // rotation only
    Vector3 transformVector(const Vector3& v) const;     // rotation and scale
    Vector3 inverseTransformPoint(const Vector3& p) const;
    Vector3 inverseTransformDirection(const Vector3& d) const;
    Vector3 inverseTransformVector(const Vector3& v) const;
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    // Movement
    void translate(const Vector3& delta, Space space = Space::Self);
    void rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    void rotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void lookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());
    void lookAt(const Transform& target, const Vector3& worldUp = Vector3::up());

    // Change consumers: each gets the transforms written since its last drain (and those whose
    // world pose moved with a parent). At most 32 consumers.
    using ConsumerId = int;
    static ConsumerId registerChangeConsumer();
    // Moves the consumer's changed transforms into `out` (cleared first; keeps its capacity).
    static void drainChanges(ConsumerId consumer, std::vector<Transform*>& out);
    bool hasChangedFor(ConsumerId consumer) const { return (changedFor_ >> consumer) & 1u; }
    // Records the descendants for every consumer, this one's own write-back scope or not: for a
    // consumer whose write-back of this transform carries objects it must sync itself.
    void markChildrenMoved();
    // While alive, writes do not mark transforms for this consumer (its own write-backs).
    class ConsumerWriteScope {
    public:
        explicit ConsumerWriteScope(ConsumerId consumer);
        ~ConsumerWriteScope();
        ConsumerWriteScope(const ConsumerWriteScope&) = delete;
        ConsumerWriteScope& operator=(const ConsumerWriteScope&) = delete;

    private:
        uint32_t previous_;
    };

private:
    friend struct CoreAccess;
    void changed();  // local pose written: invalidate caches, record for consumers
    void markSubtree(uint32_t consumerBits);
    void updateWorld() const;
    void attachChild(Transform& c, int index);
    void detachChild(Transform& c);

    Vector3 localPosition_{};
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_ = Quaternion::identity();
    mutable Vector3 worldScale_ = Vector3::one();
    mutable bool worldDirty_ = true;
    uint32_t changedFor_ = 0;
};

}  // namespace engine
