/*
 * Turns a parsed glTF document into world-space triangle lists grouped in submeshes. Materials
 * come first, then the default scene's nodes are walked twice with the same code: one walk only
 * counts against the model budget, the other builds vertices and grows the bounds. Each node
 * multiplies its own transform onto its parent's and passes the result to its primitives and
 * children; accessors are checked against the binary chunk before a float or index is read through
 * them. A false from any node or primitive ends the whole load, and a final pass moves the model's
 * centre to the origin.
 */
#include "render/model/gltf_mesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/text_field.h"

namespace tavrin::render {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

GltfMatrix GltfIdentity() {
    GltfMatrix identity{};
    identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1.0f;
    return identity;
}

// The product applies `b` first and then `a`, so a node's world matrix is parent times local. In
// column-major order element 12, the x translation, is a[0]*b[12] + a[4]*b[13] + a[8]*b[14] +
// a[12]*b[15].
GltfMatrix GltfMultiply(const GltfMatrix& a, const GltfMatrix& b) {
    GltfMatrix out{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            out.m[column * 4 + row] = sum;
        }
    return out;
}

static float NumberOr(const GltfJsonValue& value, float fallback) {
    return value.kind == GltfJsonKind_Number ? static_cast<float>(value.number) : fallback;
}

// A "matrix" member takes precedence: when present, scale, rotation and translation are not looked
// at, and with fewer than 16 items the result is the identity. Otherwise the parts combine as
// translation * rotation * scale, so a point is scaled first and moved last.
GltfMatrix NodeLocalMatrix(const GltfJsonValue& node) {
    GltfMatrix local = GltfIdentity();
    if (const GltfJsonValue* matrix = FindGltfMember(&node, "matrix")) {
        if (matrix->kind == GltfJsonKind_Array && matrix->items.size() >= 16)
            for (int k = 0; k < 16; ++k) local.m[k] = NumberOr(matrix->items[static_cast<size_t>(k)], local.m[k]);
        return local;
    }
    float scale[3] = {1.0f, 1.0f, 1.0f};
    const GltfJsonValue* scaleValue = FindGltfMember(&node, "scale");
    if (scaleValue && scaleValue->kind == GltfJsonKind_Array && scaleValue->items.size() >= 3)
        for (int k = 0; k < 3; ++k) scale[k] = NumberOr(scaleValue->items[static_cast<size_t>(k)], 1.0f);
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // column-major 3x3
    const GltfJsonValue* rotationValue = FindGltfMember(&node, "rotation");
    if (rotationValue && rotationValue->kind == GltfJsonKind_Array && rotationValue->items.size() >= 4) {
        double x = NumberOr(rotationValue->items[0], 0.0f), y = NumberOr(rotationValue->items[1], 0.0f);
        double z = NumberOr(rotationValue->items[2], 0.0f), w = NumberOr(rotationValue->items[3], 1.0f);
        const double length = std::sqrt(x * x + y * y + z * z + w * w);
        // A quaternion of almost no length has no direction and keeps the identity rotation.
        // Others are normalised, since the formulas below hold for unit length only: (0, 0, 1, 1)
        // becomes z = w = 0.7071, which makes r[0] = 0 and r[1] = 1, a quarter turn taking X to Y.
        if (length > 1e-12) {
            x /= length; y /= length; z /= length; w /= length;
            const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                                 2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                                 2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
            for (int k = 0; k < 9; ++k) rotation[k] = static_cast<float>(r[k]);
        }
    }
    // Scaling whole columns puts the scale before the rotation, along the node's own axes; scaling
    // rows would stretch the already rotated shape.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) local.m[column * 4 + row] = rotation[column * 3 + row] * scale[column];
    const GltfJsonValue* translation = FindGltfMember(&node, "translation");
    if (translation && translation->kind == GltfJsonKind_Array && translation->items.size() >= 3)
        for (int k = 0; k < 3; ++k) local.m[12 + k] = NumberOr(translation->items[static_cast<size_t>(k)], 0.0f);
    return local;
}

// Bytes per component for the glTF type codes. The 0 for an unknown code makes ReadGltfAccessor
// refuse the accessor, as does the 0 from ComponentCount.
static int ComponentSize(int32_t componentType) {
    switch (componentType) {
        case 5120: case 5121: return 1;
        case 5122: case 5123: return 2;
        case 5125: case 5126: return 4;
        default: return 0;
    }
}

static int ComponentCount(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT4") return 16;
    return 0;
}

// Resolves accessor to buffer view to byte range, and writes `view` only once every check has
// passed. The component type is merely recorded: callers must compare it with what they intend to
// read. An accessor without a buffer view is refused.
bool ReadGltfAccessor(const GlbDocument& document, int32_t accessorIndex, GltfAccessorView& view) {
    const GltfJsonValue* root = &document.json;
    const GltfJsonValue* accessor = GltfJsonItem(FindGltfMember(root, "accessors"), accessorIndex);
    if (accessor == nullptr) return false;
    const GltfJsonValue* bufferView =
        GltfJsonItem(FindGltfMember(root, "bufferViews"), GltfJsonInt(FindGltfMember(accessor, "bufferView"), -1));
    if (bufferView == nullptr) return false;
    const int32_t componentType = GltfJsonInt(FindGltfMember(accessor, "componentType"), 0);
    const int componentSize = ComponentSize(componentType);
    const int components = ComponentCount(GltfJsonText(FindGltfMember(accessor, "type")));
    if (componentSize == 0 || components == 0) return false;
    const int32_t count = GltfJsonInt(FindGltfMember(accessor, "count"), 0);
    if (count < 1) return false;
    // Both offsets are 32-bit values, so they are widened before the addition; a negative sum is
    // refused below, before the conversion to unsigned.
    const int64_t start = static_cast<int64_t>(GltfJsonInt(FindGltfMember(bufferView, "byteOffset"), 0)) +
                          static_cast<int64_t>(GltfJsonInt(FindGltfMember(accessor, "byteOffset"), 0));
    const uint64_t binarySize = document.binary.size();
    if (start < 0 || static_cast<uint64_t>(start) >= binarySize) return false;
    const int32_t viewStride = GltfJsonInt(FindGltfMember(bufferView, "byteStride"), 0);
    const uint64_t elementSize = static_cast<uint64_t>(components) * static_cast<uint64_t>(componentSize);
    // Without a stride the elements are tightly packed: a VEC3 of floats steps 3 * 4 = 12 bytes.
    const uint64_t stride = viewStride >= 1 ? static_cast<uint64_t>(viewStride) : elementSize;
    // Every element must lie inside the chunk: counts are 31-bit and strides 31-bit, so this fits in 64 bits.
    const uint64_t end = static_cast<uint64_t>(start) + static_cast<uint64_t>(count - 1) * stride + elementSize;
    if (end > binarySize) return false;
    view.data = static_cast<uint64_t>(start);
    view.count = count;
    view.componentType = componentType;
    view.components = components;
    view.stride = stride;
    return true;
}

// Does no checking itself: the caller must have a float accessor, an element below `view.count`
// and a component below `view.components`. The copy through memcpy is needed because offset and
// stride may leave the float unaligned.
static float ReadFloat(const GlbDocument& document, const GltfAccessorView& view, int32_t element, int component) {
    float value;
    std::memcpy(&value, document.binary.data() + view.data + static_cast<uint64_t>(element) * view.stride + component * 4u, 4);
    return value;
}

// Indices are put together byte by byte, low byte first as glTF stores them, so neither alignment
// nor the host's byte order matters.
static uint32_t ReadIndex(const GlbDocument& document, const GltfAccessorView& view, int32_t element) {
    if (element < 0 || element >= view.count) return 0;
    const unsigned char* p = document.binary.data() + view.data + static_cast<uint64_t>(element) * view.stride;
    switch (view.componentType) {
        case 5121: return p[0];
        case 5123: return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
        case 5125: return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                          static_cast<uint32_t>(p[3]) << 24;
        default: return 0;
    }
}

static void Normalise(float v[3]) {
    const double length = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] + static_cast<double>(v[2]) * v[2]);
    // Written as a negation so that a NaN length also lands here. Zero-length input, such as the
    // face of a triangle with no area, gets +Y instead of a division by zero.
    if (!(length > 1e-12)) { v[0] = 0.0f; v[1] = 1.0f; v[2] = 0.0f; return; }
    for (int k = 0; k < 3; ++k) v[k] = static_cast<float>(v[k] / length);
}

