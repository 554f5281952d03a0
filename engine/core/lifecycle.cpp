// Objects, components and their lifecycle: slots, activation, enable/disable, start sweeps,
// ordered call lists and the destroy pass.
#include <algorithm>
#include <string>

#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/core/instance.h"
#include "engine/core/lifecycle.h"
#include "engine/core/tags.h"
#include "engine/core/time.h"

namespace engine {
using detail::core;

namespace detail {
Core& core() {
    static Core* instance = new Core();  // lives for the process; handles read it at exit too
    return *instance;
}

// ------------------------------------------------------------------ call lists
// Entries are sorted by (order, sequence); a sequence belongs to one component, so a key names
// one component and the list holds at most one entry per key: a removal leaves a hole keeping
// its key, and a later add of that component fills the hole again.
namespace {
// Lower order first; within one order the older sequence goes first, so components of equal order
// run in the order they were created.
bool keyLess(int order, uint64_t sequence, int otherOrder, uint64_t otherSequence) {
    return order != otherOrder ? order < otherOrder : sequence < otherSequence;
}
}  // namespace

std::vector<CallList::Entry>::iterator CallList::find(int order, uint64_t sequence) {
    // The 0 is a dummy, since the key comes in through the capture. The result is the first entry
    // not below the key, which may be the end or another component's entry, so callers compare
    // again.
    return std::lower_bound(items_.begin(), items_.end(), 0, [&](const Entry& e, int) {
        return keyLess(e.order, e.sequence, order, sequence);
    });
}

void CallList::insert(const Entry& e) {
    auto it = find(e.order, e.sequence);
    // Adding a component that is already listed changes nothing, which lets callers add twice
    // without a double call.
    if (it != items_.end() && it->order == e.order && it->sequence == e.sequence)
        it->component = e.component;  // its own hole (or already there)
    else
        items_.insert(it, e);
}

void CallList::add(Component* c) {
    Entry e{c->type().order, CoreAccess::sequence(*c), c};
    if (running_ > 0) {
        pending_.push_back(e);  // joins after the run: nothing is inserted under a running loop
        return;
    }
    insert(e);
}

void CallList::remove(Component* c) {
    // From the back: a component flickering within a run was the last one added.
    for (size_t i = pending_.size(); i-- > 0;)
        if (pending_[i].component == c) {
            pending_.erase(pending_.begin() + static_cast<long>(i));
            return;
        }
    // The order is read from the type again here, so it must not change while a component is
    // listed, or the search misses its entry.
    auto it = find(c->type().order, CoreAccess::sequence(*c));
    // Removing a component that is not listed does nothing; callers rely on that and do not check
    // first.
    if (it == items_.end() || it->component != c) return;
    // Left as a hole (keeping its key, so the list stays sorted) and swept after the next run:
    // removing many entries costs no shifting.
    it->component = nullptr;
    holes_ = true;
}

// Erasing and inserting shift entries, so this must not run while a loop is walking the list.
// Holes go first; a pending component whose hole was swept is then inserted anew at the same
// sorted place.
void CallList::settle() {
    if (holes_) {
        items_.erase(std::remove_if(items_.begin(), items_.end(),
                                    [](const Entry& e) { return e.component == nullptr; }),
                     items_.end());
        holes_ = false;
    }
    for (const Entry& e : pending_) insert(e);
    pending_.clear();
}

// ------------------------------------------------------------------ live / dead
static void addToLists(Component& c) {
    // Both callers make sure the component counts as started first, so no per-frame hook runs
    // ahead of the start step.
    Core& k = core();
    if (c.hasHook(Hook::Frame)) k.frameCalls.add(&c);
    if (c.hasHook(Hook::LateFrame)) k.lateCalls.add(&c);
    if (c.hasHook(Hook::PhysicsStep)) k.physicsCalls.add(&c);
    if (c.hasHook(Hook::Gui)) k.guiCalls.add(&c);
}

static void removeFromLists(Component& c) {
    Core& k = core();
    if (c.hasHook(Hook::Frame)) k.frameCalls.remove(&c);
    if (c.hasHook(Hook::LateFrame)) k.lateCalls.remove(&c);
    if (c.hasHook(Hook::PhysicsStep)) k.physicsCalls.remove(&c);
    if (c.hasHook(Hook::Gui)) k.guiCalls.remove(&c);
}

}  // namespace detail

void detail::eachGuiComponent(void (*fn)(Component& component)) {
    // The mark is checked at call time, because an earlier callback in the same run may have
    // destroyed a later component.
    core().guiCalls.run([fn](Component& c) {
        if (!c.isDestroyMarked()) fn(c);
    });
}

// A component that has not started goes to the start queue, and startSweep lists it afterwards;
// one that has started goes straight back into the call lists.
void detail::componentWentLive(Component& c) {
    if (c.isDestroyMarked()) return;
    if (!c.hasStarted()) {
        if (!CoreAccess::startQueued(c)) {
            CoreAccess::startQueued(c) = true;
            // A new number at each queueing tells old entries from new. Queued as 10, disabled and
            // queued again as 14, the component has two entries, and startSweep accepts only the
            // one with 14.
            CoreAccess::startSequence(c) = core().nextSequence++;
            core().startQueue.push_back({RefBase(&c), c.type().order, CoreAccess::startSequence(c)});
        }
        return;
    }
    addToLists(c);
}

// Takes the component out of scheduling without running a hook, so it can be called at the moment
// of marking and again before freeing.
void detail::componentWentDead(Component& c) {
    if (c.hasStarted()) {
        removeFromLists(c);
    } else if (CoreAccess::startQueued(c)) {
        CoreAccess::startQueued(c) = false;  // its queue entry is stale now
    }
}

// ------------------------------------------------------------------ slots and objects
Object::Object() {
    detail::Core& k = core();
    uint32_t index;
    // Reuses the slot freed last; the table grows only when no slot is free.
    if (!k.freeSlots.empty()) {
        index = k.freeSlots.back();
        k.freeSlots.pop_back();
    } else {
        k.slots.push_back({});
        index = static_cast<uint32_t>(k.slots.size() - 1);
        // push_back may have moved the vector's storage, so the raw pointer and count are
        // refreshed right after it.
        detail::slotTable = k.slots.data();
        detail::slotCount = static_cast<uint32_t>(k.slots.size());
    }
    k.slots[index].object = this;
    slot_ = index;
    // Slot and generation together identify this object; a RefBase stores the same pair.
    generation_ = k.slots[index].generation;
    id_ = k.nextId++;
}

Object::~Object() {
    detail::Core& k = core();
    detail::Slot& s = k.slots[slot_];
    s.object = nullptr;
    // Raising the generation makes references to the old object differ from whatever reuses the
    // slot. On wrap-around the value goes to 1, skipping 0.
    if (++s.generation == 0) s.generation = 1;
    k.freeSlots.push_back(slot_);
}

// A null object leaves the reference at its default, empty state.
RefBase::RefBase(const Object* object) {
    if (object) {
        slot_ = object->slot_;
        generation_ = object->generation_;
    }
}

TypeInfo::TypeInfo(const char* typeName, const TypeInfo* baseType, uint32_t hookMask, CloneFn cloneFn)
    : name(typeName), base(baseType), hooks(hookMask), clone(cloneFn) {
    if (baseType) {
        // Copied once at construction: a base order changed later does not reach types that
        // already exist.
        order = baseType->order;
        // Lets searches go from a base type down to the types below it.
        baseType->derived.push_back(this);
    }
}

// ------------------------------------------------------------------ components
Component::Component() { sequence_ = core().nextSequence++; }
// Of the other component's state only the enabled flag is copied. The copy gets its own object
// slot and a new sequence, so it sorts after the original within the same order.
Component::Component(const Component& other) : Object(), enabled_(other.enabled_) {
    sequence_ = core().nextSequence++;
}
Component::~Component() = default;

const TypeInfo& Component::staticType() {
    // The null base ends the loops that climb from a type to its bases.
    static TypeInfo info("Component", nullptr, 0, nullptr);
    return info;
}
const TypeInfo& Component::type() const { return staticType(); }
// This and the next forwards need an owner, so they are valid only after attachComponent has set
// it.
Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
bool Component::compareTag(std::string_view tag) const { return owner_->compareTag(tag); }

void Component::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Without an active owner, or before waking, just the flag changes; the later activation reads
    // it and enables then.
    if (!owner_ || !owner_->activeInHierarchy() || !woke_) return;
    if (value)
        CoreAccess::enable(*this);
    else
        CoreAccess::disable(*this);
}

