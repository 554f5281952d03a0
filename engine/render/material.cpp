/*
 * Keeps a registry of materials by name, filled from two sides: JSON documents read at the first
 * lookup, and materials built in code. A lookup asks the registry first; on a miss readMaterial
 * builds a Material, and readProperty puts the declared properties into its defaults.
 * ContentMaterials remembers which registered names came from content, so a content reset drops
 * just those, while resetMaterials empties the whole registry. Reads by name on a Material try its
 * set values, then the declared defaults, then a fixed fallback.
 */
#include "engine/render/material.h"

#include <algorithm>

#include "engine/core/reset.h"
#include "engine/data/assets.h"
#include "engine/data/content.h"
#include "engine/data/json.h"

namespace engine {
namespace {

// std::less<> lets find take a string_view without building a std::string. The map is one owner
// among others: whoever holds the shared_ptr keeps a material alive after its entry is erased.
std::map<std::string, std::shared_ptr<Material>, std::less<>>& registry() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> r;
    return r;
}
void resetMaterials() { registry().clear(); }
ON_ENGINE_RESET(resetMaterials)

constexpr const char* kFolder = "materials";

// Materials read from content go with the content (a new root, a content reset); ones created
// in code stay until the engine reset.
class ContentMaterials final : content_detail::Resettable {
public:
    static ContentMaterials& get() {
        static ContentMaterials c;
        return c;
    }
    // Must be called for each name registered from a file: a name left out would survive a content
    // reset and go on serving the old data.
    void loaded(const std::string& name) { names_.push_back(name); }
    void resetContent() override {
        for (const std::string& n : names_) registry().erase(n);
        names_.clear();
    }
    // A material created in code under a content name is no longer the content's.
    void replaced(std::string_view name) { std::erase(names_, name); }

private:
    ContentMaterials() = default;
    // May hold a name twice, since resetMaterials empties the registry but not this list. That
    // does no harm: erasing an absent name does nothing, and replaced() removes all equal entries.
    std::vector<std::string> names_;
};

// `out` must have room for `most` floats. Elements beyond the array's size are not touched, so the
// caller's initial values act as defaults. On failure `out` may be partly written: [0, "up"]
// stores the 0 before the text is refused.
bool readNumbers(const JsonValue& v, float* out, std::size_t least, std::size_t most, std::string& why,
                 std::string_view what) {
    if (!v.isArray() || v.size() < least || v.size() > most) {
        why = std::string(what) + " needs " + std::to_string(least) +
              (least == most ? "" : " to " + std::to_string(most)) + " numbers";
        return false;
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].isNumber()) {
            why = std::string(what) + " holds something that is not a number";
            return false;
        }
        out[i] = static_cast<float>(v[i].asDouble());
    }
    return true;
}

// One declared property into `defaults`; false with `why` when its form is unknown.
bool readProperty(const std::string& name, const JsonValue& v, PropertyValues& defaults, std::string& why) {
    // Begins each message, so a two-number colour for _Color reads "property '_Color' colour needs
    // 3 to 4 numbers".
    const std::string where = "property '" + name + "'";
    if (v.isNumber()) {
        defaults.setFloat(name, static_cast<float>(v.asDouble()));
        return true;
    }
    if (!v.isObject() || v.size() == 0) {
        why = where + " is neither a number nor an object";
        return false;
    }
    // The object forms are told apart by key, tried in the order color, vector, texture; the first
    // one present decides and the rest are ignored.
    if (const JsonValue* c = v.find("color")) {
        // Alpha starts at 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1).
        float f[4] = {0, 0, 0, 1};
        if (!readNumbers(*c, f, 3, 4, why, where + " colour")) return false;
        defaults.setColor(name, Color(f[0], f[1], f[2], f[3]));
        return true;
    }
    if (const JsonValue* vec = v.find("vector")) {
        // Components not given stay 0: [3, 4] becomes (3, 4, 0, 0).
        float f[4] = {0, 0, 0, 0};
        if (!readNumbers(*vec, f, 2, 4, why, where + " vector")) return false;
        defaults.setVector(name, Vector4(f[0], f[1], f[2], f[3]));
        return true;
    }
    if (const JsonValue* t = v.find("texture")) {
        const std::string* texture = t->stringPtr();
        if (!texture) {
            why = where + " texture is not a name";
            return false;
        }
        defaults.setTexture(name, *texture);
        // Shared by offset and scale: each read demands exactly two numbers, so nothing of the
        // first is left in the second.
        float f[2] = {0, 0};
        if (const JsonValue* o = v.find("offset")) {
            if (!readNumbers(*o, f, 2, 2, why, where + " offset")) return false;
            defaults.setTextureOffset(name, Vector2(f[0], f[1]));
        }
        if (const JsonValue* sc = v.find("scale")) {
            if (!readNumbers(*sc, f, 2, 2, why, where + " scale")) return false;
            defaults.setTextureScale(name, Vector2(f[0], f[1]));
        }
        return true;
    }
    why = where + " has none of color, vector, texture";
    return false;
}

