// libFuzzer entry: binary STL bytes through the reader and the submesh builder, both orientations.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/model/stl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<tavrin::render::StlTriangle> triangles;
    tavrin::render::MeshBounds bounds;
    if (!tavrin::render::ReadBinaryStlBytes(data, size, "fuzz.stl", triangles, bounds)) return 0;
    tavrin::render::MeshData mesh;
    tavrin::render::BuildStlSubmesh(triangles, bounds, size % 2 ? 1 : 0, size % 3 != 0, mesh);
    return 0;
}
