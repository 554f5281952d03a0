// The 3D pass of the desktop window.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/mesh.h"
#include "engine/data/terrain_data.h"
#include "engine/display/passes.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/render/camera.h"
#include "engine/render/line.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/render/terrain.h"

namespace engine::display {
namespace {

// Must equal the array size 8 written out in kLitFragment; nothing ties the two together at
// compile time.
constexpr int kMaxLights = 8;

// Lights in world space, so the world position and normal are passed on. Colour at location 2
// comes from the vertex buffer for terrain and from a constant attribute for meshes.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

// Turns the normal towards the camera, since faces are drawn from both sides. Texture coordinates
// are world positions projected along the normal's dominant axis, so meshes need no UVs. Per
// light, uLightPos.w is the range, uLightColor.w above 1.5 marks a spot, and uLightSpot holds
// direction and cosine of the half angle. Attenuation is (1 - d²/r²)²: 0.5625 at half the range, 0
// at its end. uFogParams is density, start, end; linear fog from 10 to 50 keeps half the colour at
// distance 30.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
uniform vec3 uCameraPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform sampler2D uTex;
uniform int uHasTex;
uniform vec4 uTexST;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toCam = uCameraPos - vWorld;
    if (dot(n, toCam) < 0.0) n = -n;
    vec4 base = uColor * vColor;
    if (uHasTex != 0) {
        vec3 an = abs(n);
        vec2 uv = an.y > an.x && an.y > an.z ? vWorld.xz : (an.x > an.z ? vWorld.zy : vWorld.xy);
        base *= texture(uTex, uv * uTexST.xy + uTexST.zw);
    }
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        float range = max(uLightPos[i].w, 0.0001);
        float t = clamp(1.0 - (dist * dist) / (range * range), 0.0, 1.0);
        float atten = t * t;
        vec3 l = d / max(dist, 0.0001);
        if (uLightColor[i].w > 1.5) {
            float c = dot(-l, uLightSpot[i].xyz);
            atten *= smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.2), c);
        }
        light += uLightColor[i].rgb * atten * max(dot(n, l), 0.0);
    }
    vec3 color = base.rgb * light + uEmission;
    if (uFogMode != 0) {
        float dist = length(toCam);
        float f = uFogMode == 1 ? (uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 0.0001)
                : uFogMode == 2 ? exp(-uFogParams.x * dist)
                                : exp(-(uFogParams.x * dist) * (uFogParams.x * dist));
        color = mix(uFogColor, color, clamp(f, 0.0, 1.0));
    }
    fragColor = vec4(color, base.a);
}
)";

// Takes positions already in world space, so there is no model matrix; drawEffects() transforms
// points on the CPU.
const char* kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// With uRound set, the quad becomes a soft disc: opacity falls smoothly from 1 at the centre
// through 0.5 at half the radius to 0 at the edge, and the corners are discarded. Ribbons leave
// uRound at 0 and keep their full shape.
const char* kUnlitFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
uniform int uRound;
void main() {
    float a = 1.0;
    if (uRound != 0) {
        float r = length(vUv * 2.0 - 1.0);
        a = clamp(1.0 - r, 0.0, 1.0);
        a = a * a * (3.0 - 2.0 * a);
        if (a <= 0.0) discard;
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Makes one triangle from gl_VertexID without any buffer: ids 0, 1, 2 give (0,0), (2,0), (0,2), or
// (-1,-1), (3,-1), (-1,3) in clip space, which covers the whole viewport. Inside it vUv runs from
// 0 to 1.
const char* kFilterVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Applies blur, then grayscale, then the lookup table, each skipped at its off value. The blur
// averages 12 samples drawn towards the centre; at strength 1 the last sits at 0.78 of the
// original distance. The table coordinate is squeezed to texel centres: for size 16, 0 maps to
// 0.5/16 and 1 to 15.5/16, so the end entries are hit exactly.
const char* kFilterFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uFrame;
uniform vec4 uRect;          // the camera's viewport in the frame texture: x, y, w, h (0..1)
uniform float uGray;         // -1: off
uniform sampler3D uLut;
uniform float uLutBlend;     // -1: off
uniform float uLutSize;
uniform float uBlur;         // 0: off
uniform vec2 uBlurCentre;
void main() {
    vec2 uv = uRect.xy + vUv * uRect.zw;
    vec4 c = texture(uFrame, uv);
    if (uBlur > 0.0) {
        vec2 centre = uRect.xy + uBlurCentre * uRect.zw;
        vec4 sum = vec4(0.0);
        for (int i = 0; i < 12; ++i) {
            float s = 1.0 - uBlur * 0.02 * float(i);
            sum += texture(uFrame, centre + (uv - centre) * s);
        }
        c = sum / 12.0;
    }
    if (uGray >= 0.0) {
        float y = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
        c.rgb = mix(c.rgb, vec3(y), uGray);
    }
    if (uLutBlend >= 0.0) {
        vec3 p = clamp(c.rgb, 0.0, 1.0) * ((uLutSize - 1.0) / uLutSize) + 0.5 / uLutSize;
        c.rgb = mix(c.rgb, texture(uLut, p).rgb, uLutBlend);
    }
    fragColor = vec4(c.rgb, 1.0);
}
)";

// GPU copy of one mesh. The source counts tell upload() whether the copy still matches, and `bad`
// remembers a rejected mesh.
struct MeshGpu {
    GLuint vao = 0, vbo = 0;
    int vertexCount = 0;
    const Mesh* mesh = nullptr;
    std::size_t vertices = 0, triangles = 0;
    bool bad = false;
};

// GPU copy of one terrain with the change count, resolution and layer count it was built from. The
// starting values are sentinels for "not built yet".
struct TerrainGpu {
    GLuint vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    std::uint64_t changes = ~0ull;
    int resolution = 0;
    std::size_t layers = ~std::size_t(0);
    const Terrain* terrain = nullptr;
};

// The member order and types are described again by the attribute list in ScenePass::init();
// change both together.
struct UnlitVertex {
    float x, y, z;
    std::uint8_t r, g, b, a;
    float u, v;
};


// One visible renderer, rebuilt for each camera. `gpu` points into the `meshes` map, whose
// elements keep their address when others are inserted.
struct DrawItem {
    Renderer* renderer;
    MeshGpu* gpu;
    const Material* material;
    float depth;
};

// A splat layer's colour from its name, so terrain reads without art.
Color layerColour(const std::string& name) {
    std::string n = name;
    // Lower-cased so that "Grass" and "grass" match alike; the cast avoids passing a negative char
    // to tolower.
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Word { const char* word; Color c; };
    static const Word words[] = {
        {"grass", {0.33f, 0.55f, 0.25f}}, {"dirt", {0.45f, 0.34f, 0.22f}}, {"mud", {0.36f, 0.28f, 0.2f}},
        {"sand", {0.82f, 0.75f, 0.52f}},  {"rock", {0.5f, 0.5f, 0.5f}},    {"stone", {0.55f, 0.55f, 0.53f}},
        {"snow", {0.93f, 0.94f, 0.96f}},  {"water", {0.2f, 0.35f, 0.55f}}, {"road", {0.3f, 0.3f, 0.32f}},
    };
    // The first match in table order wins, so "sandstone" takes the sand colour rather than the
    // stone one.
    for (const Word& w : words)
        if (n.find(w.word) != std::string::npos) return w.c;
    // An unknown name is hashed, so it gets the same colour on each run. A byte divided by 1020
    // adds at most 0.25, which keeps red, for example, within 0.35 to 0.6.
    unsigned h = 2166136261u;
    for (char c : n) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return {0.35f + (h & 0xff) / 1020.0f, 0.4f + ((h >> 8) & 0xff) / 1020.0f, 0.3f + ((h >> 16) & 0xff) / 1020.0f};
}

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Each clip-space limit -w <= x <= w, and likewise for y and z, gives two planes: m(3, c) plus and
// minus m(i, c). A point is inside a plane when the plane equation is not negative. Dividing by
// the normal's length turns that value into a distance in world units, which containsSphere()
// compares with a radius.
Frustum::Frustum(const Matrix4x4& m) {
    for (int i = 0; i < 3; ++i) {
        for (int s = 0; s < 2; ++s) {
            float* p = planes[i * 2 + s];
            const float sign = s == 0 ? 1.0f : -1.0f;
            for (int c = 0; c < 4; ++c) p[c] = m(3, c) + sign * m(i, c);
            const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len > 0.0f)
                for (int c = 0; c < 4; ++c) p[c] /= len;
        }
    }
}

