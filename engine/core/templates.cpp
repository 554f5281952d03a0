/*
 * Turns registered builder functions into dormant prototypes and deep-copies object trees, whether
 * prototypes or live objects. A create call by name gets its prototype from the shared state,
 * building it on first use, and then takes the same path as a create call on an object. That path
 * copies the whole tree while noting original-to-copy pairs, sorts the pairs, redirects handles
 * through them, attaches and poses the root, and refreshes activity last. This order matters:
 * handles may point forward in the tree, and waking code should meet a finished copy.
 */
#include "engine/core/templates.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/builder_registry.h"
#include "engine/core/errors.h"
#include "engine/core/methods.h"
#include "engine/core/reset.h"

namespace engine {
namespace {
// Builders and the prototypes made from them. The transparent comparator of the map lets a
// string_view be looked up without building a string.
struct TemplateState {
    detail::BuilderRegistry<TemplateBuilder> builders{"template", "ENGINE_TEMPLATE_OVERRIDE"};
    std::map<std::string, Ref<SceneObject>, std::less<>> prototypes;
};
// Created on first call, because registrations run during static initialization, where the order
// between source files is not fixed. The state is not deleted, so it also outlives static
// destruction.
TemplateState& templateState() {
    static TemplateState* s = new TemplateState();
    return *s;
}

// Drops the prototypes but keeps the builders: registrations run once per process, so a later get
// must still be able to build again. The live roots are collected first, and the map is emptied
// before they are destroyed, so no entry refers to an object being torn down.
void resetTemplates() {
    std::vector<SceneObject*> roots;
    for (auto& [name, ref] : templateState().prototypes)
        if (SceneObject* o = ref.get()) roots.push_back(o);
    templateState().prototypes.clear();
    detail::destroyAllNow(roots);
}
ON_ENGINE_RESET(resetTemplates, 100)

using Map = std::vector<std::pair<RefBase, RefBase>>;

// Looks a handle up by binary search, so the map must already be sorted by its first member. A
// handle without an entry, such as one to an object outside the copied tree, comes back unchanged.
RefBase remapThroughMap(const RefBase& original, void* context) {
    const Map& map = *static_cast<const Map*>(context);
    auto it = std::lower_bound(map.begin(), map.end(), original,
                               [](const std::pair<RefBase, RefBase>& e, const RefBase& r) { return e.first < r; });
    return it != map.end() && it->first == original ? it->second : original;
}

// Copies one object and then its children recursively, adding a pair for each object, Transform
// and copied component. The result is still unattached and its handles still point at the
// originals until remapTree has run.
SceneObject* copyTree(const SceneObject& src, Map& map, bool& failed) {
    SceneObject* copy = CoreAccess::newObject(src.name());
    SceneObject& s = const_cast<SceneObject&>(src);
    copy->setLayer(src.layer());
    copy->setTag(src.tag());
    if (!src.activeSelf()) copy->setActive(false);
    Transform& t = copy->transform();
    t.setLocalPositionAndRotation(src.transform().localPosition(), src.transform().localRotation());
    t.setLocalScale(src.transform().localScale());
    map.emplace_back(RefBase(&s), RefBase(copy));
    map.emplace_back(RefBase(&s.transform()), RefBase(&t));
    for (size_t i = 0; i < src.componentCount(); ++i) {
        Component& c = src.componentAt(i);
        // The new object's own Transform was filled above, so it is not cloned again. Components
        // already marked for destruction are left out of the copy.
        if (&c == &s.transform() || c.isDestroyMarked()) continue;
        // A type without a clone function costs the copy just this component; the rest of the tree
        // is still copied.
        if (!c.type().clone) {
            reportEngineError(std::string("cannot copy component ") + c.type().name + " of " + src.path());
            failed = true;
            continue;
        }
        Component* cc = c.type().clone(c);
        CoreAccess::attachComponent(*copy, cc);
        map.emplace_back(RefBase(&c), RefBase(cc));
    }
    for (size_t i = 0; i < src.transform().childCount(); ++i) {
        SceneObject* child = copyTree(src.transform().child(i).object(), map, failed);
        // Children are appended in source order, so child indices in the copy match those of the
        // source.
        CoreAccess::attachChild(t, child->transform(), -1);
    }
    return copy;
}

// Runs on the finished copy, since a handle may point to a sibling or child that is copied later
// than its holder.
void remapTree(SceneObject& o, Map& map) {
    for (size_t i = 0; i < o.componentCount(); ++i) {
        Component& c = o.componentAt(i);
        // Walks up the base types so that handles declared in a base component are redirected as
        // well.
        for (const TypeInfo* t = &c.type(); t; t = t->base)
            for (uint32_t f = 0; f < t->fieldCount; ++f)
                if (t->fields[f].remap) t->fields[f].remap(c, &remapThroughMap, &map);
    }
    for (size_t i = 0; i < o.transform().childCount(); ++i) remapTree(o.transform().child(i).object(), map);
}

// Shared by the create overloads. Position and rotation must be both null or both set, because
// rotation is dereferenced whenever position is given.
Ref<SceneObject> clone(const SceneObject& source, Transform* parent, bool keepWorld, const Vector3* position,
                       const Quaternion* rotation) {
    Map map;
    bool failed = false;
    // The tree is copied completely before the root gets a parent, so a parent inside the source
    // tree does not make the recursion copy its own output.
    SceneObject* copy = copyTree(source, map, failed);
    // remapThroughMap searches with lower_bound, which needs this order.
    std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    remapTree(*copy, map);
    copy->setName(source.name() + " (Clone)");
    Transform& t = copy->transform();
    detail::Core& k = detail::core();
    if (parent) {
        CoreAccess::attachChild(*parent, t, -1);
    } else {
        // A parentless copy goes to the scene in buildingScene when that is set, otherwise to the
        // active one.
        Scene& scene = k.buildingScene ? *k.buildingScene : detail::activeSceneOrDefault();
        detail::addRoot(scene, *copy);
    }
    // World poses are set after attaching, since they depend on the parent. An explicit pose wins
    // over keepWorld and leaves the local scale as copied.
    if (position) {
        t.setPositionAndRotation(*position, *rotation);
    } else if (keepWorld && parent) {
        t.setPositionAndRotation(source.transform().position(), source.transform().rotation());
        Vector3 ls = source.transform().lossyScale();
        Vector3 ps = parent->lossyScale();
        // Divides out the parent's scale per axis: a source scale of 2 under a parent scale of 4
        // gives a local scale of 0.5. An axis where the parent has scale 0 gets 0 instead of a
        // division by zero.
        t.setLocalScale({ps.x != 0 ? ls.x / ps.x : 0, ps.y != 0 ? ls.y / ps.y : 0, ps.z != 0 ? ls.z / ps.z : 0});
    }
    (void)failed;
    // Comes last so that components wake with their final name, parent, pose and handles.
    detail::refreshActivity(*copy);
    return Ref<SceneObject>(copy);
}
}  // namespace

void Templates::registerBuilder(std::string_view name, TemplateBuilder builder, const char* file, int line) {
    templateState().builders.add(name, builder, detail::registrationPlace(file, line), false);
}

void Templates::overrideBuilder(std::string_view name, TemplateBuilder builder, const char* file, int line) {
    templateState().builders.add(name, builder, detail::registrationPlace(file, line), true);
}

bool Templates::exists(std::string_view name) { return templateState().builders.contains(name); }

std::vector<std::string> Templates::registeredNames() { return templateState().builders.names(); }

// Returns the stored prototype while it is alive. If its handle has gone empty, the builder runs
// again and the entry is replaced.
SceneObject* Templates::get(std::string_view name) {
    TemplateState& s = templateState();
    auto p = s.prototypes.find(name);
    if (p != s.prototypes.end())
        if (SceneObject* o = p->second.get()) return o;
    TemplateBuilder builder = s.builders.find(name);
    if (!builder) {
        reportEngineError("unknown template \"" + std::string(name) + "\"");
        return nullptr;
    }
    // Built outside every scene, so it never wakes.
    SceneObject* root = CoreAccess::newObject(name);
    try {
        // A standard exception from the builder is reported, and the root is kept with whatever
        // was added up to then.
        builder(*root);
    } catch (const std::exception& e) {
        reportEngineError("exception in the builder of template " + std::string(name) + ": " + e.what());
    }
    s.prototypes[std::string(name)] = Ref<SceneObject>(root);
    return root;
}

Ref<SceneObject> create(const SceneObject& source) { return clone(source, nullptr, false, nullptr, nullptr); }

Ref<SceneObject> create(const SceneObject& source, Transform* parent, bool keepWorld) {
    return clone(source, parent, keepWorld, nullptr, nullptr);
}

Ref<SceneObject> create(const SceneObject& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return clone(source, parent, false, &position, &rotation);
}

Ref<SceneObject> create(std::string_view templateName) {
    SceneObject* p = Templates::get(templateName);
    // get has already reported an unknown name, so the empty handle is returned without a second
    // error.
    return p ? create(*p) : Ref<SceneObject>();
}

Ref<SceneObject> create(std::string_view templateName, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    SceneObject* p = Templates::get(templateName);
    return p ? create(*p, position, rotation, parent) : Ref<SceneObject>();
}

}  // namespace engine