// The material of `content/materials/<name>.json`, or null (an engine error when `missingIsError`
// or when the file exists but is malformed).
std::shared_ptr<Material> readMaterial(std::string_view name, bool missingIsError) {
    // The quiet path turns away unsafe names and absent files before readAssetDocument can report
    // them. The name is tested first, so no path is built from an unsafe one.
    if (!missingIsError && (!Content::isSafeName(name) ||
                            !Content::exists(std::string(kFolder) + "/" + std::string(name) + ".json")))
        return nullptr;
    std::optional<JsonValue> doc = asset_detail::readAssetDocument(kFolder, name);
    if (!doc) return nullptr;
    std::string shader = "Standard";
    if (const JsonValue* s = doc->find("shader")) {
        if (!s->stringPtr()) {
            asset_detail::reportBadAsset(kFolder, name, "the shader is not a name");
            return nullptr;
        }
        shader = *s->stringPtr();
    }
    auto m = std::make_shared<Material>(std::string(name), shader);
    if (const JsonValue* props = doc->find("properties")) {
        // `why` is also the stop signal. The result of readProperty can be ignored because each of
        // its failures fills `why`, which ends the loop, so one document reports at most one bad
        // property.
        std::string why = props->isObject() ? "" : "properties is not an object";
        for (std::size_t i = 0; why.empty() && i < props->size(); ++i)
            readProperty(props->keys()[i], (*props)[i], m->defaults(), why);
        if (!why.empty()) {
            asset_detail::reportBadAsset(kFolder, name, why);
            return nullptr;
        }
    }
    if (const JsonValue* q = doc->find("renderQueue")) {
        if (!q->isNumber()) {
            asset_detail::reportBadAsset(kFolder, name, "renderQueue is not a number");
            return nullptr;
        }
        // The cast drops a fraction. A negative number acts like a missing key: queue() then goes
        // by the shader name.
        m->renderQueue = static_cast<int>(q->asDouble());
    }
    if (const JsonValue* keys = doc->find("keywords")) {
        for (std::size_t i = 0; keys->isArray() && i < keys->size(); ++i) {
            if (!(*keys)[i].stringPtr()) {
                asset_detail::reportBadAsset(kFolder, name, "a keyword is not a name");
                return nullptr;
            }
            m->enableKeyword(*(*keys)[i].stringPtr());
        }
        if (!keys->isArray()) {
            asset_detail::reportBadAsset(kFolder, name, "keywords is not a list");
            return nullptr;
        }
    }
    return m;
}

// A failed read is not remembered, so the next lookup tries the content again. An empty name gives
// null without an error, even for load(), unless a material was created under it.
std::shared_ptr<Material> lookUp(std::string_view name, bool missingIsError) {
    auto it = registry().find(name);
    if (it != registry().end()) return it->second;
    if (name.empty()) return nullptr;
    std::shared_ptr<Material> m = readMaterial(name, missingIsError);
    if (!m) return nullptr;
    registry().emplace(std::string(name), m);
    ContentMaterials::get().loaded(std::string(name));
    return m;
}

// Builds a std::string key only when the name is new; otherwise the value is overwritten in place.
template <class M, class V>
void put(M& map, std::string_view name, const V& v) {
    auto it = map.find(name);
    if (it == map.end()) map.emplace(std::string(name), v);
    else it->second = v;
}

}  // namespace

void PropertyValues::setFloat(std::string_view n, float v) { put(floats_, n, v); }
void PropertyValues::setColor(std::string_view n, const Color& c) { put(colors_, n, c); }
void PropertyValues::setVector(std::string_view n, const Vector4& v) { put(vectors_, n, v); }
// Changes only the texture of an existing slot, as the two setters below change only their own
// field, so the three can be called in any order.
void PropertyValues::setTexture(std::string_view n, std::string_view t) {
    auto it = textures_.find(n);
    if (it == textures_.end()) it = textures_.emplace(std::string(n), TextureSlot{}).first;
    it->second.texture = std::string(t);
}
void PropertyValues::setTextureOffset(std::string_view n, Vector2 o) {
    auto it = textures_.find(n);
    if (it == textures_.end()) it = textures_.emplace(std::string(n), TextureSlot{}).first;
    it->second.offset = o;
}
void PropertyValues::setTextureScale(std::string_view n, Vector2 s) {
    auto it = textures_.find(n);
    if (it == textures_.end()) it = textures_.emplace(std::string(n), TextureSlot{}).first;
    it->second.scale = s;
}