// Rejects a sphere only when it lies wholly behind one plane: with radius 2, a signed distance of
// -1.5 is kept and -3 is dropped. A sphere near a corner can pass while outside, which costs a
// draw but loses nothing visible.
bool Frustum::containsSphere(float x, float y, float z, float radius) const {
    for (const auto& p : planes)
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < -radius) return false;
    return true;
}

struct ScenePass::Impl {
    GLuint lit = 0, unlit = 0, filter = 0;
    // Uniform locations of the three programs, filled by init(). GL ignores writes to location -1,
    // so a uniform the driver removed does no harm.
    GLint uModel = -1, uViewProj = -1, uNormalMat = -1, uColor = -1, uEmission = -1, uAmbient = -1, uSunDir = -1,
          uSunColor = -1, uLightCount = -1, uLightPos = -1, uLightColor = -1, uLightSpot = -1, uCameraPos = -1,
          uFogMode = -1, uFogColor = -1, uFogParams = -1, uTex = -1, uHasTex = -1, uTexST = -1;
    GLint uUnlitViewProj = -1, uRound = -1;
    GLint fFrame = -1, fRect = -1, fGray = -1, fLut = -1, fLutBlend = -1, fLutSize = -1, fBlur = -1, fCentre = -1;
    // The core profile needs a vertex array bound even for a draw that reads no attributes.
    GLuint emptyVao = 0;
    StreamBuffer stream;
    std::unordered_map<const Mesh*, MeshGpu> meshes;
    std::unordered_map<const Terrain*, TerrainGpu> terrains;
    // These lists are cleared and refilled instead of recreated, so their memory is reused from
    // camera to camera and frame to frame.
    std::vector<DrawItem> opaque, transparent;
    std::vector<Light*> lights;
    std::vector<std::pair<float, Light*>> nearLights;
    std::vector<UnlitVertex> unlitVerts;
    std::vector<Particle> particles;
    std::vector<Camera*> cameras;
    std::vector<float> scratch;
    std::vector<std::uint32_t> indexScratch;
    OnceReporter report;
    // The copy of the frame a colour filter reads.
    GLuint filterFbo = 0, filterTex = 0;
    int filterW = 0, filterH = 0;
    GLuint lutTex = 0;
    // Table address and size of the last upload; applyFilters() compares both before filling the
    // 3D texture again.
    const void* lutOf = nullptr;
    int lutSize = 0;

    MeshGpu* upload(const Mesh& mesh);
    TerrainGpu* upload(const Terrain& terrain);
    void drawCamera(Camera& cam, int fbW, int fbH, bool toScreen, TextureCache& textures, PassStats& stats);
    void drawRenderer(const DrawItem& item, TextureCache& textures, PassStats& stats);
    void setLights(const Bounds& bounds, int layer);
    void drawTerrains(const Camera& cam, PassStats& stats);
    void drawEffects(const Camera& cam, const Matrix4x4& viewProj, PassStats& stats);
    void applyFilters(Camera& cam, int fbW, int fbH, PassStats& stats);
};