// Normals follow the inverse transpose of the upper 3x3, so a non-uniform scale keeps them
// perpendicular to the surface; a mirroring transform keeps them facing out.
static void NormalMatrix(const GltfMatrix& world, float normal[9]) {
    const float* m = world.m;
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];  // rows
    const double cofactor[9] = {e * i - f * h, -(d * i - f * g), d * h - e * g,
                                -(b * i - c * h), a * i - c * g, -(a * h - b * g),
                                b * f - c * e, -(a * f - c * d), a * e - b * d};  // row-major cofactors
    // Dividing by the determinant also restores the sign under mirroring. Scale (-1, 1, 1) has
    // diagonal cofactors 1, -1, -1 and determinant -1, giving -1, 1, 1, so a normal along +X turns
    // to -X with its surface.
    const double det = a * cofactor[0] + b * cofactor[1] + c * cofactor[2];
    // When an axis is flattened the cofactors are used undivided. Their length does not matter,
    // because the caller normalises each transformed normal.
    const double factor = std::fabs(det) > 1e-30 ? 1.0 / det : 1.0;
    // inverse transpose = cofactor / det; stored column-major like the world matrix.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) normal[column * 3 + row] = static_cast<float>(cofactor[row * 3 + column] * factor);
}

// Runs in both walks. True also covers a primitive that adds nothing, such as one with another
// mode or fewer than three corners; false makes the whole load fail.
bool ReadGltfPrimitive(const GlbDocument& document, const GltfJsonValue& primitive, const GltfMatrix& world, MeshData& mesh,
                       MeshBounds& bounds, GltfNodeWalk& walk) {
    // Counted before any other check, so skipped primitives use up the budget too and a long run
    // of them cannot keep the walk busy.
    if (++walk.primitives > kMaxModelPrimitives) {
        mesh.overBudget = true;
        std::fprintf(stderr, "[MeshAsset] Model places more than %lld primitives: %s\n",
                     static_cast<long long>(kMaxModelPrimitives), QuotedForSentence(document.label).c_str());
        return false;
    }
    const GltfJsonValue* mode = FindGltfMember(&primitive, "mode");
    // Mode 4 is a plain triangle list and is also the glTF default, so a missing mode goes on.
    // Strips, fans, lines and points are passed over without failing the model.
    if (mode && mode->kind == GltfJsonKind_Number && mode->number != 4.0) return true;
    const GltfJsonValue* attributes = FindGltfMember(&primitive, "attributes");
    GltfAccessorView positions, normals, uvs, indices;
    if (!ReadGltfAccessor(document, GltfJsonInt(FindGltfMember(attributes, "POSITION"), -1), positions) ||
        positions.componentType != 5126 || positions.components < 3)
        return false;
    // Normals and texture coordinates are optional: if unusable, the face normal and (0, 0) stand
    // in for them.
    const bool hasNormals = ReadGltfAccessor(document, GltfJsonInt(FindGltfMember(attributes, "NORMAL"), -1), normals) &&
                            normals.componentType == 5126 && normals.components >= 3;
    const bool hasUvs = ReadGltfAccessor(document, GltfJsonInt(FindGltfMember(attributes, "TEXCOORD_0"), -1), uvs) &&
                        uvs.componentType == 5126 && uvs.components >= 2;
    const bool hasIndices = ReadGltfAccessor(document, GltfJsonInt(FindGltfMember(&primitive, "indices"), -1), indices);
    const int32_t cornerCount = hasIndices ? indices.count : positions.count;
    if (cornerCount < 3) return true;
    const int32_t materialValue = GltfJsonInt(FindGltfMember(&primitive, "material"), 0);
    // Missing and out-of-range materials share index 0, which exists because ReadGltfMaterials ran
    // first.
    const int32_t material =
        materialValue >= 0 && static_cast<size_t>(materialValue) < mesh.materials.size() ? materialValue : 0;

    float normalMatrix[9];
    NormalMatrix(world, normalMatrix);
    // The count is backed by the binary chunk (the accessor was checked), but nodes may place the
    // same primitive again and again: the total is held to the budget before anything is allocated.
    const int64_t vertexCount = static_cast<int64_t>(cornerCount / 3) * 3;
    if (!FitsModelBudget(mesh, walk.vertices, vertexCount, document.label.c_str())) return false;
    walk.vertices += vertexCount;
    // The counting walk stops before touching `bounds` or the submeshes, so the building walk
    // starts with both empty. Corner indices are therefore first checked in the building walk.
    if (walk.countOnly) return true;
    MeshSubmesh submesh;
    submesh.material = material;
    submesh.vertices.reserve(static_cast<size_t>(cornerCount / 3) * 3 * kMeshFloatsPerVertex);
    for (int32_t t = 0; t + 2 < cornerCount; t += 3) {
        uint32_t corner[3];
        float position[3][3];
        for (int k = 0; k < 3; ++k) {
            corner[k] = hasIndices ? ReadIndex(document, indices, t + k) : static_cast<uint32_t>(t + k);
            // This check keeps the position reads inside the accessor and makes the cast to
            // int32_t lossless.
            if (corner[k] >= static_cast<uint32_t>(positions.count)) return false;
            const int32_t element = static_cast<int32_t>(corner[k]);
            const float p[3] = {ReadFloat(document, positions, element, 0), ReadFloat(document, positions, element, 1),
                                ReadFloat(document, positions, element, 2)};
            for (int row = 0; row < 3; ++row)
                position[k][row] = world.m[row] * p[0] + world.m[4 + row] * p[1] + world.m[8 + row] * p[2] + world.m[12 + row];
            // Only corners that triangles use reach the bounds, so stray positions in the accessor
            // do not shift the model's centre.
            ExtendBounds(bounds, position[k]);
        }
        float face[3];
        const float e1[3] = {position[1][0] - position[0][0], position[1][1] - position[0][1], position[1][2] - position[0][2]};
        const float e2[3] = {position[2][0] - position[0][0], position[2][1] - position[0][1], position[2][2] - position[0][2]};
        // Cross product of the two edges from corner 0. For (0,0,0), (1,0,0), (0,1,0) it is
        // (0,0,1), pointing at a viewer who sees the corners counter-clockwise. It comes from
        // world positions, so the normal matrix is not applied to it.
        face[0] = e1[1] * e2[2] - e1[2] * e2[1];
        face[1] = e1[2] * e2[0] - e1[0] * e2[2];
        face[2] = e1[0] * e2[1] - e1[1] * e2[0];
        Normalise(face);
        for (int k = 0; k < 3; ++k) {
            const int32_t element = static_cast<int32_t>(corner[k]);
            float normal[3] = {face[0], face[1], face[2]};
            // The normal accessor may be shorter than the positions, so the test is made per
            // corner, and corners past its end keep the face normal. Texture coordinates below are
            // handled the same way.
            if (hasNormals && element < normals.count) {
                const float n[3] = {ReadFloat(document, normals, element, 0), ReadFloat(document, normals, element, 1),
                                    ReadFloat(document, normals, element, 2)};
                for (int row = 0; row < 3; ++row)
                    normal[row] = normalMatrix[row] * n[0] + normalMatrix[3 + row] * n[1] + normalMatrix[6 + row] * n[2];
                Normalise(normal);
            }
            // glTF's uv origin is the image's top-left and images are uploaded top row first: no flip.
            float u = 0.0f, v = 0.0f;
            if (hasUvs && element < uvs.count) {
                u = ReadFloat(document, uvs, element, 0);
                v = ReadFloat(document, uvs, element, 1);
            }
            // Position, normal, uv: eight floats that must agree with kMeshFloatsPerVertex, by
            // which the reserve above is sized and BuildGltfMesh steps when centring.
            const float vertex[8] = {position[k][0], position[k][1], position[k][2], normal[0], normal[1], normal[2], u, v};
            submesh.vertices.insert(submesh.vertices.end(), vertex, vertex + 8);
        }
    }
    if (!submesh.vertices.empty()) mesh.submeshes.push_back(std::move(submesh));
    return true;
}