std::optional<float> PropertyValues::findFloat(std::string_view n) const {
    auto it = floats_.find(n);
    return it == floats_.end() ? std::nullopt : std::optional<float>(it->second);
}
std::optional<Color> PropertyValues::findColor(std::string_view n) const {
    auto it = colors_.find(n);
    return it == colors_.end() ? std::nullopt : std::optional<Color>(it->second);
}
std::optional<Vector4> PropertyValues::findVector(std::string_view n) const {
    auto it = vectors_.find(n);
    return it == vectors_.end() ? std::nullopt : std::optional<Vector4>(it->second);
}
// Points into the map: adding other names leaves it valid, clear() does not.
const TextureSlot* PropertyValues::findTexture(std::string_view n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? nullptr : &it->second;
}
bool PropertyValues::has(std::string_view n) const {
    return floats_.count(n) || colors_.count(n) || vectors_.count(n) || textures_.count(n);
}
void PropertyValues::clear() {
    floats_.clear();
    colors_.clear();
    vectors_.clear();
    textures_.clear();
}
bool PropertyValues::empty() const { return floats_.empty() && colors_.empty() && vectors_.empty() && textures_.empty(); }

Material::Material(std::string name, std::string shader) : name_(std::move(name)), shader_(std::move(shader)) {}

// An explicit queue wins, 0 included. Otherwise a case-sensitive substring decides:
// "Particles/Additive" contains "Particle" and gives 3000, "Standard" gives 2000. Nothing is
// cached, so setShader can change the result.
int Material::queue() const {
    if (renderQueue >= 0) return renderQueue;
    for (const char* word : {"Transparent", "Fade", "Particle", "UI"})
        if (shader_.find(word) != std::string::npos) return 3000;
    return 2000;
}

// Each kind of value has its own map, so asking for a float under a name that holds only a colour
// gives 0.
float Material::getFloat(std::string_view n) const {
    if (auto v = values_.findFloat(n)) return *v;
    if (auto v = defaults_.findFloat(n)) return *v;
    return 0.0f;
}
Color Material::getColor(std::string_view n) const {
    if (auto v = values_.findColor(n)) return *v;
    if (auto v = defaults_.findColor(n)) return *v;
    return Color::white();
}
Vector4 Material::getVector(std::string_view n) const {
    if (auto v = values_.findVector(n)) return *v;
    if (auto v = defaults_.findVector(n)) return *v;
    return {};
}
// A slot is taken whole from one side: a set slot replaces the declared one, with no merging of
// fields.
TextureSlot Material::getTexture(std::string_view n) const {
    TextureSlot out;
    if (const TextureSlot* d = defaults_.findTexture(n)) out = *d;
    if (const TextureSlot* v = values_.findTexture(n)) out = *v;
    return out;
}

void Material::enableKeyword(const std::string& k) {
    if (!isKeywordEnabled(k)) keywords_.push_back(k);
}
void Material::disableKeyword(const std::string& k) {
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), k), keywords_.end());
}
bool Material::isKeywordEnabled(std::string_view k) const {
    return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}

// Holders of an earlier material of this name keep it; later lookups get the new one. The call to
// replaced() is what stops a content reset from erasing it.
std::shared_ptr<Material> Material::create(const std::string& name, const std::string& shader) {
    auto m = std::make_shared<Material>(name, shader);
    registry()[name] = m;
    ContentMaterials::get().replaced(name);
    return m;
}
std::shared_ptr<Material> Material::find(std::string_view name) { return lookUp(name, false); }
std::shared_ptr<Material> Material::load(std::string_view name) { return lookUp(name, true); }
// Takes over set values, defaults, keywords and queue, but is not registered, so lookups never
// return it by being copied. A copy of a copy carries the suffix twice.
std::shared_ptr<Material> Material::copyOf(const Material& source) {
    auto m = std::make_shared<Material>(source);
    m->name_ = source.name_ + " (Instance)";
    return m;
}

}  // namespace engine