// Returns the cached copy while the vertex and triangle counts match, otherwise rebuilds it. Null
// means the mesh cannot be drawn. The returned pointer stays usable while the map entry exists.
MeshGpu* ScenePass::Impl::upload(const Mesh& mesh) {
    auto it = meshes.find(&mesh);
    if (it != meshes.end() && it->second.vertices == mesh.vertices.size() &&
        it->second.triangles == mesh.triangles.size())
        return it->second.bad ? nullptr : &it->second;
    MeshGpu& g = meshes[&mesh];
    // Reached for a new mesh or changed counts. The old buffers go before the entry is reset, or
    // their names would be lost. The reset also clears `bad`, so a mesh with new counts gets
    // another try.
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    g = MeshGpu{};
    g.mesh = &mesh;
    g.vertices = mesh.vertices.size();
    g.triangles = mesh.triangles.size();
    std::string why;
    // The checks run before any corner is looked up, because the loop below indexes the vertices
    // straight from the triangle list.
    if (mesh.vertices.empty() || mesh.triangles.empty()) why = "it is empty";
    else why = mesh.validate();
    if (why.empty())
        for (const Vector3& v : mesh.vertices)
            if (!finite(v)) {
                why = "a vertex is not a number";
                break;
            }
    if (!why.empty()) {
        // The counts are already stored, so later frames leave through the cache test above
        // without validating again.
        g.bad = true;
        report.error("mesh " + mesh.name, "display: mesh \"" + mesh.name + "\" is not drawn: " + why);
        return nullptr;
    }
    // Flat shading: each triangle gets its own corners with the face normal.
    scratch.clear();
    const std::size_t tris = mesh.triangles.size() / 3;
    // Three corners of six floats each: 12 triangles take 216 floats and become 36 vertices.
    // Corners are not shared, since each triangle has its own normal.
    scratch.reserve(tris * 18);
    for (std::size_t t = 0; t < tris; ++t) {
        const Vector3 a = mesh.vertices[static_cast<std::size_t>(mesh.triangles[t * 3])];
        const Vector3 b = mesh.vertices[static_cast<std::size_t>(mesh.triangles[t * 3 + 1])];
        const Vector3 c = mesh.vertices[static_cast<std::size_t>(mesh.triangles[t * 3 + 2])];
        Vector3 n = Vector3::cross(b - a, c - a);
        const float len = n.magnitude();
        // A triangle without area has a zero cross product; it gets the up vector instead of a
        // division by zero.
        n = len > 0.0f ? n / len : Vector3::up();
        for (const Vector3& p : {a, b, c}) {
            scratch.insert(scratch.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
    }
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)), scratch.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    // Meshes carry no colours. With the array off, location 2 reads the constant that
    // drawRenderer() sets.
    glDisableVertexAttribArray(2);
    glBindVertexArray(0);
    g.vertexCount = static_cast<int>(tris * 3);
    return &g;
}

// Rebuilds the whole grid when the change count, resolution or layer count differs, and keeps the
// same GL names. The buffers are filled again in place, so the vertex array stays the same.
TerrainGpu* ScenePass::Impl::upload(const Terrain& terrain) {
    TerrainGpu& g = terrains[&terrain];
    const TerrainData& d = terrain.data();
    if (g.vao && g.changes == d.changeCount() && g.resolution == d.resolution() && g.layers == terrain.layers().size())
        return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    g.changes = d.changeCount();
    g.resolution = d.resolution();
    g.layers = terrain.layers().size();
    const int n = d.resolution();
    const Vector3 size = d.size();
    // n samples span n - 1 gaps: 101 samples over 100 units are 1 unit apart.
    const float dx = size.x / static_cast<float>(n - 1), dz = size.z / static_cast<float>(n - 1);
    // Splat colours per sample from the alpha map (a plain grass colour without one).
    const int ar = terrain.alphaResolution();
    std::vector<float> splat;
    std::vector<Color> layerColours;
    if (ar > 0 && !terrain.layers().empty()) {
        splat = terrain.readSplat(0, 0, ar, ar);
        for (const std::string& l : terrain.layers()) layerColours.push_back(layerColour(l));
    }
    scratch.clear();
    scratch.reserve(static_cast<std::size_t>(n) * n * 10);
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const float h = d.worldHeight(x, z);
            // Neighbour heights for the slope. Border samples ask worldHeight for coordinates -1
            // and n.
            const float hl = d.worldHeight(x - 1, z), hr = d.worldHeight(x + 1, z);
            const float hd = d.worldHeight(x, z - 1), hu = d.worldHeight(x, z + 1);
            // Central difference over two cells: a rise of 2 across 2 units gives (-1, 1, 0)
            // before normalizing, leaning away from the uphill side.
            Vector3 normal(-(hr - hl) / (2.0f * dx), 1.0f, -(hu - hd) / (2.0f * dz));
            normal = normal.normalized();
            Color c{0.36f, 0.52f, 0.28f};
            if (!layerColours.empty()) {
                // Picks the alpha cell under the sample without blending: with 129 samples and 64
                // cells, sample 128 falls in cell 63.
                const int ax = std::min(ar - 1, x * ar / n), az = std::min(ar - 1, z * ar / n);
                c = Color(0, 0, 0);
                float total = 0.0f;
                // The weights of one cell lie side by side, one per layer, and the cells run row
                // by row.
                const std::size_t base = (static_cast<std::size_t>(az) * ar + ax) * layerColours.size();
                for (std::size_t l = 0; l < layerColours.size(); ++l) {
                    // A weight beyond the end of the splat data counts as 0.
                    const float w = base + l < splat.size() ? splat[base + l] : 0.0f;
                    c.r += layerColours[l].r * w;
                    c.g += layerColours[l].g * w;
                    c.b += layerColours[l].b * w;
                    total += w;
                }
                // No weight at all falls back to the first layer. Otherwise the sum is divided by
                // the total, so weights 0.5 and 1.5 mix as one quarter and three quarters.
                if (total <= 0.0f) c = layerColours[0];
                else c = Color(c.r / total, c.g / total, c.b / total);
            }
            // Ten floats per vertex: position, normal, colour. The order must match the attribute
            // offsets set below.
            scratch.insert(scratch.end(), {x * dx, h, z * dz, normal.x, normal.y, normal.z, c.r, c.g, c.b, 1.0f});
        }
    }
    indexScratch.clear();
    // Two triangles per cell, and the last row and column start none. With n = 3 the first cell is
    // i 0, r 1, u 3, ur 4, giving (0, 3, 4) and (0, 4, 1); the whole grid has 24 indices.
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            const std::uint32_t i = static_cast<std::uint32_t>(z * n + x);
            const std::uint32_t r = i + 1, u = i + static_cast<std::uint32_t>(n), ur = u + 1;
            indexScratch.insert(indexScratch.end(), {i, u, ur, i, ur, r});
        }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)), scratch.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it has to happen while g.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch.size() * 4), indexScratch.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 10 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    g.indexCount = static_cast<int>(indexScratch.size());
    g.terrain = &terrain;
    return &g;
}