// Walks depth first: the node's own mesh, then its children under its world matrix. A false at any
// level travels straight up, leaving whatever was already built in `mesh`.
bool ReadGltfNode(const GlbDocument& document, int32_t nodeIndex, const GltfMatrix& parent, MeshData& mesh, MeshBounds& bounds,
                  GltfNodeWalk& walk) {
    // Scene roots are at depth 0, so depths 0 to 63 are accepted and a node at 64 fails the load.
    if (walk.depth >= kGltfMaxNodeDepth) return false;
    const GltfJsonValue* root = &document.json;
    const GltfJsonValue* node = GltfJsonItem(FindGltfMember(root, "nodes"), nodeIndex);
    if (node == nullptr) return false;
    const size_t slot = static_cast<size_t>(nodeIndex);
    // Sized once for all nodes on the first call. "nodes" is known to be an array longer than
    // `slot` here, because `node` was just found in it.
    if (walk.visited.size() <= slot) walk.visited.resize(FindGltfMember(root, "nodes")->items.size(), 0);
    // Flags stay set for the rest of the walk, so besides cycles this catches a node with two
    // parents and a root listed twice in the scene.
    if (walk.visited[slot]) return false;
    walk.visited[slot] = 1;
    const GltfMatrix world = GltfMultiply(parent, NodeLocalMatrix(*node));
    const GltfJsonValue* meshValue = GltfJsonItem(FindGltfMember(root, "meshes"), GltfJsonInt(FindGltfMember(node, "mesh"), -1));
    if (meshValue != nullptr) {
        const GltfJsonValue* primitives = FindGltfMember(meshValue, "primitives");
        if (primitives && primitives->kind == GltfJsonKind_Array)
            for (const GltfJsonValue& primitive : primitives->items)
                if (!ReadGltfPrimitive(document, primitive, world, mesh, bounds, walk)) return false;
    }
    const GltfJsonValue* children = FindGltfMember(node, "children");
    if (children && children->kind == GltfJsonKind_Array)
        for (const GltfJsonValue& child : children->items) {
            ++walk.depth;
            const bool ok = ReadGltfNode(document, GltfJsonInt(&child, -1), world, mesh, bounds, walk);
            // Restored before the result is tested, so siblings start from the same depth.
            --walk.depth;
            if (!ok) return false;
        }
    return true;
}

