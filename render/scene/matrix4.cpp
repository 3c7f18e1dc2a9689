#include "render/scene/matrix4.h"

#include <cmath>
#include <cstring>

namespace tavrin::render {

void Matrix4Identity(float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

void Matrix4Multiply(const float a[16], const float b[16], float out[16]) {
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    std::memcpy(out, r, sizeof r);
}

void Matrix4TranslateRotateScale(const double translation[3], const float rotation[16], const double scale[3], float out[16]) {
    Matrix4Identity(out);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) out[c * 4 + row] = static_cast<float>(rotation[c * 4 + row] * scale[c]);
    for (int row = 0; row < 3; ++row) out[12 + row] = static_cast<float>(translation[row]);
}

void Matrix4TransformPoint(const float m[16], const double p[3], double out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + static_cast<double>(m[12 + row]);
}

static void Normalize3(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) for (int k = 0; k < 3; ++k) v[k] /= length;
}

static void Cross3(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

static float Length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void LookAtMatrix(const float eye[3], const float target[3], const float up[3], float out[16]) {
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float fl = std::fmax(Length3(f), 1e-9f);
    for (float& c : f) c /= fl;
    float s[3];
    Cross3(f, up, s);
    if (Length3(s) < 1e-9f) {
        const float zAxis[3] = {0, 0, 1};
        Cross3(f, zAxis, s);
        if (Length3(s) < 1e-9f) { s[0] = 1; s[1] = 0; s[2] = 0; }
    }
    Normalize3(s);
    float u[3];
    Cross3(s, f, u);
    Matrix4Identity(out);
    for (int c = 0; c < 3; ++c) {
        out[c * 4 + 0] = s[c];
        out[c * 4 + 1] = u[c];
        out[c * 4 + 2] = -f[c];
    }
    out[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    out[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    out[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
}

}  // namespace tavrin::render
