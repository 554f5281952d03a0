/*
 * Builds the built-in shapes, measures and checks meshes, and converts them to and from JSON.
 * Shapes are assembled in a ShapeBuilder, which takes vertices first and then triangles by index,
 * turning each triangle to face the right way; the finished set is made once and copied out by
 * name. Reading JSON reports no errors itself: it marks bad entries with NaN or -1, and
 * engineAssetLoaded, which has to run afterwards, lets validate turn those marks into a message.
 */
#include "engine/data/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/math/mathf.h"

namespace engine {

namespace {

// Builds a closed convex shape around the origin (or a flat one with a fixed facing): every
// triangle is wound so that its front faces away from the origin.
class ShapeBuilder {
public:
    explicit ShapeBuilder(std::string name) { mesh_.name = std::move(name); }

    // Vertices are only ever appended, so a returned index stays valid while the shape is being
    // built.
    int vertex(Vector3 p) {
        mesh_.vertices.push_back(p);
        return static_cast<int>(mesh_.vertices.size()) - 1;
    }
    // Front towards `outside` (the direction away from the shape's inside at this triangle).
    void triangle(int a, int b, int c, Vector3 outside) {
        const Vector3& pa = mesh_.vertices[static_cast<size_t>(a)];
        const Vector3 n = Vector3::cross(mesh_.vertices[static_cast<size_t>(b)] - pa,
                                         mesh_.vertices[static_cast<size_t>(c)] - pa);
        if (n.sqrMagnitude() == 0.0f) return;  // degenerate (a pole)
        // Swapping two corners reverses the normal, so callers may list the corners in either
        // direction.
        if (Vector3::dot(n, outside) < 0.0f) std::swap(b, c);
        mesh_.triangles.insert(mesh_.triangles.end(), {a, b, c});
    }
    // The sum of the corners is three times the triangle's centre, and only its direction matters.
    // In a convex shape around the origin that direction points outwards.
    void outward(int a, int b, int c) {
        const auto& v = mesh_.vertices;
        triangle(a, b, c, v[static_cast<size_t>(a)] + v[static_cast<size_t>(b)] + v[static_cast<size_t>(c)]);
    }
    // Corners must follow the outline, in either direction, because the quad is cut along the
    // diagonal from a to c.
    void quad(int a, int b, int c, int d, Vector3 outside) {
        triangle(a, b, c, outside);
        triangle(a, c, d, outside);
    }
    // Moves the mesh out, so the builder is not to be used after this call.
    Mesh done() {
        mesh_.recalculateBounds();
        return std::move(mesh_);
    }

private:
    Mesh mesh_;
};

// Every ring has this many vertices with consecutive indices, which the joining loops rely on. As
// a multiple of four it also puts vertices at the quarter turns, so round shapes reach their full
// 0.5 along both x and z.
constexpr int roundSegments = 24;

Mesh makeBox() {
    ShapeBuilder b("Box");
    // Four corners per face, so each face can carry its own normal.
    const std::array<Vector3, 6> normals{Vector3::right(), Vector3::left(), Vector3::up(),
                                         Vector3::down(), Vector3::forward(), Vector3::back()};
    for (const Vector3& n : normals) {
        // u must not be parallel to n, or the cross product below would be zero. The top and
        // bottom faces therefore take the x axis and the other faces the y axis.
        const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
        const Vector3 v = Vector3::cross(n, u);
        const Vector3 c = n * 0.5f;
        // The four corners go round the face. For the normal (1,0,0), u is the y axis and v the z
        // axis, so the first corner is (0.5,-0.5,-0.5).
        const int a = b.vertex(c - u * 0.5f - v * 0.5f);
        const int e = b.vertex(c + u * 0.5f - v * 0.5f);
        const int f = b.vertex(c + u * 0.5f + v * 0.5f);
        const int g = b.vertex(c - u * 0.5f + v * 0.5f);
        b.quad(a, e, f, g, n);
    }
    return b.done();
}

// Rings of a half sphere of radius 0.5 around (0, centreY, 0), from its pole (upper or lower) to
// its equator, joined to the equator ring of the other half by the caller. Returns the first
// vertex index of the equator ring.
int hemisphere(ShapeBuilder& b, float centreY, bool upper, int rings) {
    const float sign = upper ? 1.0f : -1.0f;
    const int pole = b.vertex({0.0f, centreY + sign * 0.5f, 0.0f});
    // Stays negative until a ring exists, so the first ring is joined to the pole by single
    // triangles and later ones to the ring before by pairs.
    int previous = -1;
    for (int r = 1; r <= rings; ++r) {
        // The angle is measured from the pole. With 8 rings, ring 4 is at 45 degrees, where height
        // above the centre and radius are both about 0.354; ring 8 is the equator.
        const float theta = 0.5f * mathf::pi * static_cast<float>(r) / static_cast<float>(rings);
        const float y = centreY + sign * 0.5f * std::cos(theta);
        const float radius = 0.5f * std::sin(theta);
        const int first = b.vertex({radius, y, 0.0f});
        for (int s = 1; s < roundSegments; ++s) {
            const float phi = 2.0f * mathf::pi * static_cast<float>(s) / roundSegments;
            b.vertex({radius * std::cos(phi), y, radius * std::sin(phi)});
        }
        for (int s = 0; s < roundSegments; ++s) {
            // Wraps the last segment back to the first vertex: after 23 comes 0.
            const int s1 = (s + 1) % roundSegments;
            if (previous < 0) {
                b.outward(pole, first + s, first + s1);
            } else {
                b.outward(previous + s, first + s, first + s1);
                b.outward(previous + s, first + s1, previous + s1);
            }
        }
        previous = first;
    }
    return previous;
}

// The side band between two rings of `roundSegments` vertices.
void band(ShapeBuilder& b, int ringA, int ringB) {
    // Vertex s of one ring is paired with vertex s of the other, so both rings must start at the
    // same angle and run the same way round.
    for (int s = 0; s < roundSegments; ++s) {
        const int s1 = (s + 1) % roundSegments;
        b.outward(ringA + s, ringB + s, ringB + s1);
        b.outward(ringA + s, ringB + s1, ringA + s1);
    }
}

Mesh makeSphere() {
    ShapeBuilder b("Sphere");
    // The two equators coincide at y = 0, so no band joins them.
    hemisphere(b, 0.0f, true, 8);
    hemisphere(b, 0.0f, false, 8);
    return b.done();
}

Mesh makeCapsule() {
    ShapeBuilder b("Capsule");
    // The half spheres are centred at y = 0.5 and -0.5 with radius 0.5, so the capsule spans -1 to
    // 1 and the band between the equators is 1 high.
    const int top = hemisphere(b, 0.5f, true, 8);
    const int bottom = hemisphere(b, -0.5f, false, 8);
    band(b, top, bottom);
    return b.done();
}

Mesh makeCylinder() {
    ShapeBuilder b("Cylinder");
    int rings[4];  // top cap, top side, bottom side, bottom cap: caps keep their own vertices
    for (int k = 0; k < 4; ++k) {
        const float y = k < 2 ? 1.0f : -1.0f;
        rings[k] = b.vertex({0.5f, y, 0.0f});
        for (int s = 1; s < roundSegments; ++s) {
            const float phi = 2.0f * mathf::pi * static_cast<float>(s) / roundSegments;
            b.vertex({0.5f * std::cos(phi), y, 0.5f * std::sin(phi)});
        }
    }
    band(b, rings[1], rings[2]);
    const int topCentre = b.vertex({0.0f, 1.0f, 0.0f});
    const int bottomCentre = b.vertex({0.0f, -1.0f, 0.0f});
    for (int s = 0; s < roundSegments; ++s) {
        const int s1 = (s + 1) % roundSegments;
        // Caps use rings 0 and 3 while the side uses 1 and 2, so the positions along each rim
        // exist twice.
        b.triangle(topCentre, rings[0] + s, rings[0] + s1, Vector3::up());
        b.triangle(bottomCentre, rings[3] + s, rings[3] + s1, Vector3::down());
    }
    return b.done();
}

Mesh makeFlat(const char* name, Vector3 u, Vector3 v, Vector3 facing) {
    ShapeBuilder b(name);
    const int a = b.vertex(u * -0.5f + v * -0.5f);
    const int c = b.vertex(u * 0.5f + v * -0.5f);
    const int d = b.vertex(u * 0.5f + v * 0.5f);
    const int e = b.vertex(u * -0.5f + v * 0.5f);
    // The facing has to be given: the shape lies in a plane through the origin, so the corner sum
    // is at right angles to the normal and cannot tell front from back.
    b.quad(a, c, d, e, facing);
    return b.done();
}

const std::vector<Mesh>& builtInMeshes() {
    // Built on the first call and kept for the rest of the run; the order here is also the order
    // of builtInMeshNames.
    static const std::vector<Mesh> meshes = [] {
        std::vector<Mesh> all;
        all.push_back(makeBox());
        all.push_back(makeSphere());
        all.push_back(makeCapsule());
        all.push_back(makeCylinder());
        all.push_back(makeFlat("Plane", Vector3::right(), Vector3::forward(), Vector3::up()));
        all.push_back(makeFlat("Quad", Vector3::right(), Vector3::up(), Vector3::back()));
        return all;
    }();
    return meshes;
}

}  // namespace

bool engineBuiltInAsset(Mesh& mesh, std::string_view name) {
    for (const Mesh& m : builtInMeshes()) {
        if (m.name != name) continue;
        // The caller gets a copy, so changing it leaves the shared set alone. For an unknown name
        // the mesh is not touched.
        mesh = m;
        return true;
    }
    return false;
}

const std::vector<std::string>& builtInMeshNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Mesh& m : builtInMeshes()) out.push_back(m.name);
        return out;
    }();
    return names;
}

