// Column-major 4x4 float matrices as OpenGL takes them: element (row r, column c) at c * 4 + r.
#pragma once

namespace tavrin::render {

void Matrix4Identity(float out[16]);
void Matrix4Multiply(const float a[16], const float b[16], float out[16]);  // out = a x b
// T(translation) x R x S from a rotation matrix and three scales.
void Matrix4TranslateRotateScale(const double translation[3], const float rotation[16], const double scale[3], float out[16]);
// (x, y, z, 1) through the matrix, in doubles.
void Matrix4TransformPoint(const float m[16], const double point[3], double out[4]);
// A view matrix from eye to target: rows (s, -s.eye), (u, -u.eye), (-f, f.eye), (0, 0, 0, 1).
void LookAtMatrix(const float eye[3], const float target[3], const float up[3], float out[16]);

}  // namespace tavrin::render
