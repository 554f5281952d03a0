#pragma once
// Materials: a shader name, declared properties with defaults, keywords, and values set by name.
// Headless draws nothing; the values are game state (glows, fades, decal colours).
//
// Shared materials are content assets, content/materials/<Name>.json:
//   {"shader": "Standard",
//    "properties": {"_Glossiness": 0.25,                      (float; ints are floats too)
//                   "_Color": {"color": [1, 0.5, 0, 1]},      (alpha optional, default 1)
//                   "_Wind": {"vector": [0, 1, 0, 0]},
//                   "_MainTex": {"texture": "Bricks", "offset": [0, 0], "scale": [2, 2]}},
//    "keywords": ["_EMISSION"], "renderQueue": 3000}                 (optional)
// The properties are the material's declared defaults. Builders may also create named materials
// in code; either way every lookup of a name shares one instance.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"

namespace engine {

struct TextureSlot {
    std::string texture;
    Vector2 offset;
    Vector2 scale{1.0f, 1.0f};
};

// Values by property name; shared by materials and per-renderer property blocks.
class PropertyValues {
public:
    void setFloat(std::string_view name, float v);
    void setInt(std::string_view name, int v) { setFloat(name, static_cast<float>(v)); }
    void setColor(std::string_view name, const Color& c);
    void setVector(std::string_view name, const Vector4& v);
    void setTexture(std::string_view name, std::string_view texture);
    void setTextureOffset(std::string_view name, Vector2 offset);
    void setTextureScale(std::string_view name, Vector2 scale);

    std::optional<float> findFloat(std::string_view name) const;
    std::optional<Color> findColor(std::string_view name) const;
    std::optional<Vector4> findVector(std::string_view name) const;
    const TextureSlot* findTexture(std::string_view name) const;
    bool has(std::string_view name) const;
    void clear();
    bool empty() const;

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

class Material {
public:
    explicit Material(std::string name = {}, std::string shader = "Standard");

    const std::string& name() const { return name_; }
    const std::string& shader() const { return shader_; }
    void setShader(std::string shader) { shader_ = std::move(shader); }

    // Declared properties keep their defaults until set.
    PropertyValues& defaults() { return defaults_; }
    // Get and set by name; reads fall back to the declared default, then to 0 / white.
    void setFloat(std::string_view n, float v) { values_.setFloat(n, v); }
    void setInt(std::string_view n, int v) { values_.setInt(n, v); }
    void setColor(std::string_view n, const Color& c) { values_.setColor(n, c); }
    void setVector(std::string_view n, const Vector4& v) { values_.setVector(n, v); }
    void setTexture(std::string_view n, std::string_view t) { values_.setTexture(n, t); }
    void setTextureOffset(std::string_view n, Vector2 o) { values_.setTextureOffset(n, o); }
    void setTextureScale(std::string_view n, Vector2 s) { values_.setTextureScale(n, s); }
    float getFloat(std::string_view n) const;
    int getInt(std::string_view n) const { return static_cast<int>(getFloat(n)); }
    Color getColor(std::string_view n) const;
    Vector4 getVector(std::string_view n) const;
    TextureSlot getTexture(std::string_view n) const;
    bool hasProperty(std::string_view n) const { return values_.has(n) || defaults_.has(n); }
    const PropertyValues& values() const { return values_; }

    // "_Color"
    Color color() const { return getColor("_Color"); }
    void setColor(const Color& c) { setColor("_Color", c); }

    // Draw order class: below 2500 opaque, from 2500 up blended and drawn back to front. -1 (the
    // default) takes it from the shader: names with "Transparent", "Fade", "Particle" or "UI"
    // are 3000, others 2000.
    int renderQueue = -1;
    int queue() const;
    bool transparent() const { return queue() >= 2500; }

    void enableKeyword(const std::string& k);
    void disableKeyword(const std::string& k);
    bool isKeywordEnabled(std::string_view k) const;

    // Named shared materials: created in code (replacing one of that name) or read from content
    // at the first lookup; copies are runtime instances.
    static std::shared_ptr<Material> create(const std::string& name, const std::string& shader = "Standard");
    // Null when there is no such material; a content file that is malformed is an engine error.
    static std::shared_ptr<Material> find(std::string_view name);
    // Same, but a missing material is an engine error too (for names content insists on).
    static std::shared_ptr<Material> load(std::string_view name);
    static std::shared_ptr<Material> copyOf(const Material& source);

private:
    std::string name_, shader_;
    PropertyValues defaults_, values_;
    std::vector<std::string> keywords_;
};

}  // namespace engine