void CoreAccess::wake(Component& c) {
    if (c.woke_) return;
    // Set before the hook, so an onWake that turns its object off and on again does not wake the
    // component twice.
    c.woke_ = true;
    // Claimed ahead of onWake, so the hook can already read its own handle.
    detail::claimInstances(c, At::Wake);
    if (c.hasHook(Hook::Wake)) guardedCall(c, "onWake", [&] { c.onWake(); });
}

void CoreAccess::enable(Component& c) {
    // Needs both the component's flag and an active object, and does nothing if the component is
    // already enabled.
    if (c.enableCalled_ || !c.enabled_ || !c.owner_->activeInHierarchy_) return;
    c.enableCalled_ = true;
    detail::claimInstances(c, At::Enable);
    if (c.hasHook(Hook::Enable)) guardedCall(c, "onEnable", [&] { c.onEnable(); });
    // onEnable may have disabled the component again. disable then cleared the flag, and
    // scheduling it here would leave a disabled component running.
    if (c.enableCalled_) detail::componentWentLive(c);
}

void CoreAccess::disable(Component& c) {
    // Pairs the hooks: onDisable runs only after a matching enable step.
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    // Out of the call lists before the hook, so it is unscheduled even if onDisable fails.
    detail::componentWentDead(c);
    if (c.hasHook(Hook::Disable)) guardedCall(c, "onDisable", [&] { c.onDisable(); });
}

