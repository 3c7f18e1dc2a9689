// Binary STL: an 80-byte header, a little-endian triangle count N and N records of 50 bytes; the
// file must be exactly 84 + 50 N bytes (which is how a text STL file is told apart).
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "render/model/mesh_records.h"

namespace tavrin::render {

enum StlOrientation : int32_t {
    StlOrientation_Identity = 0,     // file (x, y, z) stays (x, y, z)
    StlOrientation_ZToLocalX = 1,    // file (x, y, z) becomes (z, x, y)
};

constexpr uint64_t kStlHeaderBytes = 84;    // 80 bytes of header, then the triangle count
constexpr uint64_t kStlTriangleBytes = 50;

struct StlTriangle {
    float normal[3];
    float corners[3][3];
};

// The triangle count of a binary STL file of `fileBytes` whose first kStlHeaderBytes bytes are
// `header`; false when the file is not exactly that many triangles long (a text STL, any other file).
// Lets a reader tell an STL from another file before it reads more than the header.
bool BinaryStlTriangleCount(const unsigned char* header, uint64_t fileBytes, uint64_t& count);

// Appends the file's triangles and grows `bounds` with every corner in file coordinates. The list
// grows geometrically however many files are appended, and never past the model budget
// (kMaxModelVertices / 3 triangles): past it the read fails and sets `*overBudget` when given.
bool ReadBinaryStl(const std::filesystem::path& path, std::vector<StlTriangle>& triangles, MeshBounds& bounds,
                   bool* overBudget = nullptr);
// The same over bytes in memory; `label` names them in messages.
bool ReadBinaryStlBytes(const unsigned char* bytes, uint64_t size, const char* label, std::vector<StlTriangle>& triangles,
                        MeshBounds& bounds, bool* overBudget = nullptr);
// One flat-shaded submesh with one white material; centred on `bounds` when asked. False for no triangles.
bool BuildStlSubmesh(const std::vector<StlTriangle>& triangles, const MeshBounds& bounds, int32_t orientation, bool centre,
                     MeshData& mesh);

}  // namespace tavrin::render
