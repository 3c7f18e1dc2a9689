#include "render/model/stl_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/text_field.h"
#include "render/model/file_bytes.h"

namespace tavrin::render {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

bool BinaryStlTriangleCount(const unsigned char* header, uint64_t fileBytes, uint64_t& count) {
    if (fileBytes < kStlHeaderBytes) return false;
    count = static_cast<uint64_t>(header[80]) | static_cast<uint64_t>(header[81]) << 8 |
            static_cast<uint64_t>(header[82]) << 16 | static_cast<uint64_t>(header[83]) << 24;
    // 64-bit: 50 N cannot wrap for any 32-bit N.
    return fileBytes == kStlHeaderBytes + kStlTriangleBytes * count;
}

bool ReadBinaryStlBytes(const unsigned char* bytes, uint64_t size, const char* label, std::vector<StlTriangle>& triangles,
                        MeshBounds& bounds, bool* overBudget) {
    if (size < kStlHeaderBytes) {
        std::fprintf(stderr, "[MeshAsset] STL not found or too small: %s\n", QuotedForSentence(label).c_str());
        return false;
    }
    uint64_t count = 0;
    if (!BinaryStlTriangleCount(bytes, size, count)) {
        std::fprintf(stderr, "[MeshAsset] Only binary STL is supported: %s\n", QuotedForSentence(label).c_str());
        return false;
    }
    const uint64_t needed = triangles.size() + count;
    if (needed > static_cast<uint64_t>(kMaxModelVertices / 3)) {
        if (overBudget != nullptr) *overBudget = true;
        std::fprintf(stderr, "[MeshAsset] Model needs more than %lld vertices: %s\n", static_cast<long long>(kMaxModelVertices),
                     QuotedForSentence(label).c_str());
        return false;
    }
    // Backed by the file's own size. Growth stays geometric: an exact reservation per file would
    // copy the whole list again for every part of a manifest.
    if (needed > triangles.capacity()) triangles.reserve(std::max<size_t>(static_cast<size_t>(needed), triangles.capacity() * 2));
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* record = bytes + kStlHeaderBytes + kStlTriangleBytes * i;
        StlTriangle triangle;
        std::memcpy(triangle.normal, record, 12);
        std::memcpy(triangle.corners, record + 12, 36);
        for (const float* corner : triangle.corners) ExtendBounds(bounds, corner);
        triangles.push_back(triangle);
    }
    return true;
}

bool ReadBinaryStl(const std::filesystem::path& path, std::vector<StlTriangle>& triangles, MeshBounds& bounds, bool* overBudget) {
    const std::string label = path.string();
    uint64_t size = 0;
    if (!RegularFileSize(path, size) || size < kStlHeaderBytes) {
        std::fprintf(stderr, "[MeshAsset] STL not found or too small: %s\n", QuotedForSentence(label).c_str());
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(path, bytes, kMaxModelFileBytes)) {
        std::fprintf(stderr, "[MeshAsset] Failed to open STL: %s\n", QuotedForSentence(label).c_str());
        return false;
    }
    return ReadBinaryStlBytes(bytes.data(), bytes.size(), label.c_str(), triangles, bounds, overBudget);
}

static void MapPoint(int32_t orientation, const float in[3], float out[3]) {
    if (orientation == StlOrientation_ZToLocalX) {
        out[0] = in[2]; out[1] = in[0]; out[2] = in[1];
    } else {
        out[0] = in[0]; out[1] = in[1]; out[2] = in[2];
    }
}

bool BuildStlSubmesh(const std::vector<StlTriangle>& triangles, const MeshBounds& bounds, int32_t orientation, bool centre,
                     MeshData& mesh) {
    if (triangles.empty()) return false;
    mesh.materials.push_back(MeshMaterial{});
    float c[3] = {0.0f, 0.0f, 0.0f};
    if (centre && bounds.valid)
        for (int axis = 0; axis < 3; ++axis) c[axis] = (bounds.min[axis] + bounds.max[axis]) * 0.5f;
    MeshSubmesh submesh;
    submesh.material = 0;
    submesh.vertices.reserve(triangles.size() * 24);
    for (const StlTriangle& triangle : triangles) {
        float p[3][3];
        for (int k = 0; k < 3; ++k) {
            const float shifted[3] = {triangle.corners[k][0] - c[0], triangle.corners[k][1] - c[1], triangle.corners[k][2] - c[2]};
            MapPoint(orientation, shifted, p[k]);
        }
        float normal[3];
        const double stored = std::sqrt(static_cast<double>(triangle.normal[0]) * triangle.normal[0] +
                                        static_cast<double>(triangle.normal[1]) * triangle.normal[1] +
                                        static_cast<double>(triangle.normal[2]) * triangle.normal[2]);
        if (stored > 1e-12) {
            const float unit[3] = {static_cast<float>(triangle.normal[0] / stored), static_cast<float>(triangle.normal[1] / stored),
                                   static_cast<float>(triangle.normal[2] / stored)};
            MapPoint(orientation, unit, normal);
        } else {
            const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (length > 1e-12) {
                for (int k = 0; k < 3; ++k) normal[k] = static_cast<float>(n[k] / length);
            } else {
                normal[0] = 0.0f; normal[1] = 1.0f; normal[2] = 0.0f;
            }
        }
        for (int k = 0; k < 3; ++k) {
            const float vertex[8] = {p[k][0], p[k][1], p[k][2], normal[0], normal[1], normal[2], 0.0f, 0.0f};
            submesh.vertices.insert(submesh.vertices.end(), vertex, vertex + 8);
        }
    }
    mesh.submeshes.push_back(std::move(submesh));
    return true;
}

}  // namespace tavrin::render