void CoreAccess::attachComponent(SceneObject& o, Component* c) {
    c->owner_ = &o;
    // Counts the component for its own type and for each base above it; deleteComponent takes the
    // same steps back.
    for (const TypeInfo* t = &c->type(); t; t = t->base) ++t->liveWithDerived;
    // Remembers the place in the type's instance list, so forgetInstance needs no search.
    c->instanceIndex_ = static_cast<uint32_t>(c->type().instances.size());
    c->type().instances.push_back(c);
    o.components_.push_back(c);
    if (o.activeInHierarchy_) {
        wake(*c);
        // Tested again because onWake may have deactivated the object.
        if (c->enabled_ && o.activeInHierarchy_) enable(*c);
    }
}

void CoreAccess::forgetInstance(Component& c) {
    auto& list = c.type().instances;
    // Swaps with the last entry. Removing A from [A, B, C] moves C to index 0 and stores that
    // index in it, leaving [C, B]. The list therefore has no lasting order, and the check below
    // makes a second call harmless.
    const uint32_t i = c.instanceIndex_;
    if (i < list.size() && list[i] == &c) {
        list[i] = list.back();
        list[i]->instanceIndex_ = i;
        list.pop_back();
    }
}

// Stops at the first instance it meets, in no particular order, so the answer is definite only
// when a single one exists. With several, a null may just mean that the one met was filtered out.
Component* detail::soleInstance(const TypeInfo& type, bool includeInactive) {
    // The one live instance of type or a derived type; found without walking the scenes.
    struct Search {
        static Component* in(const TypeInfo& t) {
            if (!t.instances.empty()) return t.instances.front();
            for (const TypeInfo* d : t.derived)
                if (d->liveWithDerived)
                    if (Component* c = in(*d)) return c;
            return nullptr;
        }
    };
    Component* c = Search::in(type);
    if (!c || c->isDestroyMarked()) return nullptr;
    SceneObject& o = c->object();
    if (CoreAccess::dying(o) || (!includeInactive && !o.activeInHierarchy())) return nullptr;
    Scene* s = o.scene();
    if (!s) return nullptr;  // a template prototype
    if (s->isPersistent()) return c;
    for (Scene* loaded : loadedScenes())
        if (loaded == s) return c;
    return nullptr;  // a scene still loading in the background
}

namespace {
// Position of a component in search order: scene, then the sibling indices down from the root,
// then the component's index on its object. Depth is capped; deeper trees use the walk.
struct SearchKey {
    // A fixed array keeps the key free of allocations.
    static constexpr int kMaxDepth = 24;
    uint32_t scene = 0;
    uint32_t path[kMaxDepth];
    int depth = 0;
    uint32_t component = 0;
};

// False means either that the component does not take part in the search or that its tree is too
// deep; firstInstance has to tell the two apart.
bool searchKey(Component& c, bool includeInactive, SearchKey& key) {
    if (c.isDestroyMarked()) return false;
    SceneObject& o = c.object();
    if (CoreAccess::dying(o) || (!includeInactive && !o.activeInHierarchy())) return false;
    Scene* s = o.scene();
    if (!s) return false;
    auto& loaded = detail::loadedScenes();
    if (s->isPersistent()) {
        // One past the last loaded scene, because visitObjects also walks the persistent scene
        // last.
        key.scene = static_cast<uint32_t>(loaded.size());
    } else {
        auto it = std::find(loaded.begin(), loaded.end(), s);
        // A scene missing from the loaded list is still loading in the background, so its
        // components are not found yet.
        if (it == loaded.end()) return false;
        key.scene = static_cast<uint32_t>(it - loaded.begin());
    }
    int depth = 0;
    for (Transform* t = &o.transform(); t; t = t->parent()) ++depth;
    if (depth > SearchKey::kMaxDepth) return false;
    key.depth = depth;
    int i = depth;
    // Climbs from the object to the root while filling from the back, so path[0] belongs to the
    // root. An object with sibling index 2 under a root with index 1 gives {1, 2}.
    for (Transform* t = &o.transform(); t; t = t->parent()) key.path[--i] = static_cast<uint32_t>(t->siblingIndex());
    auto& comps = CoreAccess::components(o);
    key.component = static_cast<uint32_t>(std::find(comps.begin(), comps.end(), &c) - comps.begin());
    return true;
}

// Has to agree with the depth-first walk of visitObjects: {0, 5} comes before {1}, and {1} before
// {1, 2}.
bool before(const SearchKey& a, const SearchKey& b) {
    if (a.scene != b.scene) return a.scene < b.scene;
    const int n = std::min(a.depth, b.depth);
    for (int i = 0; i < n; ++i)
        if (a.path[i] != b.path[i]) return a.path[i] < b.path[i];
    if (a.depth != b.depth) return a.depth < b.depth;  // an ancestor comes first
    return a.component < b.component;
}
}  // namespace

