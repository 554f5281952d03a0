/*
 * Finds references in a cloned tree that still lead back into its source. It first gathers the
 * address of each object and component in the source, then visits the copy's listed fields and
 * looks up their targets in that set.
 */
#include "engine/testing/clone_check.h"

#include <set>

#include "engine/core/methods.h"

namespace engine::test {
namespace {
void collect(const SceneObject& o, std::set<const Object*>& out) {
    out.insert(&o);
    for (size_t i = 0; i < o.componentCount(); ++i) out.insert(&o.componentAt(i));
    for (size_t i = 0; i < o.transform().childCount(); ++i) collect(o.transform().child(i).object(), out);
}

struct Probe {
    const std::set<const Object*>* source;
    std::vector<std::string>* bad;
    std::string where;
};

// Borrows the remap callback as a reader: returning the same reference leaves the field as it was.
// A null reference is not in the set and passes.
RefBase check(const RefBase& r, void* context) {
    auto* p = static_cast<Probe*>(context);
    if (p->source->count(r.object())) p->bad->push_back(p->where);
    return r;
}

void walk(const SceneObject& o, const std::set<const Object*>& source, std::vector<std::string>& bad) {
    for (size_t i = 0; i < o.componentCount(); ++i) {
        Component& c = o.componentAt(i);
        // Following base types also covers inherited fields, reported under the component's
        // concrete type.
        for (const TypeInfo* t = &c.type(); t; t = t->base)
            for (uint32_t f = 0; f < t->fieldCount; ++f) {
                if (!t->fields[f].remap) continue;
                Probe p{&source, &bad, o.path() + "/" + c.type().name + "." + t->fields[f].name};
                t->fields[f].remap(c, &check, &p);
            }
    }
    for (size_t i = 0; i < o.transform().childCount(); ++i) walk(o.transform().child(i).object(), source, bad);
}
}  // namespace

std::vector<std::string> refsIntoSource(const SceneObject& source, const SceneObject& copy) {
    std::set<const Object*> inSource;
    collect(source, inSource);
    std::vector<std::string> bad;
    walk(copy, inSource, bad);
    return bad;
}

}  // namespace engine::test
