#include "engine/data/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void Mesh::recalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds();
        return;
    }
    Vector3 lo = vertices.front(), hi = vertices.front();
    for (const Vector3& v : vertices) {
        lo = Vector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    bounds.setMinMax(lo, hi);
}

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
    if (!in.isObject()) return;
    if (const JsonValue* v = in.find("vertices"); v && v->isArray()) {
        mesh.vertices.clear();
        mesh.vertices.reserve(v->size() / 3);
        for (size_t i = 0; i + 2 < v->size(); i += 3) {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            // A non-number coordinate becomes NaN so validation rejects the mesh.
            mesh.vertices.emplace_back((*v)[i].asFloat(nan), (*v)[i + 1].asFloat(nan), (*v)[i + 2].asFloat(nan));
        }
        if (v->size() % 3 != 0) mesh.vertices.emplace_back(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    }
    if (const JsonValue* t = in.find("triangles"); t && t->isArray()) {
        mesh.triangles.clear();
        mesh.triangles.reserve(t->size());
        for (const JsonValue& index : t->items()) {
            int32_t i = -1;  // a bad index fails validation
            readInteger(index, i);
            mesh.triangles.push_back(index.isNumber() ? i : -1);
        }
    }
    if (const JsonValue* w = in.find("winding"); w && w->isString())
        mesh.winding = w->asString() == "counterClockwise" ? Mesh::Winding::CounterClockwise : Mesh::Winding::Clockwise;
}

}  // namespace json_detail
}  // namespace engine