// Finds the same component a scene walk would find, by comparing keys of the few instances. If
// answered stays false the caller must walk the scenes itself; null with answered true means there
// is none.
Component* detail::firstInstance(const TypeInfo& type, bool includeInactive, bool& answered) {
    answered = false;
    if (type.liveWithDerived > 16) return nullptr;  // many instances: walking is cheaper
    Component* best = nullptr;
    SearchKey bestKey, key;
    bool tooDeep = false;
    struct Visit {
        static void all(const TypeInfo& t, bool inactive, Component*& best, SearchKey& bestKey, SearchKey& key,
                        bool& deep) {
            for (Component* c : t.instances) {
                if (!searchKey(*c, inactive, key)) {
                    // Works out the depth again to learn why the key failed. Inactive or marked
                    // components in deep trees count too, which at worst causes a needless walk.
                    int depth = 0;
                    for (Transform* x = &c->object().transform(); x; x = x->parent()) ++depth;
                    if (depth > SearchKey::kMaxDepth) deep = true;
                    continue;
                }
                if (!best || before(key, bestKey)) {
                    best = c;
                    bestKey = key;
                }
            }
            for (const TypeInfo* d : t.derived)
                if (d->liveWithDerived) all(*d, inactive, best, bestKey, key, deep);
        }
    };
    Visit::all(type, includeInactive, best, bestKey, key, tooDeep);
    // One component without a key could still be the first in order, so the best one found so far
    // proves nothing.
    if (tooDeep) return nullptr;
    answered = true;
    return best;
}

void SceneObject::attach(Component* component) { CoreAccess::attachComponent(*this, component); }

// ------------------------------------------------------------------ scene objects
SceneObject::SceneObject(std::string_view name) : name_(name) {
    // The Transform is attached first and cannot be destroyed alone, so it stays at the front of
    // the components and deleteTree, popping from the back, frees it last.
    transform_ = new Transform();
    CoreAccess::attachComponent(*this, transform_);
}

SceneObject::~SceneObject() = default;

SceneObject* CoreAccess::newObject(std::string_view name) { return new SceneObject(name); }

Ref<SceneObject> SceneObject::create(std::string_view name) {
    SceneObject* o = new SceneObject(name);
    detail::Core& k = core();
    // While a scene is being built, new roots belong to it rather than to the active scene.
    Scene& scene = k.buildingScene ? *k.buildingScene : detail::activeSceneOrDefault();
    // Must come before refreshActivity, which looks up the root's scene to decide whether the
    // object may become active.
    detail::addRoot(scene, *o);
    detail::refreshActivity(*o);
    return Ref<SceneObject>(o);
}

Ref<SceneObject> SceneObject::create(std::string_view name, SceneObject& parent) {
    SceneObject* o = new SceneObject(name);
    // A child gets no root entry; its scene and its activity follow from the parent.
    CoreAccess::attachChild(parent.transform(), o->transform(), -1);
    detail::refreshActivity(*o);
    return Ref<SceneObject>(o);
}

Scene* SceneObject::scene() const {
    // The scene is read from the root alone, so this climbs the parents and costs more in deep
    // trees.
    const SceneObject* o = this;
    while (Transform* p = o->transform().parent()) o = &p->object();
    return o->scene_;
}

const std::string& SceneObject::tag() const { return Tags::name(tagIndex_); }

bool SceneObject::setTag(std::string_view tag) {
    const int index = Tags::index(tag);
    // An unknown tag is reported and the old tag stays.
    if (index < 0) {
        reportEngineError("unknown tag \"" + std::string(tag) + "\" on " + path());
        return false;
    }
    tagIndex_ = index;
    return true;
}

bool SceneObject::compareTag(std::string_view tag) const { return Tags::name(tagIndex_) == tag; }

void SceneObject::setLayer(int layer) {
    // Valid layers are 0 to 31; anything else is reported and the old layer stays.
    if (layer < 0 || layer > 31) {
        reportEngineError("layer " + std::to_string(layer) + " out of range on " + path());
        return;
    }
    layer_ = layer;
}

