/*
 * Tracks enabled renderers and lights, layers material values per renderer, and switches render
 * settings by scene. Components add themselves to the global lists in onEnable and remove
 * themselves in onDisable, which keeps the lists in enable order. A value is looked up in the
 * property block first, then in the renderer's own material copy, then in the shared material.
 * Settings stored per scene become current when RenderSettingsSystem hears that the scene is
 * activating. An engine reset replaces all of this global state at once.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <map>

#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/system.h"
#include "engine/core/transform.h"
#include "engine/data/mesh.h"

namespace engine {
namespace {

struct RenderGlobals {
    std::vector<Light*> lights;
    std::vector<Renderer*> renderers;
    RenderSettings settings;
    std::map<std::string, RenderSettings> perScene;
};

RenderGlobals& globals() {
    static RenderGlobals g;
    return g;
}
void resetRender() { globals() = RenderGlobals{}; }
ON_ENGINE_RESET(resetRender)

class RenderSettingsSystem : public System {
public:
    void sceneActivating(Scene& scene) override { RenderSettings::sceneActivated(scene.name()); }
};
ENGINE_SYSTEM(RenderSettingsSystem)

}  // namespace

// Transforms all eight corners and takes their minimum and maximum, since under rotation any
// corner may become an extreme. Bits 0, 1 and 2 of i pick the side on x, y and z: i = 5 gives +x,
// -y, +z.
Bounds Renderer::worldBounds() const {
    const Transform& t = transform();
    const Vector3 c = t.transformPoint(localBounds.center);
    // The box of the transformed local box.
    Vector3 lo = c, hi = c;
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner(localBounds.center.x + ((i & 1) ? 1.0f : -1.0f) * localBounds.extents.x,
                             localBounds.center.y + ((i & 2) ? 1.0f : -1.0f) * localBounds.extents.y,
                             localBounds.center.z + ((i & 4) ? 1.0f : -1.0f) * localBounds.extents.z);
        const Vector3 w = t.transformPoint(corner);
        lo = Vector3::min(lo, w);
        hi = Vector3::max(hi, w);
    }
    Bounds b;
    b.setMinMax(lo, hi);
    return b;
}

bool MeshSlot::set(Renderer& owner, std::string_view name) {
    // The old name goes first, so a failed load leaves the slot without a mesh. The owner's
    // localBounds change only when a mesh was loaded.
    name_.clear();
    if (name.empty()) return true;   // no mesh
    const MeshRef mesh = MeshRef::load(name);
    if (!mesh) return false;
    name_ = std::string(name);
    owner.localBounds = mesh->bounds;
    return true;
}

const Mesh* MeshSlot::get() const { return name_.empty() ? nullptr : MeshRef::load(name_).get(); }

void Renderer::setMaterials(std::vector<std::shared_ptr<Material>> materials) {
    shared_ = std::move(materials);
    // Copies of the former materials must not outlive them; the next ownMaterials call makes new
    // ones from the new list.
    own_.clear();
}

const std::vector<std::shared_ptr<Material>>& Renderer::ownMaterials() {
    // A size mismatch means the copies are not made yet. Later calls return the same copies, so
    // values written to them persist. A null shared entry gets a default material, which keeps the
    // indices aligned.
    if (own_.size() != shared_.size()) {
        own_.clear();
        for (const auto& m : shared_) own_.push_back(m ? Material::copyOf(*m) : std::make_shared<Material>());
    }
    return own_;
}

Material* Renderer::ownMaterial() {
    const auto& own = ownMaterials();
    return own.empty() ? nullptr : own[0].get();
}

float Renderer::effectiveFloat(const Renderer& r, std::string_view name) {
    // Only the first material counts here. With no material at all the result is 0, where
    // findFloat returns nullopt instead.
    if (auto v = r.block_.findFloat(name)) return *v;
    if (!r.own_.empty() && r.own_[0]) return r.own_[0]->getFloat(name);
    return r.shared_.empty() || !r.shared_[0] ? 0.0f : r.shared_[0]->getFloat(name);
}

Color Renderer::effectiveColor(const Renderer& r, std::string_view name) {
    if (auto v = r.block_.findColor(name)) return *v;
    if (!r.own_.empty() && r.own_[0]) return r.own_[0]->getColor(name);
    return r.shared_.empty() || !r.shared_[0] ? Color::white() : r.shared_[0]->getColor(name);
}

std::optional<float> Renderer::findFloat(std::string_view name) const {
    if (auto v = block_.findFloat(name)) return v;
    // A value comes back only if the drawn material has the property, so callers can tell an unset
    // name from a stored zero.
    if (const Material* m = materialFor(name)) return m->getFloat(name);
    return std::nullopt;
}

std::optional<Color> Renderer::findColor(std::string_view name) const {
    if (auto v = block_.findColor(name)) return v;
    if (const Material* m = materialFor(name)) return m->getColor(name);
    return std::nullopt;
}

const Material* Renderer::drawnMaterial() const {
    return !own_.empty() && own_[0] ? own_[0].get() : (!shared_.empty() ? shared_[0].get() : nullptr);
}

const Material* Renderer::materialFor(std::string_view name) const {
    const Material* m = drawnMaterial();
    return m && m->hasProperty(name) ? m : nullptr;
}

void Renderer::onEnable() { globals().renderers.push_back(this); }
void Renderer::onDisable() {
    auto& v = globals().renderers;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
const std::vector<Renderer*>& Renderer::all() { return globals().renderers; }

void Light::onEnable() { globals().lights.push_back(this); }
void Light::onDisable() {
    auto& v = globals().lights;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
const std::vector<Light*>& Light::all() { return globals().lights; }
void Light::ofType(LightType type, std::vector<Light*>& out) {
    out.clear();
    for (Light* l : globals().lights)
        if (l->kind == type) out.push_back(l);
}
void Light::onLayer(int layer, std::vector<Light*>& out) {
    out.clear();
    for (Light* l : globals().lights)
        if (l->object().layer() == layer) out.push_back(l);
}

RenderSettings& RenderSettings::current() { return globals().settings; }
void RenderSettings::setForScene(const std::string& scene, const RenderSettings& s) { globals().perScene[scene] = s; }
void RenderSettings::sceneActivated(const std::string& scene) {
    auto it = globals().perScene.find(scene);
    // This copies the stored settings, so run-time changes through current() do not alter the
    // scene's entry. A scene without an entry keeps whatever settings are current.
    if (it != globals().perScene.end()) globals().settings = it->second;
}

}  // namespace engine
