#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

// 4x4 float matrix stored column-major: m[column * 4 + row]. Points are column vectors, so
// (a * b) applies b first.
struct Matrix4x4 {
    float m[16] = {};

    static constexpr Matrix4x4 zero() { return {}; }
    static constexpr Matrix4x4 identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }

    constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }
    constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }

    Vector4 column(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
    Vector4 row(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
    void setColumn(int c, Vector4 v);
    void setRow(int r, Vector4 v);

    static Matrix4x4 translate(Vector3 t);
    static Matrix4x4 rotate(Quaternion q);
    static Matrix4x4 scale(Vector3 s);
    // Translation * rotation * scale.
    static Matrix4x4 trs(Vector3 t, Quaternion r, Vector3 s);
    // Perspective projection (vertical field of view in degrees), clip depth -1..1.
    static Matrix4x4 perspective(float fovDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Full projective transform of a point (divides by w).
    Vector3 multiplyPoint(Vector3 p) const;
    // Affine transform of a point (ignores the projective row); the usual choice for TRS.
    Vector3 multiplyPoint3x4(Vector3 p) const;
    // Transforms a direction (no translation).
    Vector3 multiplyVector(Vector3 v) const;

    Matrix4x4 transpose() const;
    // General inverse; zero matrix when singular.
    Matrix4x4 inverse() const;
    float determinant() const;

    Vector3 position() const { return {m[12], m[13], m[14]}; }
    // Rotation part of a TRS matrix.
    Quaternion rotation() const;
    // Length of each basis column (ignores skew).
    Vector3 lossyScale() const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, Vector4 v);
// Element-wise within 1e-6.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);

}  // namespace engine