// Builds the three programs, looks up their uniforms and prepares the effect buffer. It stops at
// the first program that fails; impl_ is kept then, so destroy() can still release what was built.
bool ScenePass::init(std::string& error) {
    impl_ = std::make_shared<Impl>();
    Impl& s = *impl_;
    s.lit = buildProgram(kLitVertex, kLitFragment, error);
    if (!s.lit) return false;
    s.unlit = buildProgram(kUnlitVertex, kUnlitFragment, error);
    if (!s.unlit) return false;
    s.filter = buildProgram(kFilterVertex, kFilterFragment, error);
    if (!s.filter) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(s.lit, n); };
    s.uModel = u("uModel");
    s.uViewProj = u("uViewProj");
    s.uNormalMat = u("uNormalMat");
    s.uColor = u("uColor");
    s.uEmission = u("uEmission");
    s.uAmbient = u("uAmbient");
    s.uSunDir = u("uSunDir");
    s.uSunColor = u("uSunColor");
    s.uLightCount = u("uLightCount");
    s.uLightPos = u("uLightPos");
    s.uLightColor = u("uLightColor");
    s.uLightSpot = u("uLightSpot");
    s.uCameraPos = u("uCameraPos");
    s.uFogMode = u("uFogMode");
    s.uFogColor = u("uFogColor");
    s.uFogParams = u("uFogParams");
    s.uTex = u("uTex");
    s.uHasTex = u("uHasTex");
    s.uTexST = u("uTexST");
    s.uUnlitViewProj = glGetUniformLocation(s.unlit, "uViewProj");
    s.uRound = glGetUniformLocation(s.unlit, "uRound");
    auto f = [&](const char* n) { return glGetUniformLocation(s.filter, n); };
    s.fFrame = f("uFrame");
    s.fRect = f("uRect");
    s.fGray = f("uGray");
    s.fLut = f("uLut");
    s.fLutBlend = f("uLutBlend");
    s.fLutSize = f("uLutSize");
    s.fBlur = f("uBlur");
    s.fCentre = f("uBlurCentre");
    glGenVertexArrays(1, &s.emptyVao);
    // The order gives locations 0, 1, 2 of kUnlitVertex. The colour bytes are normalized, so 255
    // reaches the shader as 1.0.
    const StreamBuffer::Attribute attrs[] = {
        {3, GL_FLOAT, false, offsetof(UnlitVertex, x)},
        {4, GL_UNSIGNED_BYTE, true, offsetof(UnlitVertex, r)},
        {2, GL_FLOAT, false, offsetof(UnlitVertex, u)},
    };
    s.stream.init(sizeof(UnlitVertex), attrs, 3);
    s.unlitVerts.reserve(4096);
    s.particles.reserve(1024);
    return true;
}

// Needs the GL context current. GL ignores the name 0 in these delete calls, so a partly
// initialised pass can be destroyed too. After the reset a second call returns at once, and draw()
// needs a new init() first.
void ScenePass::destroy() {
    if (!impl_) return;
    Impl& s = *impl_;
    for (auto& [m, g] : s.meshes) {
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
    }
    for (auto& [t, g] : s.terrains) {
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
        glDeleteVertexArrays(1, &g.vao);
    }
    s.stream.destroy();
    if (s.filterFbo) glDeleteFramebuffers(1, &s.filterFbo);
    if (s.filterTex) glDeleteTextures(1, &s.filterTex);
    if (s.lutTex) glDeleteTextures(1, &s.lutTex);
    glDeleteVertexArrays(1, &s.emptyVao);
    glDeleteProgram(s.lit);
    glDeleteProgram(s.unlit);
    glDeleteProgram(s.filter);
    impl_.reset();
}

// Draws the active cameras one after another, offscreen targets before the window, so a screen
// camera or the UI can show a target picture made in the same frame. init() must have succeeded,
// because impl_ is used without a test.
void ScenePass::draw(int screenWidth, int screenHeight, TargetCache& targets, TextureCache& textures, PassStats& stats) {
    Impl& s = *impl_;
    // Cameras rendering into targets first (their pictures show on screen), each list in depth order.
    s.cameras.clear();
    for (Camera* c : Camera::all())
        if (c->target) s.cameras.push_back(c);
    for (Camera* c : Camera::all())
        if (!c->target) s.cameras.push_back(c);
    bool screenCleared = false;
    for (Camera* cam : s.cameras) {
        if (!cam->isActiveAndEnabled()) continue;
        int w = screenWidth, h = screenHeight;
        if (cam->target) {
            // Replaces w and h with the size of the target's framebuffer.
            targets.bind(*cam->target, w, h);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // The window is cleared once, before the first screen camera, so that later cameras
            // can draw on top of earlier ones.
            if (!screenCleared) {
                // What no camera covers stays black.
                glDisable(GL_SCISSOR_TEST);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                screenCleared = true;
            }
        }
        s.drawCamera(*cam, w, h, !cam->target, textures, stats);
    }
    // No camera drew to the window, so it is cleared to black instead of showing old contents.
    if (!screenCleared) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Leaves the window's framebuffer bound and the scissor off for whatever draws next.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
}