std::string SceneObject::path() const {
    std::string result = name_;
    // Puts the parents in front one by one, giving "Root/Child/Name".
    for (Transform* p = transform_->parent(); p; p = p->parent()) result = p->object().name() + "/" + result;
    return result;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Records the object's own wish. Under an inactive parent nothing else happens until the
    // parent becomes active.
    activeSelf_ = active;
    detail::refreshActivity(*this);
}

// ------------------------------------------------------------------ activation
namespace {
void activateWalk(SceneObject& o) {
    // Set before any hook, so the hooks see an active object. A component they add is woken by
    // attachComponent at once; when this loop reaches it, wake and enable return early.
    CoreAccess::activeInHierarchy(o) = true;
    auto& comps = CoreAccess::components(o);
    // Goes by index and reads the size each time, because hooks can add components and so move the
    // vector's storage.
    for (size_t i = 0; i < comps.size(); ++i) {
        if (!o.activeInHierarchy()) return;  // deactivated from inside
        Component* c = comps[i];
        CoreAccess::wake(*c);
        if (c->enabled() && o.activeInHierarchy()) CoreAccess::enable(*c);
    }
    Transform& t = o.transform();
    // With children [A, B, C], if A leaves while it is being activated, B moves to index 0 and i
    // stays there for the next turn.
    for (size_t i = 0; i < t.childCount();) {
        if (!o.activeInHierarchy()) return;
        SceneObject& child = t.child(i).object();
        if (child.activeSelf() && !child.activeInHierarchy()) activateWalk(child);
        // A child that left during its own activation (reparented in a wake or enable) moved the
        // later ones up: the same index is then the next child.
        if (i < t.childCount() && &t.child(i).object() == &child) ++i;
    }
}

void deactivateWalk(SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    // Cleared before the hooks, so onDisable sees an inactive object and a nested deactivation
    // returns at once.
    CoreAccess::activeInHierarchy(o) = false;
    auto& comps = CoreAccess::components(o);
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        CoreAccess::disable(*c);
        detail::routinesHostInactive(*c);
    }
    Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i) deactivateWalk(t.child(i).object());
}

// Under a parent, the parent's state is enough, as it already includes those above it. A root
// depends on its scene being live and not unloading.
bool shouldBeActive(const SceneObject& o) {
    if (!o.activeSelf() || CoreAccess::dying(const_cast<SceneObject&>(o))) return false;
    if (Transform* p = o.transform().parent()) return p->object().activeInHierarchy();
    Scene* s = o.scene();
    return s && CoreAccess::live(*s) && !CoreAccess::unloading(*s);
}
}  // namespace

// Call this after changing anything shouldBeActive reads, such as the own flag, the parent or the
// scene. It walks the tree only if the outcome differs from the current state.
void detail::refreshActivity(SceneObject& o) {
    const bool want = shouldBeActive(o);
    if (want && !o.activeInHierarchy())
        activateWalk(o);
    else if (!want && o.activeInHierarchy())
        deactivateWalk(o);
}

// ------------------------------------------------------------------ start sweep
void detail::startSweep() {
    Core& k = core();
    // An onStart can make more components live. They land in the queue, not in the batch being
    // walked, and the next round starts them within the same sweep.
    while (!k.startQueue.empty()) {
        k.startBatch.swap(k.startQueue);
        std::sort(k.startBatch.begin(), k.startBatch.end(), [](const Core::StartEntry& a, const Core::StartEntry& b) {
            return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
        });
        for (size_t i = 0; i < k.startBatch.size(); ++i) {
            auto* c = static_cast<Component*>(k.startBatch[i].component.object());
            // Skips entries whose component was freed, went dead since, or was queued again under
            // a newer sequence.
            if (!c || !CoreAccess::startQueued(*c) || CoreAccess::startSequence(*c) != k.startBatch[i].sequence)
                continue;
            CoreAccess::startQueued(*c) = false;
            if (c->isDestroyMarked() || !c->isActiveAndEnabled() || c->hasStarted()) continue;
            // Set before onStart, so a component that toggles itself there goes to the call lists
            // and not back into the start queue.
            CoreAccess::started(*c) = true;
            detail::claimInstances(*c, At::Start);
            if (c->hasHook(Hook::Start)) guardedCall(*c, "onStart", [&] { c->onStart(); });
            // onStart may have disabled or destroyed the component. If it was disabled and enabled
            // again it is listed already, and this second add falls on the same key.
            if (c->isActiveAndEnabled() && !c->isDestroyMarked()) addToLists(*c);
        }
        k.startBatch.clear();
    }
}

