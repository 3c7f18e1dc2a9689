// Model files by extension (".glb", ".stl", ".vqmodel", ASCII case ignored) into a MeshData, and the
// size of a model file without any graphics call.
#pragma once
#include <filesystem>

#include "render/model/mesh_records.h"

namespace tavrin::render {

// Picks the reader by the file's extension; an unknown one prints "[MeshAsset] Unsupported model format".
bool LoadMeshAsset(const std::filesystem::path& path, MeshData& mesh);

// Size of the model along x, y, z in its own units (after the reader's centring, which keeps sizes).
// A null or empty path, a failed read or a model without vertices gives false and 0, 0, 0; when the
// read failed on the model budget (kMaxModelVertices, kMaxModelPrimitives), `*overBudget` is set.
bool MeasureModel(const char* path, float extent[3], bool* overBudget = nullptr);

}  // namespace tavrin::render
