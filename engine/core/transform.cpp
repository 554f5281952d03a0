/*
 * Keeps each object's local pose as the stored truth and derives the world pose from the parent
 * chain when it is read. A write to the local pose ends in changed(), which marks the whole
 * subtree dirty and lists it for the registered consumers; the next world read goes through
 * updateWorld(), which refreshes dirty ancestors first. World setters work the other way, turning
 * a world value into a local one with the parent's refreshed cache. Consumers share one static
 * state of pending lists and a suppression mask, and empty their own list by draining it.
 * Hierarchy edits also keep the scene's root list in step.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/core/reset.h"
#include "engine/math/matrix4x4.h"

namespace engine {
namespace {
// A consumer's id is both its bit in the masks and its index into dirty, which is why 32 is the
// limit.
struct ConsumerState {
    int count = 0;
    uint32_t suppressed = 0;  // consumers whose own writes are in progress
    std::vector<Ref<Transform>> dirty[32];
};
ConsumerState& consumers() {
    static ConsumerState s;
    return s;
}
void resetConsumers() {
    ConsumerState& s = consumers();
    for (auto& list : s.dirty) list.clear();
    s.suppressed = 0;
    // Registered consumers stay: areas register once at start-up.
}
ON_ENGINE_RESET(resetConsumers)

Vector3 divideSafe(const Vector3& a, const Vector3& b) {
    // A zero scale on an axis has no inverse, so that axis becomes 0 instead of infinity or NaN,
    // which would otherwise spread into the stored local pose.
    auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

Transform::Transform() = default;
Transform::~Transform() = default;

// ------------------------------------------------------------------ caches and change marks
void Transform::updateWorld() const {
    // A clean transform can return without looking at its ancestors, because a pose write higher
    // up marks all descendants dirty as well.
    if (!worldDirty_) return;
    if (parent_) {
        parent_->updateWorld();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = Vector3::scale(parent_->worldScale_, localScale_);
        // The local offset is scaled, then rotated, then added. With a parent at x = 10, scale 2
        // and a turn taking +Z to +X, local (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then
        // world (12, 0, 0).
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * Vector3::scale(parent_->worldScale_, localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

void Transform::markSubtree(uint32_t consumerBits) {
    worldDirty_ = true;
    if (consumerBits) {
        ConsumerState& s = consumers();
        // Only bits not yet set in changedFor_ lead to a push, so repeated writes between two
        // drains list the transform once per consumer.
        const uint32_t fresh = consumerBits & ~changedFor_;
        if (fresh) {
            changedFor_ |= fresh;
            for (int i = 0; i < s.count; ++i)
                if ((fresh >> i) & 1u) s.dirty[i].push_back(Ref<Transform>(this));
        }
    }
    // The walk continues even if nothing was fresh here, since a child attached after the last
    // mark may not be listed yet. Parents are pushed before their children.
    for (Transform* c : children_) c->markSubtree(consumerBits);
}

void Transform::changed() {
    ConsumerState& s = consumers();
    // One bit per registered consumer: two consumers give binary 11. Shifting a 32-bit value by 32
    // is undefined, so the full count has its own case.
    const uint32_t all = s.count >= 32 ? 0xffffffffu : ((1u << s.count) - 1u);
    markSubtree(all & ~s.suppressed);
}

// Ignores the suppressed mask on purpose, unlike changed(), and leaves this transform itself
// unlisted. Inside a write scope, changed() hides the descendants from the writing consumer too;
// this call lists them again.
void Transform::markChildrenMoved() {
    const ConsumerState& s = consumers();
    const uint32_t all = s.count >= 32 ? 0xffffffffu : ((1u << s.count) - 1u);
    for (Transform* c : children_) c->markSubtree(all);
}

// Ids count up from 0. Writes made before a consumer registers are not listed for it, because the
// masks cover only the ids handed out so far.
Transform::ConsumerId Transform::registerChangeConsumer() {
    ConsumerState& s = consumers();
    if (s.count >= 32) {
        reportEngineError("more than 32 transform change consumers");
        return 31;
    }
    return s.count++;
}

// Clearing the bit along with the list entry lets the next write list the transform again. Refs
// that no longer resolve are skipped, and an id outside the registered range leaves out empty.
void Transform::drainChanges(ConsumerId consumer, std::vector<Transform*>& out) {
    out.clear();
    ConsumerState& s = consumers();
    if (consumer < 0 || consumer >= s.count) return;
    for (const Ref<Transform>& r : s.dirty[consumer]) {
        if (Transform* t = r.get()) {
            t->changedFor_ &= ~(1u << consumer);
            out.push_back(t);
        }
    }
    s.dirty[consumer].clear();
}

// Saves the whole mask rather than one bit, so nested scopes, even for the same consumer, restore
// exactly what was in force outside them. Scopes must therefore end in reverse order of their
// creation.
Transform::ConsumerWriteScope::ConsumerWriteScope(ConsumerId consumer) : previous_(consumers().suppressed) {
    if (consumer >= 0 && consumer < 32) consumers().suppressed |= 1u << consumer;
}
Transform::ConsumerWriteScope::~ConsumerWriteScope() { consumers().suppressed = previous_; }

// ------------------------------------------------------------------ world pose
Vector3 Transform::position() const {
    updateWorld();
    return worldPosition_;
}
void Transform::setPosition(const Vector3& p) {
    // Inverse of the sum in updateWorld(): subtract the parent's position, undo its rotation, then
    // divide by its scale. The parent is refreshed first because its cached values may be stale.
    if (parent_) {
        parent_->updateWorld();
        localPosition_ = divideSafe(Quaternion::inverse(parent_->worldRotation_) * (p - parent_->worldPosition_),
                                    parent_->worldScale_);
    } else {
        localPosition_ = p;
    }
    changed();
}
Quaternion Transform::rotation() const {
    updateWorld();
    return worldRotation_;
}
void Transform::setRotation(const Quaternion& q) {
    if (parent_) {
        parent_->updateWorld();
        localRotation_ = Quaternion::inverse(parent_->worldRotation_) * q;
    } else {
        localRotation_ = q;
    }
    changed();
}
Vector3 Transform::euler() const { return rotation().eulerAngles(); }
// The angles are stored as a quaternion, so euler() may read back different numbers that describe
// the same rotation.
void Transform::setEuler(const Vector3& degrees) { setRotation(Quaternion::fromEuler(degrees)); }
Vector3 Transform::lossyScale() const {
    updateWorld();
    return worldScale_;
}
// The order of the two calls does not affect the result, as each converts through the parent's
// pose only.
void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& q) {
    setRotation(q);
    setPosition(p);
}

// ------------------------------------------------------------------ local pose
void Transform::setLocalPosition(const Vector3& p) {
    localPosition_ = p;
    changed();
}
void Transform::setLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    changed();
}
Vector3 Transform::localEuler() const { return localRotation_.eulerAngles(); }
void Transform::setLocalEuler(const Vector3& degrees) { setLocalRotation(Quaternion::fromEuler(degrees)); }
void Transform::setLocalScale(const Vector3& s) {
    localScale_ = s;
    changed();
}
// Writes both values before the single changed(), so the subtree is walked once instead of twice.
void Transform::setLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = q;
    changed();
}

// ------------------------------------------------------------------ axes
Vector3 Transform::forward() const { return rotation() * Vector3::forward(); }
Vector3 Transform::right() const { return rotation() * Vector3::right(); }
Vector3 Transform::up() const { return rotation() * Vector3::up(); }
void Transform::setForward(const Vector3& v) { setRotation(Quaternion::lookRotation(v)); }
// The rotation is built from the world axis and not from the current rotation, so any earlier
// twist around v is lost. setUp() does the same.
void Transform::setRight(const Vector3& v) { setRotation(Quaternion::fromToRotation(Vector3::right(), v)); }
void Transform::setUp(const Vector3& v) { setRotation(Quaternion::fromToRotation(Vector3::up(), v)); }

// ------------------------------------------------------------------ hierarchy
SceneObject* Transform::parentObject() const { return parent_ ? &parent_->object() : nullptr; }

// A negative index appends here, whereas setSiblingIndex() treats it as the front. Only the links
// change; marking the moved subtree is left to the caller, as setParent() does with changed().
void Transform::attachChild(Transform& c, int index) {
    c.parent_ = this;
    if (index < 0 || static_cast<size_t>(index) >= children_.size())
        children_.push_back(&c);
    else
        children_.insert(children_.begin() + index, &c);
}

// Afterwards the child is in no list at all, so setParent() goes on to attach it to a new parent
// or add it to a scene's roots.
void Transform::detachChild(Transform& c) {
    children_.erase(std::remove(children_.begin(), children_.end(), &c), children_.end());
    c.parent_ = nullptr;
}

void CoreAccess::attachChild(Transform& parent, Transform& child, int index) {
    parent.attachChild(child, index);
}

void CoreAccess::detachFromParent(Transform& t) {
    if (t.parent_) t.parent_->detachChild(t);
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // A cycle would make the recursive walks and the climbs along parent_ endless, so it is
    // refused before anything is changed.
    if (newParent && (newParent == this || newParent->isChildOf(*this))) {
        reportEngineError("cannot parent " + object().path() + " under itself or its descendant");
        return;
    }
    // The world pose has to be read while the old parent is still linked; after the detach it
    // could no longer be derived.
    const Vector3 p = position();
    const Quaternion q = rotation();
    const Vector3 s = lossyScale();
    SceneObject& self = object();
    Scene* formerScene = self.scene();
    if (parent_)
        parent_->detachChild(*this);
    else
        detail::removeRoot(self);
    if (newParent) {
        newParent->attachChild(*this, -1);
    } else {
        // An object that becomes a root stays in the scene it was in; the active or default scene
        // is used only when it had none.
        Scene* target = formerScene ? formerScene : &detail::activeSceneOrDefault();
        detail::addRoot(*target, self);
    }
    if (keepWorld) {
        if (parent_) {
            parent_->updateWorld();
            localRotation_ = Quaternion::inverse(parent_->worldRotation_) * q;
            localScale_ = divideSafe(s, parent_->worldScale_);
            localPosition_ = divideSafe(Quaternion::inverse(parent_->worldRotation_) * (p - parent_->worldPosition_),
                                        parent_->worldScale_);
        } else {
            localRotation_ = q;
            localScale_ = s;
            localPosition_ = p;
        }
    }
    // Needed even when the world pose is kept, since the local values and the parent have changed
    // and the caches must be rebuilt from them.
    changed();
    detail::refreshActivity(self);
}

int Transform::siblingIndex() const {
    if (parent_) {
        auto& list = parent_->children_;
        return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
    }
    if (Scene* s = object().scene()) {
        auto& roots = CoreAccess::roots(*s);
        return static_cast<int>(std::find(roots.begin(), roots.end(), &object()) - roots.begin());
    }
    return 0;
}

void Transform::setSiblingIndex(int index) {
    auto move = [&](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The limit is the size after the erase: moving the first of three items to index 5 leaves
        // two, so it is inserted at 2, the end. setAsLastSibling() relies on this with its huge
        // index.
        const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), list.size());
        list.insert(list.begin() + static_cast<long>(at), item);
    };
    if (parent_) {
        move(parent_->children_, this);
    } else if (Scene* s = object().scene()) {
        move(CoreAccess::roots(*s), &object());
    }
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

// Takes one path part per round and goes down into the first child with that name. It does not
// backtrack: if two siblings are named "B", "B/Deep" searches only the first. An empty path gives
// null.
Transform* Transform::find(std::string_view nameOrPath) const {
    const Transform* at = this;
    while (!nameOrPath.empty()) {
        const size_t slash = nameOrPath.find('/');
        const std::string_view part = nameOrPath.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->object().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        nameOrPath = nameOrPath.substr(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Each setParent() call removes the child from children_, so the loop takes the last one until
// none is left instead of iterating over a list that shrinks.
void Transform::detachChildren() {
    while (!children_.empty()) children_.back()->setParent(nullptr, true);
}

// ------------------------------------------------------------------ conversions
Vector3 Transform::transformPoint(const Vector3& p) const {
    updateWorld();
    return worldPosition_ + worldRotation_ * Vector3::scale(worldScale_, p);
}
Vector3 Transform::transformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::transformVector(const Vector3& v) const {
    updateWorld();
    return worldRotation_ * Vector3::scale(worldScale_, v);
}
Vector3 Transform::inverseTransformPoint(const Vector3& p) const {
    updateWorld();
    return divideSafe(Quaternion::inverse(worldRotation_) * (p - worldPosition_), worldScale_);
}
Vector3 Transform::inverseTransformDirection(const Vector3& d) const {
    return Quaternion::inverse(rotation()) * d;
}
Vector3 Transform::inverseTransformVector(const Vector3& v) const {
    updateWorld();
    return divideSafe(Quaternion::inverse(worldRotation_) * v, worldScale_);
}
// Multiplies full matrices up the chain, so it keeps the shear that a rotated child gets under a
// non-uniformly scaled parent. transformPoint() uses the cached per-axis scale and can differ in
// that case.
Matrix4x4 Transform::localToWorldMatrix() const {
    updateWorld();
    if (!parent_) return Matrix4x4::trs(localPosition_, localRotation_, localScale_);
    return parent_->localToWorldMatrix() * Matrix4x4::trs(localPosition_, localRotation_, localScale_);
}
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

// ------------------------------------------------------------------ movement
void Transform::translate(const Vector3& delta, Space space) {
    if (space == Space::World)
        setPosition(position() + delta);
    else
        setPosition(position() + transformDirection(delta));
}

void Transform::rotate(const Vector3& eulerDegrees, Space space) {
    const Quaternion q = Quaternion::fromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(const Vector3& axis, float degrees, Space space) {
    const Quaternion q = Quaternion::angleAxis(degrees, axis);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = Quaternion::angleAxis(degrees, axis);
    const Vector3 p = position();
    setPositionAndRotation(point + q * (p - point), q * rotation());
}

void Transform::lookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it was.
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(d, worldUp));
}

void Transform::lookAt(const Transform& target, const Vector3& worldUp) { lookAt(target.position(), worldUp); }

}  // namespace engine