// ------------------------------------------------------------------ destroy
namespace {
// Takes the components out of scheduling at once, while onDisable and onDestroy wait until the
// object is actually destroyed.
void markOne(SceneObject& o) {
    CoreAccess::setDestroyMarked(o);
    for (Component* c : CoreAccess::components(o)) {
        if (!c->isDestroyMarked()) {
            CoreAccess::setDestroyMarked(*c);
            detail::componentWentDead(*c);
        }
    }
}

void markSubtree(SceneObject& o) {
    markOne(o);
    Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i) markSubtree(t.child(i).object());
}

void collectSubtree(SceneObject& o, std::vector<SceneObject*>& out) {
    // A dying object already belongs to a running destroy, so it must not be collected and freed
    // again.
    if (CoreAccess::dying(o)) return;
    // Parents are listed before their children, so their disable and destroy hooks come first.
    out.push_back(&o);
    Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i) collectSubtree(t.child(i).object(), out);
}

void deleteComponent(Component* c) {
    // All bookkeeping comes before the delete, since type() is virtual and the lists need the live
    // component. The counts undo what attachComponent added.
    for (const TypeInfo* t = &c->type(); t; t = t->base) --t->liveWithDerived;
    CoreAccess::forgetInstance(*c);
    detail::componentWentDead(*c);
    detail::routinesHostGone(*c);
    detail::callsHostGone(*c);
    delete c;
}

void deleteTree(SceneObject* o) {
    Transform& t = o->transform();
    while (t.childCount() > 0) {
        // Taken from the back, so no siblings shift, and cut from its parent before the recursion
        // frees it.
        SceneObject* child = &t.child(t.childCount() - 1).object();
        CoreAccess::children(t).pop_back();
        CoreAccess::parent(child->transform()) = nullptr;
        deleteTree(child);
    }
    auto& comps = CoreAccess::components(*o);
    while (!comps.empty()) {
        Component* c = comps.back();
        comps.pop_back();
        deleteComponent(c);
    }
    delete o;
}
}  // namespace

void detail::destroyAllNow(std::vector<SceneObject*>& roots) {
    // Everything in these subtrees is disabled first, then gets its destroy calls, then is freed.
    std::vector<SceneObject*> all;
    std::vector<SceneObject*> taken;  // roots whose subtree this call frees
    for (SceneObject* r : roots) {
        // Also catches duplicates: once a root is collected its objects are dying, so a second
        // mention is skipped.
        if (!r || CoreAccess::dying(*r)) continue;
        const size_t from = all.size();
        collectSubtree(*r, all);
        for (size_t i = from; i < all.size(); ++i) CoreAccess::dying(*all[i]) = true;
        taken.push_back(r);
    }
    // A root inside another one's subtree goes with that one, whichever was asked for first.
    std::erase_if(taken, [](SceneObject* r) {
        // With a child asked for before its parent, both end up in taken, while the parent's
        // collection skips the child. Dropping the child here leaves it to deleteTree of the
        // parent, which frees it once.
        const Transform* p = r->transform().parent();
        return p && CoreAccess::dying(p->object());
    });
    // Marks the whole set before the first hook, so a hook sees which neighbours are going too.
    for (SceneObject* o : all) markOne(*o);
    for (SceneObject* o : all) {
        CoreAccess::activeInHierarchy(*o) = false;
        // Fetches the list on each turn, because a hook may add components to the object.
        for (size_t i = 0; i < CoreAccess::components(*o).size(); ++i) {
            Component* c = CoreAccess::components(*o)[i];
            CoreAccess::disable(*c);
            detail::routinesHostGone(*c);
        }
    }
    for (SceneObject* o : all) {
        for (size_t i = 0; i < CoreAccess::components(*o).size(); ++i) {
            Component* c = CoreAccess::components(*o)[i];
            // A hook may have called destroyNow on this component. That ran its onDestroy but left
            // the freeing to this function, as the object is dying.
            if (CoreAccess::destroyCalled(*c)) continue;
            CoreAccess::destroyCalled(*c) = true;
            // A component that never woke gets no onDestroy.
            if (CoreAccess::woke(*c) && c->hasHook(Hook::Destroy))
                guardedCall(*c, "onDestroy", [&] { c->onDestroy(); });
            // Called a second time because hooks have run since the first call.
            detail::routinesHostGone(*c);
        }
    }
    // Freed last to first, so whole scenes detach their roots from the back in constant time.
    for (size_t i = taken.size(); i-- > 0;) {
        SceneObject* r = taken[i];
        // The root of a destroyed subtree may still hang under a living parent, which has to let
        // go of it before it is freed.
        if (r->transform().parent()) {
            CoreAccess::detachFromParent(r->transform());
        } else {
            detail::removeRoot(*r);
        }
        deleteTree(r);
    }
}

