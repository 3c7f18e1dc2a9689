/*
 * Checks a 3D model chosen for a craft and makes it the body's own. CheckCustomModel runs two
 * steps: MeasureCustomModel reads the file without touching a body, and ApplyCustomModel copies
 * the result into one. The two byte checks apply the same size rules to data already in memory and
 * end in RefuseUnlessSized. CustomModelScale and ModelLengthAxis later read the extent and axis
 * that ApplyCustomModel stored.
 */
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "mission/catalog.h"
#include "mission/refusal.h"
#include "mission/composition.h"
#include "render/model/file_bytes.h"
#include "render/model/mesh_asset.h"

namespace tavrin::mission {
namespace {

using engine::core::CopyTextField;
using engine::core::TextFieldLength;
using engine::core::Vec3;

constexpr const char* kUnreadableModel = "That file could not be read as a 3D model. Choose a .glb file.";

// The refusal for a model that was read (`loaded`) or not, or an empty message when it has a size.
bool RefuseUnlessSized(bool loaded, const render::MeshData& mesh, char* message, size_t messageSize) {
    float extent[3] = {0.0f, 0.0f, 0.0f};
    if (!loaded) {
        SetRefusal(message, messageSize,
                   mesh.overBudget ? "That model is too large to load: it would need more than 8 million vertices. Choose a simpler model."
                                   : kUnreadableModel);
        return false;
    }
    render::MeshExtent(mesh, extent);
    // fmax passes over a NaN when the other value is a number, and the negated test below refuses
    // the case where all three are NaN. One positive side is enough: a flat model of 2 x 0 x 1
    // passes.
    const float largest = std::fmax(extent[0], std::fmax(extent[1], extent[2]));
    if (!(largest > 0.0f)) {
        SetRefusal(message, messageSize, "That model has no size.");
        return false;
    }
    if (message != nullptr && messageSize > 0) message[0] = '\0';
    return true;
}

}  // namespace

bool CheckCustomModelBytes(const std::vector<unsigned char>& bytes, const std::filesystem::path& name, char* message,
                           size_t messageSize) {
    if (bytes.empty()) {
        SetRefusal(message, messageSize, kUnreadableModel);
        return false;
    }
    // The limit itself is allowed: 536870912 bytes pass and one more is refused.
    if (bytes.size() > kMaxCustomModelFileBytes) {
        SetRefusal(message, messageSize, "That model file is larger than 512 MB. Choose a smaller model.");
        return false;
    }
    render::MeshData mesh;
    const bool loaded = render::LoadMeshAssetBytes(bytes, name, mesh);
    return RefuseUnlessSized(loaded, mesh, message, messageSize);
}

bool CheckCustomManifestModel(const render::ModelManifest& manifest,
                              const std::vector<std::vector<unsigned char>>& partBytes, char* message,
                              size_t messageSize) {
    // The limit applies to the parts together, so three parts of 200 MB are refused although each
    // would pass alone.
    uint64_t total = 0;
    for (const std::vector<unsigned char>& part : partBytes) total += part.size();
    if (total > kMaxCustomModelFileBytes) {
        SetRefusal(message, messageSize, "That model file is larger than 512 MB. Choose a smaller model.");
        return false;
    }
    render::MeshData mesh;
    const bool loaded = render::ReadManifestParts(manifest, partBytes, mesh);
    return RefuseUnlessSized(loaded, mesh, message, messageSize);
}

// Each refusal returns early with `sized` still false and its sentence in the measure's own
// buffer, which ApplyCustomModel later hands on. `sized` is set last, so a true value means that
// path and extent are both filled in.
CustomModelMeasure MeasureCustomModel(const std::string& path) {
    CustomModelMeasure measure;
    char* const message = measure.message;
    const size_t messageSize = sizeof measure.message;
    if (path.empty()) {
        SetRefusal(message, messageSize, kUnreadableModel);
        return measure;
    }
    // The file is the engineer's choice, or named by a scenario file from elsewhere: only a regular
    // file of a sane size is handed to the readers. A model is never empty; files of /proc and /sys
    // say they are and then read on without end, and none of them is a model.
    uint64_t fileBytes = 0;
    if (!render::RegularFileSize(std::filesystem::path(path), fileBytes) || fileBytes == 0 ||
        engine::core::NamesSystemFile(path.c_str())) {
        SetRefusal(message, messageSize, kUnreadableModel);
        return measure;
    }
    if (fileBytes > kMaxCustomModelFileBytes) {
        SetRefusal(message, messageSize, "That model file is larger than 512 MB. Choose a smaller model.");
        return measure;
    }
    // Tells a model with too many vertices from a file that is no model, as each gets its own
    // sentence.
    bool overBudget = false;
    if (!render::MeasureModel(path.c_str(), measure.extent, &overBudget)) {
        SetRefusal(message, messageSize,
                   overBudget ? "That model is too large to load: it would need more than 8 million vertices. Choose a simpler model."
                              : kUnreadableModel);
        return measure;
    }
    const float* extent = measure.extent;
    const float largest = std::fmax(extent[0], std::fmax(extent[1], extent[2]));
    if (!(largest > 0.0f)) {
        SetRefusal(message, messageSize, "That model has no size.");
        return measure;
    }
    // The absolute path keeps naming the same file if the working directory changes. When it
    // cannot be formed, the path is kept as given. The length test below uses >= because the field
    // also needs room for the terminating zero.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    const std::string stored = error ? path : absolute.string();
    // A cut path would name another file: refuse instead.
    if (stored.size() >= sizeof ScenarioBody{}.customModelPath) {
        SetRefusal(message, messageSize,
                   "That model's path is longer than 259 bytes. Move the file to a folder with a shorter path.");
        return measure;
    }
    measure.path = stored;
    measure.sized = true;
    return measure;
}

bool ApplyCustomModel(ScenarioBody& body, const CustomModelMeasure& measure, char* message, size_t messageSize) {
    if (!measure.sized) {
        SetRefusal(message, messageSize, measure.message);
        return false;
    }
    const float* extent = measure.extent;
    // The path fits whole, because the measure refuses a longer one before it sets `sized`.
    CopyTextField(body.customModelPath, sizeof body.customModelPath, measure.path);
    body.customModelExtent[0] = extent[0];
    body.customModelExtent[1] = extent[1];
    body.customModelExtent[2] = extent[2];
    // The longest side becomes the length axis, and a tie goes to the earlier one: 2 x 2 x 1 gives
    // axis 0 and 1 x 3 x 3 gives axis 1.
    if (extent[0] >= extent[1] && extent[0] >= extent[2]) body.customModelAxis = 0;
    else if (extent[1] >= extent[2]) body.customModelAxis = 1;
    else body.customModelAxis = 2;
    // A length already set survives a change of model. Otherwise the catalog row's length is
    // taken, and without one the model's largest side, which makes CustomModelScale return 1.
    if (!(body.customModelLengthMeters > 0.0)) {
        const float largest = std::fmax(extent[0], std::fmax(extent[1], extent[2]));
        const bool rowLength = body.catalog != nullptr && body.catalog->modelLengthMeters > 0.0;
        body.customModelLengthMeters = rowLength ? body.catalog->modelLengthMeters : static_cast<double>(largest);
    }
    if (message != nullptr && messageSize > 0) message[0] = '\0';
    return true;
}

// A null path becomes an empty one, which MeasureCustomModel refuses as unreadable.
bool CheckCustomModel(ScenarioBody& body, const char* path, char* message, size_t messageSize) {
    return ApplyCustomModel(body, MeasureCustomModel(path != nullptr ? std::string(path) : std::string()), message,
                            messageSize);
}

// Divides the true length by the extent along the chosen axis: 8.1 m over 3.24 units gives 2.5.
// The axis is checked before it indexes the extent, and the extent before it divides, so stored
// values that make no sense give 0.
double CustomModelScale(const ScenarioBody& body) {
    if (body.customModelPath[0] == '\0') return 0.0;
    if (body.customModelAxis < 0 || body.customModelAxis > 2) return 0.0;
    const double extent = body.customModelExtent[body.customModelAxis];
    if (!(extent > 0.0) || !(body.customModelLengthMeters > 0.0)) return 0.0;
    return body.customModelLengthMeters / extent;
}

// Uses the same axis numbers as customModelExtent, so direction and scale refer to the same side.
// A body without its own model falls back to its catalog row's axis, and without a row to Y.
Vec3 ModelLengthAxis(const ScenarioBody& body) {
    if (body.customModelPath[0] != '\0' && body.customModelAxis >= 0 && body.customModelAxis <= 2) {
        if (body.customModelAxis == 0) return Vec3{1.0, 0.0, 0.0};
        if (body.customModelAxis == 1) return Vec3{0.0, 1.0, 0.0};
        return Vec3{0.0, 0.0, 1.0};
    }
    if (body.catalog != nullptr) return body.catalog->modelAxis;
    return Vec3{0.0, 1.0, 0.0};
}

}  // namespace tavrin::mission
