// Model files by extension (".glb", ".stl", ".vqmodel", ASCII case ignored) into a MeshData, and the
// size of a model file without any graphics call.
#pragma once
#include <filesystem>
#include <vector>

#include "render/model/mesh_records.h"

namespace tavrin::render {

// Picks the reader by the file's extension; an unknown one prints "[MeshAsset] Unsupported model format".
bool LoadMeshAsset(const std::filesystem::path& path, MeshData& mesh);

// Size of the model along x, y, z in its own units (after the reader's centring, which keeps sizes).
// A null or empty path, a failed read or a model without vertices gives false and 0, 0, 0; when the
// read failed on the model budget (kMaxModelVertices, kMaxModelPrimitives), `*overBudget` is set.
bool MeasureModel(const char* path, float extent[3], bool* overBudget = nullptr);

// A model already read into memory, by the extension of `name` (".glb" or ".stl", ASCII case ignored;
// a manifest names other files and is read by ReadManifestParts). Files a GLB names (images) are taken
// from `name`'s folder. False for any other extension or a failed read.
bool LoadMeshAssetBytes(const std::vector<unsigned char>& bytes, const std::filesystem::path& name, MeshData& mesh);

// The size of the mesh along x, y, z in its own units; false and 0, 0, 0 when it has no vertices.
bool MeshExtent(const MeshData& mesh, float extent[3]);

}  // namespace tavrin::render