void destroy(SceneObject& object) {
    if (object.isDestroyMarked()) return;
    // The whole subtree is marked but only its top is queued, since destroyAllNow collects the
    // rest. The memory stays valid until the destroy pass.
    markSubtree(object);
    core().destroyObjects.push_back(RefBase(&object));
}

void destroy(Component& component) {
    if (&component == &component.transform()) {
        reportEngineError("cannot destroy the Transform of " + component.object().path() +
                          "; destroy the object instead");
        return;
    }
    if (component.isDestroyMarked()) return;
    CoreAccess::setDestroyMarked(component);
    detail::componentWentDead(component);
    core().destroyComponents.push_back(RefBase(&component));
}

void destroy(SceneObject& object, float seconds) {
    detail::Core& k = core();
    // Holds a reference instead of a pointer, so a target freed before its time is simply skipped.
    // The sequence orders requests that fall due at the same time.
    k.timedDestroys.push_back({static_cast<double>(time()) + seconds, k.nextSequence++, RefBase(&object)});
}

void destroy(Component& component, float seconds) {
    if (&component == &component.transform()) {
        destroy(component);  // reports
        return;
    }
    detail::Core& k = core();
    k.timedDestroys.push_back({static_cast<double>(time()) + seconds, k.nextSequence++, RefBase(&component)});
}

static void destroyComponentNow(Component& c) {
    // Stops a second destroy from inside the component's own onDisable or onDestroy path once the
    // destroy step has begun.
    if (CoreAccess::destroyCalled(c)) return;
    CoreAccess::setDestroyMarked(c);
    // Disabled first, so an enabled component gets onDisable before onDestroy.
    CoreAccess::disable(c);
    detail::routinesHostGone(c);
    if (CoreAccess::woke(c)) {
        CoreAccess::destroyCalled(c) = true;
        if (c.hasHook(Hook::Destroy)) guardedCall(c, "onDestroy", [&] { c.onDestroy(); });
    } else {
        CoreAccess::destroyCalled(c) = true;
    }
    SceneObject& o = c.object();
    if (CoreAccess::dying(o)) return;  // freed with its object
    auto& comps = CoreAccess::components(o);
    auto it = std::find(comps.begin(), comps.end(), &c);
    // Taken off the object before it is freed, so the object's list holds no dangling pointer.
    if (it != comps.end()) comps.erase(it);
    deleteComponent(&c);
}

void destroyNow(SceneObject& object) {
    // A dying object is already being freed further up the call chain.
    if (CoreAccess::dying(object)) return;
    std::vector<SceneObject*> one{&object};
    detail::destroyAllNow(one);
}

void destroyNow(Component& component) {
    if (&component == &component.transform()) {
        destroy(component);  // reports
        return;
    }
    destroyComponentNow(component);
}

void detail::markDueTimedDestroys() {
    Core& k = core();
    if (k.timedDestroys.empty()) return;
    const double now = time();
    // Fire in due order; a destroy may schedule more (they wait for a later frame).
    std::sort(k.timedDestroys.begin(), k.timedDestroys.end(),
                     [](const Core::TimedDestroy& a, const Core::TimedDestroy& b) {
                         return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
                     });
    // The small tolerance absorbs rounding in the sum of time and delay: an entry due at 2.0000005
    // fires at time 2.0.
    size_t fired = 0;
    while (fired < k.timedDestroys.size() && k.timedDestroys[fired].due <= now + 1e-6) ++fired;
    for (size_t i = 0; i < fired; ++i) {
        Object* o = k.timedDestroys[i].target.object();
        if (!o) continue;
        // The reference knows only the base Object, so the cast finds out which destroy to call.
        if (auto* so = dynamic_cast<SceneObject*>(o))
            destroy(*so);
        else if (auto* c = dynamic_cast<Component*>(o))
            destroy(*c);
    }
    k.timedDestroys.erase(k.timedDestroys.begin(), k.timedDestroys.begin() + static_cast<long>(fired));
}

void detail::destroyPass() {
    Core& k = core();
    // A call from inside a hook returns here; the outer loop picks up whatever that hook
    // requested.
    if (k.destroyPassRunning) return;
    k.destroyPassRunning = true;
    std::vector<RefBase> objects;
    std::vector<RefBase> components;
    // Repeats until both queues are empty, since destroy hooks may request further destroys. Hooks
    // that keep requesting new ones would keep the loop going.
    while (!k.destroyObjects.empty() || !k.destroyComponents.empty()) {
        // Moves the requests into local lists, so new ones go to the emptied queues and do not
        // disturb the loops below.
        objects.swap(k.destroyObjects);
        components.swap(k.destroyComponents);
        if (!objects.empty()) {
            std::vector<SceneObject*> roots;
            for (const RefBase& r : objects)
                if (auto* o = static_cast<SceneObject*>(r.object())) roots.push_back(o);
            // A request inside another requested subtree goes with its ancestor.
            destroyAllNow(roots);
        }
        // Runs after the objects, so a component freed along with its object resolves to null here
        // and is not freed twice.
        for (const RefBase& r : components)
            if (auto* c = static_cast<Component*>(r.object())) destroyComponentNow(*c);
        objects.clear();
        components.clear();
    }
    k.destroyPassRunning = false;
}