// Draws one camera into the bound framebuffer: clear, collect and sort, opaque meshes, terrain,
// blended meshes, effects, then filters. The order matters, since blended surfaces need the opaque
// colours and depths already in place.
void ScenePass::Impl::drawCamera(Camera& cam, int fbW, int fbH, bool toScreen, TextureCache& textures, PassStats& stats) {
    const Rect vp = cam.viewport;
    // Rounded outwards so that neighbouring viewports leave no gap: on a 1001 pixel wide frame a
    // left half ends at 501 and a right half starts at 500. An empty rectangle returns before any
    // GL state is touched.
    const int x0 = static_cast<int>(std::floor(std::clamp(vp.x, 0.0f, 1.0f) * fbW));
    const int y0 = static_cast<int>(std::floor(std::clamp(vp.y, 0.0f, 1.0f) * fbH));
    const int x1 = static_cast<int>(std::ceil(std::clamp(vp.x + vp.width, 0.0f, 1.0f) * fbW));
    const int y1 = static_cast<int>(std::ceil(std::clamp(vp.y + vp.height, 0.0f, 1.0f) * fbH));
    if (x1 <= x0 || y1 <= y0) return;
    glViewport(x0, y0, x1 - x0, y1 - y0);
    // glClear ignores the viewport, so the scissor is what confines a camera's clear to its own
    // rectangle.
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glEnable(GL_SCISSOR_TEST);
    const RenderSettings& rs = RenderSettings::current();
    switch (cam.clear) {
        case CameraClear::Skybox: {
            // The sky is one flat colour: a default blue, replaced by the skybox material's tint
            // or colour. Fog overrides both, so that distant geometry fades into the background
            // without an edge.
            Color sky{0.47f, 0.6f, 0.78f, 1.0f};
            if (rs.skybox) sky = rs.skybox->hasProperty("_Tint") ? rs.skybox->getColor("_Tint") : rs.skybox->color();
            if (rs.fog) sky = rs.fogColor;
            glClearColor(sky.r, sky.g, sky.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClear::SolidColor:
            glClearColor(cam.background.r, cam.background.g, cam.background.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        // Keeps the colours already drawn and resets depth, so this camera's objects land on top
        // of the earlier picture.
        case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClear::Nothing: break;
    }
    const Matrix4x4 view = cam.viewMatrix();
    const Matrix4x4 viewProj = cam.projectionMatrix() * view;
    const Frustum frustum(viewProj);
    const Vector3 camPos = cam.transform().position();
    const Vector3 camFwd = cam.transform().forward();

    // Collect, cull and sort.
    opaque.clear();
    transparent.clear();
    for (Renderer* r : Renderer::all()) {
        if (!r->isActiveAndEnabled() || r->isDestroyMarked()) continue;
        const int layer = r->object().layer();
        // The mask has one bit per layer, so layer 5 tests bit 5; `& 31` keeps the shift within
        // the 32 bits.
        if (!(cam.cullingMask & (1u << (layer & 31)))) continue;
        const Mesh* mesh = nullptr;
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) mesh = mr->mesh();
        else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) mesh = sr->mesh();
        if (!mesh) continue;
        // Comes before the culling tests, so an undrawable mesh is reported even when it is out of
        // view.
        MeshGpu* gpu = upload(*mesh);
        if (!gpu) continue;
        const Bounds b = r->worldBounds();
        const float radius = b.extents.magnitude();
        if (!frustum.containsSphere(b.center.x, b.center.y, b.center.z, radius)) continue;
        // Distance along the view direction, not straight-line distance; it serves the cull test
        // and the sorting of blended items.
        const float depth = Vector3::dot(b.center - camPos, camFwd);
        const float cull = cam.cullDistance(layer);
        // Compares the nearest point of the sphere: depth 120 with radius 10 is dropped at a limit
        // of 100, as 110 is still beyond it. A limit of 0 or less means none.
        if (cull > 0.0f && depth - radius > cull) continue;
        const Material* m = r->drawnMaterial();
        DrawItem item{r, gpu, m, depth};
        if (m && m->transparent()) transparent.push_back(item);
        else opaque.push_back(item);
    }
    // Grouped by material and then mesh, so equal state comes together. The depth buffer settles
    // visibility, so distance does not matter here.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material != b.material) return a.material < b.material;
        return a.gpu < b.gpu;
    });
    // Render queue first, then far to near, because blending depends on order. The material can be
    // used without a test, since an item without one goes to the opaque list.
    std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        const int qa = a.material->queue(), qb = b.material->queue();
        if (qa != qb) return qa < qb;
        return a.depth > b.depth;
    });

    // Frame-wide uniforms.
    glUseProgram(lit);
    glUniformMatrix4fv(uViewProj, 1, GL_FALSE, viewProj.m);
    glUniform3f(uCameraPos, camPos.x, camPos.y, camPos.z);
    glUniform3f(uAmbient, rs.ambient.r, rs.ambient.g, rs.ambient.b);
    Light* sun = nullptr;
    // The strongest active directional light becomes the sun; on equal intensity the first one
    // found stays.
    for (Light* l : Light::all())
        if (l->kind == LightType::Directional && l->isActiveAndEnabled() && (!sun || l->intensity > sun->intensity)) sun = l;
    if (sun) {
        const Vector3 d = sun->transform().forward();
        glUniform3f(uSunDir, d.x, d.y, d.z);
        glUniform3f(uSunColor, sun->color.r * sun->intensity, sun->color.g * sun->intensity, sun->color.b * sun->intensity);
    } else {
        // A scene without a sun still reads: a soft light from above and behind the default view.
        const Vector3 d = Vector3(0.3f, -1.0f, 0.45f).normalized();
        glUniform3f(uSunDir, d.x, d.y, d.z);
        glUniform3f(uSunColor, 0.75f, 0.74f, 0.7f);
    }
    // The numbers are the ones kLitFragment tests: 0 off, 1 linear, 2 exponential, 3 squared
    // exponential.
    glUniform1i(uFogMode, rs.fog ? (rs.fogMode == FogMode::Linear ? 1 : rs.fogMode == FogMode::Exponential ? 2 : 3) : 0);
    glUniform3f(uFogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    glUniform3f(uFogParams, rs.fogDensity, rs.fogStart, rs.fogEnd);
    glUniform1i(uTex, 0);
    lights.clear();
    // Collected once per camera; setLights() picks from this list for each object.
    for (Light* l : Light::all())
        if (l->kind != LightType::Directional && l->isActiveAndEnabled()) lights.push_back(l);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides of a face are drawn; the fragment shader flips the normal to suit.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const DrawItem& item : opaque) drawRenderer(item, textures, stats);
    drawTerrains(cam, stats);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested but no longer written, so opaque surfaces hide blended ones while
    // blended ones do not cut each other out.
    glDepthMask(GL_FALSE);
    glUseProgram(lit);
    for (const DrawItem& item : transparent) drawRenderer(item, textures, stats);
    drawEffects(cam, viewProj, stats);
    // Restored because glClear obeys the depth mask: left off, the next camera's depth clear would
    // do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // The filters copy from and draw to framebuffer 0, so they apply to screen cameras and not to
    // targets.
    if (toScreen) applyFilters(cam, fbW, fbH, stats);
}