// Materials must come first, since primitives check their material index against `mesh.materials`.
// When this returns false, `mesh` may already hold materials and some submeshes, so its content is
// not a usable model.
bool BuildGltfMesh(const GlbDocument& document, MeshData& mesh) {
    ReadGltfMaterials(document, mesh);
    MeshBounds bounds;
    const GltfJsonValue* root = &document.json;
    if (root->kind != GltfJsonKind_Object) return false;
    // A document that names no default scene uses scene 0.
    const GltfJsonValue* scene = GltfJsonItem(FindGltfMember(root, "scenes"), GltfJsonInt(FindGltfMember(root, "scene"), 0));
    const GltfJsonValue* nodes = FindGltfMember(scene, "nodes");
    if (nodes == nullptr || nodes->kind != GltfJsonKind_Array) return false;
    // Count first: what every node would build is known, and refused past the budget, before any
    // vertex is allocated.
    GltfNodeWalk count;
    count.countOnly = true;
    for (const GltfJsonValue& entry : nodes->items)
        if (!ReadGltfNode(document, GltfJsonInt(&entry, -1), GltfIdentity(), mesh, bounds, count)) return false;
    // The building walk needs a fresh state: with the flags of the counting walk still set, the
    // first root would be refused as already visited.
    GltfNodeWalk walk;
    for (const GltfJsonValue& entry : nodes->items)
        if (!ReadGltfNode(document, GltfJsonInt(&entry, -1), GltfIdentity(), mesh, bounds, walk)) return false;
    // A scene whose nodes place no triangles passes both walks but is still a failed load.
    if (mesh.submeshes.empty() || !bounds.valid) return false;
    float centre[3];
    // The bounds span every submesh, so one shared shift keeps the parts in place relative to each
    // other. An axis running from -1 to 3 has centre 1 and ends up from -2 to 2.
    for (int axis = 0; axis < 3; ++axis) centre[axis] = (bounds.min[axis] + bounds.max[axis]) * 0.5f;
    // Only the first three floats of each vertex change; normals and texture coordinates do not
    // depend on position.
    for (MeshSubmesh& submesh : mesh.submeshes)
        for (size_t i = 0; i + kMeshFloatsPerVertex <= submesh.vertices.size(); i += kMeshFloatsPerVertex)
            for (int axis = 0; axis < 3; ++axis) submesh.vertices[i + static_cast<size_t>(axis)] -= centre[axis];
    return true;
}

// The document lives only for this call. That works because vertices, image bytes and paths are
// copied into `mesh` and nothing points back into the binary chunk.
bool LoadGlbMesh(const std::filesystem::path& path, MeshData& mesh) {
    GlbDocument document;
    if (!ReadGlb(path, document)) return false;
    return BuildGltfMesh(document, mesh);
}

}  // namespace tavrin::render