// ------------------------------------------------------------------ lookups
void detail::visitObjects(bool includeInactive, ObjectVisitor fn, void* context) {
    // Visits a parent before its children and stops as soon as the visitor returns true. If
    // inactive objects are left out, their whole subtree is skipped, as nothing below them can be
    // active.
    struct Walk {
        static bool visit(SceneObject& o, bool inactive, ObjectVisitor f, void* ctx) {
            if (!inactive && !o.activeInHierarchy()) return false;
            if (CoreAccess::dying(o)) return false;
            if (f(o, ctx)) return true;
            Transform& t = o.transform();
            for (size_t i = 0; i < t.childCount(); ++i)
                if (visit(t.child(i).object(), inactive, f, ctx)) return true;
            return false;
        }
    };
    auto scan = [&](Scene& s) {
        auto& roots = CoreAccess::roots(s);
        for (size_t i = 0; i < roots.size(); ++i)
            if (Walk::visit(*roots[i], includeInactive, fn, context)) return true;
        return false;
    };
    for (Scene* s : loadedScenes())
        if (scan(*s)) return;
    // The persistent scene comes last, matching the scene number searchKey gives it.
    scan(persistentScene());
}

SceneObject* findObject(std::string_view nameOrPath) {
    // The visitor is a plain function pointer, so the name and the result travel through this
    // struct on the stack.
    struct Ctx {
        std::string_view name;
        SceneObject* found = nullptr;
    } ctx{nameOrPath};
    const size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        detail::visitObjects(
            false,
            [](SceneObject& o, void* c) {
                auto* x = static_cast<Ctx*>(c);
                if (o.name() != x->name) return false;
                x->found = &o;
                return true;
            },
            &ctx);
        return ctx.found;
    }
    // A path names a root, then children below it.
    const std::string_view rootName = nameOrPath.substr(0, slash);
    // "A/B/C" looks for a root named A and then for "B/C" below it.
    const std::string_view rest = nameOrPath.substr(slash + 1);
    auto tryScene = [&](Scene& s) -> SceneObject* {
        for (size_t i = 0; i < s.rootCount(); ++i) {
            SceneObject& r = s.root(i);
            // Roots may share a name, so a failed path goes on to the next match instead of ending
            // the search.
            if (r.name() != rootName || !r.activeInHierarchy()) continue;
            if (Transform* t = r.transform().find(rest))
                if (t->object().activeInHierarchy()) return &t->object();
        }
        return nullptr;
    };
    for (Scene* s : detail::loadedScenes())
        if (SceneObject* o = tryScene(*s)) return o;
    return tryScene(detail::persistentScene());
}

SceneObject* findWithTag(std::string_view tag) {
    // An unknown tag is reported, which sets a misspelt tag apart from a known one that no active
    // object carries.
    if (Tags::index(tag) < 0) {
        reportEngineError("unknown tag \"" + std::string(tag) + "\" in a lookup");
        return nullptr;
    }
    struct Ctx {
        std::string_view tag;
        SceneObject* found = nullptr;
    } ctx{tag};
    detail::visitObjects(
        false,
        [](SceneObject& o, void* c) {
            auto* x = static_cast<Ctx*>(c);
            if (!o.compareTag(x->tag)) return false;
            x->found = &o;
            return true;
        },
        &ctx);
    return ctx.found;
}

void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) {
    if (Tags::index(tag) < 0) {
        reportEngineError("unknown tag \"" + std::string(tag) + "\" in a lookup");
        return;
    }
    struct Ctx {
        std::string_view tag;
        // Matches are appended and earlier contents stay, so a caller that reuses a vector has to
        // clear it first.
        std::vector<SceneObject*>* out;
    } ctx{tag, &out};
    detail::visitObjects(
        false,
        [](SceneObject& o, void* c) {
            auto* x = static_cast<Ctx*>(c);
            if (o.compareTag(x->tag)) x->out->push_back(&o);
            // Returning false keeps the walk going, so later matches are collected too.
            return false;
        },
        &ctx);
}

// Includes inactive objects, leaves out dying ones, and appends to what out already holds.
void allObjects(std::vector<SceneObject*>& out) {
    detail::visitObjects(
        true,
        [](SceneObject& o, void* c) {
            static_cast<std::vector<SceneObject*>*>(c)->push_back(&o);
            return false;
        },
        &out);
}

}  // namespace engine