// Chooses the lights for one object and sends them to the lit program, which must be in use.
// Lights are filtered by layer and reach first, then cut to the nearest kMaxLights.
void ScenePass::Impl::setLights(const Bounds& b, int layer) {
    nearLights.clear();
    const float radius = b.extents.magnitude();
    for (Light* l : lights) {
        if (!(l->cullingMask & (1u << (layer & 31)))) continue;
        const Vector3 p = l->transform().position();
        const float d = (p - b.center).magnitude();
        // Range 10 and radius 2 reach 12 units, so a light 13 away is skipped.
        if (d > l->range + radius) continue;
        nearLights.push_back({d, l});
    }
    if (nearLights.size() > kMaxLights) {
        // Sorts just the nearest eight to the front, as the order of the rest does not matter;
        // with eight or fewer lights no sort is needed.
        std::partial_sort(nearLights.begin(), nearLights.begin() + kMaxLights, nearLights.end(),
                          [](const auto& a, const auto& c) { return a.first < c.first; });
        nearLights.resize(kMaxLights);
    }
    float pos[kMaxLights * 4], col[kMaxLights * 4], spot[kMaxLights * 4];
    int n = 0;
    for (const auto& [d, l] : nearLights) {
        const Vector3 p = l->transform().position();
        const Vector3 f = l->transform().forward();
        pos[n * 4] = p.x, pos[n * 4 + 1] = p.y, pos[n * 4 + 2] = p.z, pos[n * 4 + 3] = l->range;
        col[n * 4] = l->color.r * l->intensity, col[n * 4 + 1] = l->color.g * l->intensity;
        // The fourth component tells the shader the kind: 2 for a spot, 1 otherwise, tested
        // against 1.5.
        col[n * 4 + 2] = l->color.b * l->intensity, col[n * 4 + 3] = l->kind == LightType::Spot ? 2.0f : 1.0f;
        spot[n * 4] = f.x, spot[n * 4 + 1] = f.y, spot[n * 4 + 2] = f.z;
        // spotAngle is the full cone in degrees: 60 becomes cos(30°), about 0.866.
        spot[n * 4 + 3] = std::cos(l->spotAngle * 0.5f * 3.14159265f / 180.0f);
        ++n;
    }
    // Sent even when 0, or the object would keep the lights of the one drawn before it.
    glUniform1i(uLightCount, n);
    if (n) {
        glUniform4fv(uLightPos, n, pos);
        glUniform4fv(uLightColor, n, col);
        glUniform4fv(uLightSpot, n, spot);
    }
}

// Sets the per-object uniforms of the lit program and draws one mesh. The program and the camera's
// uniforms have to be set beforehand. Opaque and blended items both come through here; blending
// and depth state are the caller's.
void ScenePass::Impl::drawRenderer(const DrawItem& item, TextureCache& textures, PassStats& stats) {
    Renderer& r = *item.renderer;
    const Matrix4x4 model = r.transform().localToWorldMatrix();
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // multiplies a normal's x by 0.5. The shader normalizes the result.
    const Matrix4x4 normal = model.inverse().transpose();
    const float nm[9] = {normal.m[0], normal.m[1], normal.m[2], normal.m[4], normal.m[5],
                         normal.m[6], normal.m[8], normal.m[9], normal.m[10]};
    glUniformMatrix4fv(uModel, 1, GL_FALSE, model.m);
    glUniformMatrix3fv(uNormalMat, 1, GL_FALSE, nm);
    const Color base = r.findColor("_Color").value_or(Color::white());
    glUniform4f(uColor, base.r, base.g, base.b, base.a);
    Color emission(0, 0, 0, 0);
    const std::optional<Color> ec = r.findColor("_EmissionColor");
    const std::optional<float> ei = r.findFloat("_EmissionIntensity");
    // A colour alone is used at strength 1. An intensity alone makes the base colour glow at half
    // strength, so intensity 2 adds exactly the base colour. With neither, emission stays black.
    if (ec || ei) {
        const Color c = ec.value_or(base);
        const float k = ei.value_or(1.0f) * (ec ? 1.0f : 0.5f);
        emission = Color(c.r * k, c.g * k, c.b * k);
    }
    glUniform3f(uEmission, emission.r, emission.g, emission.b);
    GLuint tex = 0;
    if (item.material) {
        // A texture value set on the material wins over the declared default. If the slot is set
        // but names no texture, the default is not consulted and the mesh is drawn untextured.
        if (const TextureSlot* slot = item.material->values().findTexture("_MainTex")) {
            if (!slot->texture.empty()) {
                tex = textures.get("textures", slot->texture);
                glUniform4f(uTexST, slot->scale.x, slot->scale.y, slot->offset.x, slot->offset.y);
            }
        } else if (item.material->hasProperty("_MainTex")) {
            const TextureSlot declared = item.material->getTexture("_MainTex");
            if (!declared.texture.empty()) {
                tex = textures.get("textures", declared.texture);
                glUniform4f(uTexST, declared.scale.x, declared.scale.y, declared.offset.x, declared.offset.y);
            }
        }
    }
    // 0 covers both "no texture" and "could not be loaded"; the shader then skips sampling.
    glUniform1i(uHasTex, tex ? 1 : 0);
    if (tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
    }
    setLights(r.worldBounds(), r.object().layer());
    glBindVertexArray(item.gpu->vao);
    // White for location 2, whose array is off in mesh vertex arrays. This value belongs to the
    // context and not to the vertex array, so it is set for each draw.
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 0, item.gpu->vertexCount);
    ++stats.drawCalls;
    ++stats.renderers;
    stats.triangles += item.gpu->vertexCount / 3;
}

