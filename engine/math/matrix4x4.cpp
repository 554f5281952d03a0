/*
 * Builds, combines, inverts and takes apart 4x4 transforms. The code mixes raw indices with the
 * (row, column) accessor: m[12] to m[14] and (0, 3) to (2, 3) are the same translation cells. The
 * builders return a fresh matrix by value; points and directions then go through one of the
 * multiply functions, which differ in how they treat translation and w. rotation and lossyScale
 * split up a matrix made by trs, leaving the choice of quaternion to Quaternion::lookRotation.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

void Matrix4x4::setColumn(int c, Vector4 v) {
    m[c * 4] = v.x;
    m[c * 4 + 1] = v.y;
    m[c * 4 + 2] = v.z;
    m[c * 4 + 3] = v.w;
}

void Matrix4x4::setRow(int r, Vector4 v) {
    // A row is spread over the four stored columns, hence the stride of 4.
    m[r] = v.x;
    m[4 + r] = v.y;
    m[8 + r] = v.z;
    m[12 + r] = v.w;
}

Matrix4x4 Matrix4x4::translate(Vector3 t) {
    Matrix4x4 r = identity();
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Needs a unit quaternion: the diagonal terms describe a rotation only when the four squares sum
// to 1. A half turn about Y, (0, 1, 0, 0), gives the diagonal -1, 1, -1.
Matrix4x4 Matrix4x4::rotate(Quaternion q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r = identity();
    r(0, 0) = 1.0f - 2.0f * (yy + zz);
    r(0, 1) = 2.0f * (xy - wz);
    r(0, 2) = 2.0f * (xz + wy);
    r(1, 0) = 2.0f * (xy + wz);
    r(1, 1) = 1.0f - 2.0f * (xx + zz);
    r(1, 2) = 2.0f * (yz - wx);
    r(2, 0) = 2.0f * (xz - wy);
    r(2, 1) = 2.0f * (yz + wx);
    r(2, 2) = 1.0f - 2.0f * (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::scale(Vector3 s) {
    Matrix4x4 r = identity();
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Matrix4x4 Matrix4x4::trs(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r = rotate(q);
    // Scaling the columns equals multiplying by scale(s) on the right, so s acts along the
    // object's own axes before the rotation, without two full matrix products.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= s.x;
        r(row, 1) *= s.y;
        r(row, 2) *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::perspective(float fovDeg, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovDeg * mathf::deg2Rad * 0.5f);
    // Starts from all zeros, not identity, so (3, 3) stays 0 and w depends on z alone.
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With zNear 1 and zFar 3 the two depth terms are -2 and -3: z = -1 gives -1 / 1 and z = -3
    // gives 3 / 3, the two ends of the clip range. The planes must differ, or the divisor is zero.
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    // Makes w equal to -z, so the view looks down negative Z and the later division by w shrinks
    // distant points.
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r = identity();
    // Each range is scaled to length 2 and then shifted to centre on 0: left 0 and right 4 give a
    // factor of 0.5 and an offset of -1, so 0 maps to -1 and 4 to 1. The bounds of a pair must
    // differ.
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    // Negative because visible points lie at negative z, as in perspective; z = -zNear maps to -1.
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Vector3 Matrix4x4::multiplyPoint(Vector3 p) const {
    const Vector4 v = *this * Vector4{p, 1.0f};
    // With w == 0 there is no finite point to return, so the components come back undivided.
    const float inv = v.w != 0.0f ? 1.0f / v.w : 1.0f;
    return {v.x * inv, v.y * inv, v.z * inv};
}

// No w is computed, so this agrees with multiplyPoint when the last row is 0, 0, 0, 1.
Vector3 Matrix4x4::multiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// The scale still applies, so a unit direction can come back with another length.
Vector3 Matrix4x4::multiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) r(row, c) = (*this)(c, row);
    return r;
}

Matrix4x4 Matrix4x4::inverse() const {
    const float* a = m;
    // Holds the adjugate: signed 3x3 minors of the source, already transposed into place, which
    // need only the final division by the determinant.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
             a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
             a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
              a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
              a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // First column of the source times first row of the adjugate, which reuses the minors above
    // instead of calling determinant().
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // r is still all zeros here. The comparison is with exact zero, so a tiny but nonzero
    // determinant is still divided by.
    if (det == 0.0f || !std::isfinite(det)) return r;
    const float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
    return r;
}

float Matrix4x4::determinant() const {
    const Matrix4x4& a = *this;
    float det = 0.0f;
    // Laplace expansion along the first row.
    for (int c = 0; c < 4; ++c) {
        // The 3x3 block left after dropping row 0 and column c, stored row by row; three rows of
        // three fill it exactly.
        float minor[9];
        int k = 0;
        for (int row = 1; row < 4; ++row)
            for (int cc = 0; cc < 4; ++cc)
                if (cc != c) minor[k++] = a(row, cc);
        const float d3 = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                         minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                         minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
        // Cofactor signs alternate along the row, starting with plus at column 0.
        det += ((c % 2 == 0) ? 1.0f : -1.0f) * a(0, c) * d3;
    }
    return det;
}

Quaternion Matrix4x4::rotation() const {
    const Vector3 s = lossyScale();
    // Dividing by the length strips the scale. A column of zero length has no direction, so a
    // default axis stands in for it. The direction of column 0 is not used; lookRotation derives
    // that axis from the other two.
    const Vector3 up = s.y > 0.0f ? column(1).xyz() / s.y : Vector3::up();
    const Vector3 forward = s.z > 0.0f ? column(2).xyz() / s.z : Vector3::forward();
    return Quaternion::lookRotation(forward, up);
}

Vector3 Matrix4x4::lossyScale() const {
    // Lengths carry no sign: a column of (-2, 0, 0) reports 2.
    return {column(0).xyz().magnitude(), column(1).xyz().magnitude(), column(2).xyz().magnitude()};
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            // Row of a times column of b, which is what makes b act first on a column vector.
            for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, c);
            r(row, c) = s;
        }
    return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    // The tolerance is absolute, not relative: from 16 upwards neighbouring floats are further
    // apart than 1e-6, so such elements must match exactly.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-6f) return false;
    return true;
}

}  // namespace engine
