#include "engine/render/material.h"

#include <algorithm>

#include "engine/core/reset.h"

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<Material>, std::less<>>& registry() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> r;
    return r;
}
void resetMaterials() { registry().clear(); }
ON_ENGINE_RESET(resetMaterials)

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

std::shared_ptr<Material> Material::create(const std::string& name, const std::string& shader) {
    auto m = std::make_shared<Material>(name, shader);
    registry()[name] = m;
    return m;
}
std::shared_ptr<Material> Material::find(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}
std::shared_ptr<Material> Material::copyOf(const Material& source) {
    auto m = std::make_shared<Material>(source);
    m->name_ = source.name_ + " (Instance)";
    return m;
}

}  // namespace engine