// Draws the one active terrain with the lit program, which the caller has in use. Its colours are
// in the vertices, so the uniform colour is white and texturing is off.
void ScenePass::Impl::drawTerrains(const Camera& cam, PassStats& stats) {
    Terrain* t = Terrain::active();
    if (!t || !t->isActiveAndEnabled()) return;
    if (!(cam.cullingMask & (1u << (t->object().layer() & 31)))) return;
    TerrainGpu* g = upload(*t);
    if (!g || !g->indexCount) return;
    // Takes position alone; rotation and scale of the object are not applied, which is why the
    // normal matrix can be the identity.
    const Matrix4x4 model = Matrix4x4::translate(t->transform().position());
    const float nm[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glUniformMatrix4fv(uModel, 1, GL_FALSE, model.m);
    glUniformMatrix3fv(uNormalMat, 1, GL_FALSE, nm);
    glUniform4f(uColor, 1, 1, 1, 1);
    glUniform3f(uEmission, 0, 0, 0);
    glUniform1i(uHasTex, 0);
    // Terrain receives ambient and sun light but no point or spot lights.
    glUniform1i(uLightCount, 0);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += g->indexCount / 3;
}

// Builds lines, trails and particles as world-space triangles in one list, then draws it with at
// most two calls. Ribbons go in first and particles after them, because the two need different
// uRound values.
void ScenePass::Impl::drawEffects(const Camera& cam, const Matrix4x4& viewProj, PassStats& stats) {
    const Vector3 camPos = cam.transform().position();
    const Vector3 right = cam.transform().right();
    const Vector3 up = cam.transform().up();
    auto push = [&](Vector3 p, Color c, float u, float v) {
        unlitVerts.push_back(
            {p.x, p.y, p.z, colourByte(c.r), colourByte(c.g), colourByte(c.b), colourByte(c.a), u, v});
    };
    // A ribbon through points facing the camera, with a width and colour per point.
    auto ribbon = [&](auto&& pointAt, int count, auto&& widthAt, auto&& colorAt) {
        for (int i = 0; i + 1 < count; ++i) {
            const Vector3 a = pointAt(i), b = pointAt(i + 1);
            Vector3 dir = b - a;
            // Points closer than about 1e-6 give no usable direction, so the segment is skipped.
            if (dir.sqrMagnitude() < 1e-12f) continue;
            // Perpendicular to both the segment and the direction to the camera, so the ribbon
            // shows its full width. A segment pointing straight at the camera has no such side and
            // is dropped by the length test.
            Vector3 side = Vector3::cross(dir, camPos - (a + b) * 0.5f);
            const float len = side.magnitude();
            if (len < 1e-9f) continue;
            side = side / len;
            const Vector3 sa = side * (widthAt(i) * 0.5f), sb = side * (widthAt(i + 1) * 0.5f);
            const Color ca = colorAt(i), cb = colorAt(i + 1);
            // Each segment is a separate quad of two triangles, with half the width on each side
            // of the points.
            push(a - sa, ca, 0, 0), push(a + sa, ca, 0, 1), push(b + sb, cb, 1, 1);
            push(a - sa, ca, 0, 0), push(b + sb, cb, 1, 1), push(b - sb, cb, 1, 0);
        }
    };
    unlitVerts.clear();
    for (Line* l : Line::all()) {
        if (!l->isActiveAndEnabled() || !(cam.cullingMask & (1u << (l->object().layer() & 31)))) continue;
        const int n = l->positionCount();
        if (n < 2) continue;
        const Transform& t = l->transform();
        const bool world = l->worldSpace;
        // A closed line repeats its first point through `i % n`: 4 points give 5 steps and 4
        // segments.
        const int count = l->loop ? n + 1 : n;
        auto at = [&](int i) {
            const Vector3 p = l->positions()[static_cast<std::size_t>(i % n)];
            return world ? p : t.transformPoint(p);
        };
        auto width = [&](int i) {
            // Width and colour follow the point's index, not the distance along the line: of 5
            // points, the third is halfway.
            const float f = count > 1 ? static_cast<float>(i) / (count - 1) : 0.0f;
            return (l->startWidth + (l->endWidth - l->startWidth) * f) * l->widthMultiplier;
        };
        auto colour = [&](int i) {
            const float f = count > 1 ? static_cast<float>(i) / (count - 1) : 0.0f;
            return Color::lerp(l->startColor, l->endColor, f);
        };
        ribbon(at, count, width, colour);
    }
    for (Trail* tr : Trail::all()) {
        if (!tr->isActiveAndEnabled() || !(cam.cullingMask & (1u << (tr->object().layer() & 31)))) continue;
        const auto& pts = tr->points();
        const int n = static_cast<int>(pts.size());
        // The head follows the object.
        const int count = n + 1;
        // The index one past the stored points stands for the object's current position, with the
        // start width and colour, so the trail stays attached between recorded points.
        auto at = [&](int i) { return i < n ? pts[static_cast<std::size_t>(i)].position : tr->transform().position(); };
        auto width = [&](int i) { return i < n ? tr->widthAt(i) : tr->startWidth * tr->widthMultiplier; };
        auto colour = [&](int i) { return i < n ? tr->colorAt(i) : tr->startColor; };
        if (count >= 2) ribbon(at, count, width, colour);
    }
    // Marks where the particles begin in the shared vertex list.
    const std::size_t ribbonVerts = unlitVerts.size();
    for (ParticleSystem* ps : ParticleSystem::all()) {
        if (!ps->isActiveAndEnabled() || !(cam.cullingMask & (1u << (ps->object().layer() & 31)))) continue;
        const int live = ps->particleCount();
        if (live <= 0) continue;
        // Grows but does not shrink, and is reused for each system. The loop below runs to the
        // count readParticles returns, not to the buffer's size.
        if (static_cast<int>(particles.size()) < live) particles.resize(static_cast<std::size_t>(live));
        const int n = ps->readParticles(particles.data(), live);
        const bool local = ps->settings().space == ParticleSpace::Local;
        const Transform& t = ps->transform();
        for (int i = 0; i < n; ++i) {
            const Particle& p = particles[static_cast<std::size_t>(i)];
            // Local particles move with their object. The quad's size is taken as it is, without
            // the object's scale.
            const Vector3 c = local ? t.transformPoint(p.position) : p.position;
            // Spanned by the camera's right and up vectors, so each particle faces the view.
            const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            push(c - r - u, p.color, 0, 0), push(c + r - u, p.color, 1, 0), push(c + r + u, p.color, 1, 1);
            push(c - r - u, p.color, 0, 0), push(c + r + u, p.color, 1, 1), push(c - r + u, p.color, 0, 1);
        }
    }
    if (unlitVerts.empty()) return;
    glUseProgram(unlit);
    glUniformMatrix4fv(uUnlitViewProj, 1, GL_FALSE, viewProj.m);
    // Leaves the stream's vertex array bound, which both draws below rely on.
    stream.upload(unlitVerts.data(), unlitVerts.size() * sizeof(UnlitVertex));
    if (ribbonVerts) {
        glUniform1i(uRound, 0);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ribbonVerts));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(ribbonVerts / 3);
    }
    if (unlitVerts.size() > ribbonVerts) {
        glUniform1i(uRound, 1);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(ribbonVerts), static_cast<GLsizei>(unlitVerts.size() - ribbonVerts));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>((unlitVerts.size() - ribbonVerts) / 3);
    }
    // Hands the lit program back to the caller.
    glUseProgram(lit);
}