void Mesh::recalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds();
        return;
    }
    // Starts from a real vertex, not from zero, so a mesh lying away from the origin does not get
    // bounds stretched to include it.
    Vector3 lo = vertices.front(), hi = vertices.front();
    for (const Vector3& v : vertices) {
        lo = Vector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    bounds.setMinMax(lo, hi);
}

// Reports only the first problem found, indices before vertices. A mesh with no vertices and no
// triangles passes.
std::string Mesh::validate() const {
    if (triangles.size() % 3 != 0) return "the triangle list does not hold whole triangles";
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
            return "triangle index " + std::to_string(triangles[i]) + " at position " + std::to_string(i) +
                   " is out of range";
    }
    for (const Vector3& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return "a vertex is not finite";
    return {};
}

bool engineAssetLoaded(Mesh& mesh, std::string_view name, std::string& why) {
    // The name comes from the asset, since the JSON reader does not set one. Bounds are not stored
    // either, so they are computed here, even for a mesh that fails the check.
    mesh.name = std::string(name);
    why = mesh.validate();
    mesh.recalculateBounds();
    return why.empty();
}

namespace json_detail {

JsonValue Codec<Mesh>::write(const Mesh& mesh) {
    JsonValue out = JsonValue::object();
    JsonValue vertices = JsonValue::array();
    for (const Vector3& v : mesh.vertices) {
        vertices.push(JsonValue::fromFloat(v.x));
        vertices.push(JsonValue::fromFloat(v.y));
        vertices.push(JsonValue::fromFloat(v.z));
    }
    out.set("vertices", std::move(vertices));
    out.set("triangles", Codec<std::vector<int32_t>>::write(mesh.triangles));
    out.set("winding", mesh.winding == Mesh::Winding::Clockwise ? "clockwise" : "counterClockwise");
    return out;
}

void Codec<Mesh>::read(const JsonValue& in, Mesh& mesh) {
    // Input that is not an object changes nothing, and a member that is missing or of the wrong
    // kind leaves that part of the mesh as it was.
    if (!in.isObject()) return;
    if (const JsonValue* v = in.find("vertices"); v && v->isArray()) {
        mesh.vertices.clear();
        mesh.vertices.reserve(v->size() / 3);
        // Takes whole triples only: of 7 numbers, the first 6 give two vertices and the last is
        // left over.
        for (size_t i = 0; i + 2 < v->size(); i += 3) {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            // A non-number coordinate becomes NaN so validation rejects the mesh.
            mesh.vertices.emplace_back((*v)[i].asFloat(nan), (*v)[i + 1].asFloat(nan), (*v)[i + 2].asFloat(nan));
        }
        // Leftover numbers add a NaN vertex, so an incomplete list fails validation instead of
        // being quietly shortened.
        if (v->size() % 3 != 0) mesh.vertices.emplace_back(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    }
    if (const JsonValue* t = in.find("triangles"); t && t->isArray()) {
        mesh.triangles.clear();
        mesh.triangles.reserve(t->size());
        for (const JsonValue& index : t->items()) {
            int32_t i = -1;  // a bad index fails validation
            readInteger(index, i);
            // A bad entry still takes its place in the list, so the message names the right
            // position: [0,"x",2] is reported as index -1 at position 1.
            mesh.triangles.push_back(index.isNumber() ? i : -1);
        }
    }
    // Only the exact text "counterClockwise" selects that winding; any other string gives
    // clockwise.
    if (const JsonValue* w = in.find("winding"); w && w->isString())
        mesh.winding = w->asString() == "counterClockwise" ? Mesh::Winding::CounterClockwise : Mesh::Winding::Clockwise;
}

}  // namespace json_detail
}  // namespace engine