// Reworks the camera's part of the window through the filters on its object. The window cannot be
// sampled as a texture, so the frame is copied first and then drawn back over itself. A filter
// that would change nothing is dropped, and with none left the copy is saved too.
void ScenePass::Impl::applyFilters(Camera& cam, int fbW, int fbH, PassStats& stats) {
    SceneObject& o = cam.object();
    const GrayscaleFilter* gray = o.find<GrayscaleFilter>();
    const LookupTableFilter* lut = o.find<LookupTableFilter>();
    const RadialBlurFilter* blur = o.find<RadialBlurFilter>();
    if (gray && !gray->isActiveAndEnabled()) gray = nullptr;
    if (lut && (!lut->isActiveAndEnabled() || lut->table().isIdentity())) lut = nullptr;
    if (blur && (!blur->isActiveAndEnabled() || blur->strength() <= 0.0f)) blur = nullptr;
    if (!gray && !lut && !blur) return;
    // Copy the frame, then draw it back through the filters.
    if (!filterFbo || filterW != fbW || filterH != fbH) {
        if (!filterFbo) {
            glGenFramebuffers(1, &filterFbo);
            glGenTextures(1, &filterTex);
        }
        glBindTexture(GL_TEXTURE_2D, filterTex);
        // New storage whenever the frame size changes; the framebuffer and texture names are kept.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fbW, fbH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, filterFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, filterTex, 0);
        filterW = fbW;
        filterH = fbH;
    }
    // The scissor also limits a blit. The whole frame is copied, since uRect addresses the
    // camera's part in whole-frame coordinates.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, filterFbo);
    glBlitFramebuffer(0, 0, fbW, fbH, 0, 0, fbW, fbH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Back on, so the filter triangle touches nothing outside this camera's rectangle; the
    // viewport set in drawCamera() still applies.
    glEnable(GL_SCISSOR_TEST);
    if (lut && (lutOf != &lut->table() || lutSize != lut->table().size())) {
        const int n = lut->table().size();
        // Three floats for each of n³ entries: size 16 takes 12288. Red runs fastest, then green,
        // then blue, matching the x, y, z order in which the shader reads the texture.
        std::vector<float> texels(static_cast<std::size_t>(n) * n * n * 3);
        std::size_t k = 0;
        for (int b = 0; b < n; ++b)
            for (int g = 0; g < n; ++g)
                for (int r = 0; r < n; ++r) {
                    const float d = static_cast<float>(n - 1);
                    const Color c = lut->table().lookUp(Color(r / d, g / d, b / d));
                    texels[k++] = c.r, texels[k++] = c.g, texels[k++] = c.b;
                }
        if (!lutTex) glGenTextures(1, &lutTex);
        glBindTexture(GL_TEXTURE_3D, lutTex);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB16F, n, n, n, 0, GL_RGB, GL_FLOAT, texels.data());
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        lutOf = &lut->table();
        lutSize = n;
    }
    // The triangle must cover every pixel whatever the depth buffer holds; with the test off it
    // writes no depth either.
    glDisable(GL_DEPTH_TEST);
    glUseProgram(filter);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, filterTex);
    glUniform1i(fFrame, 0);
    // A 2D and a 3D sampler may not share a texture unit in one draw, so the table goes to unit 1.
    // Unit 0 is made active again afterwards.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, lut ? lutTex : 0);
    glUniform1i(fLut, 1);
    glActiveTexture(GL_TEXTURE0);
    const Rect vp = cam.viewport;
    glUniform4f(fRect, vp.x, vp.y, vp.width, vp.height);
    // Filters that are off send the value their shader test rejects: -1 for grayscale and table, 0
    // for blur.
    glUniform1f(fGray, gray ? gray->fade() : -1.0f);
    glUniform1f(fLutBlend, lut ? lut->blend() : -1.0f);
    // The shader divides by this size, so a harmless 2 is sent when there is no table.
    glUniform1f(fLutSize, static_cast<float>(lut ? lut->table().size() : 2));
    glUniform1f(fBlur, blur ? blur->strength() : 0.0f);
    glUniform2f(fCentre, blur ? blur->centre.x : 0.5f, blur ? blur->centre.y : 0.5f);
    glBindVertexArray(emptyVao);
    // Three vertices without a buffer; kFilterVertex computes their positions.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine::display
