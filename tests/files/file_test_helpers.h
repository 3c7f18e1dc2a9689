// Shared by the file tests: a private temporary folder, reading a file back whole, a run saved, and counting the
// copies of damaged files kept beside it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "files/run_store.h"
#include "files/whole_file.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/placement.h"
#include "mission/scenario_description.h"

namespace tavrin::files::testing {

// A fresh folder under the temporary folder, removed with everything in it at the end of the test.
struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const char* name) {
        path = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
};

inline std::string ReadAll(const std::filesystem::path& path) {
    std::string bytes;
    ReadWholeFile(path.c_str(), bytes);
    return bytes;
}

// Saves the store's current run (begun by the caller) as flown by `craft` for five seconds.
inline bool FinishRunOf(RunStore& store, const char* craft, std::string& message) {
    store.currentRun.craft = craft;
    store.currentRun.duration = 5;
    return FinishRun(store, true, message);
}

// How many copies of damaged files were kept aside in `folder` (names holding ".damaged").
inline int CopiesIn(const std::filesystem::path& folder) {
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".damaged") != std::string::npos) copies += 1;
    return copies;
}

// A binary STL of one triangle spanning `scale` x 2`scale` x 0 model units.
inline void WriteTriangleStl(const std::filesystem::path& path, float scale) {
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, sizeof header);
    const uint32_t count = 1;
    out.write(reinterpret_cast<const char*>(&count), 4);
    const float data[12] = {0, 0, 1, 0, 0, 0, scale, 0, 0, 0, 2 * scale, 0};
    out.write(reinterpret_cast<const char*>(data), sizeof data);
    const uint16_t attribute = 0;
    out.write(reinterpret_cast<const char*>(&attribute), 2);
}

// A binary STL of `count` triangles, each a little further along x; `seed` makes its bytes its own.
inline void WriteStl(const std::filesystem::path& path, uint32_t count, float seed) {
    std::string bytes(80, '\0');
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (uint32_t i = 0; i < count; ++i) {
        const float x = seed + 0.001f * static_cast<float>(i);
        const float data[12] = {0, 0, 1, x, 0, 0, x + 1, 0, 0, x, 2, 0};
        bytes.append(reinterpret_cast<const char*>(data), sizeof data);
        bytes.append(2, '\0');
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// Body `index` given the state of its circular orbit about its parent, as the Composer places it.
inline void PlaceOnCircularOrbit(mission::ScenarioDescription& d, int32_t index) {
    mission::ScenarioBody& body = d.bodies[static_cast<size_t>(index)];
    const mission::ScenarioBody& parent = d.bodies[static_cast<size_t>(body.parentIndex)];
    const mission::StateVector state = mission::CircularOrbitState(
        parent.massKg, mission::kCompositionGravitationalConstant, parent.radiusMeters, body.altitudeMeters,
        body.inclinationDegrees * mission::kDegreesToRadians, body.phaseDegrees * mission::kDegreesToRadians);
    mission::SetBodyRelativeState(body, state.position, state.velocity);
}

// The Earth and a generic craft on its circular orbit about it.
inline mission::ScenarioDescription EarthAndCraft() {
    mission::ScenarioDescription d;
    mission::InitScenarioDescription(d);
    d.bodies.push_back(mission::MakeScenarioBody(*mission::FindCatalogEntry("earth"), d));
    d.bodies.push_back(mission::MakeScenarioBody(*mission::FindCatalogEntry("generic-craft"), d));
    d.bodies[1].parentIndex = 0;
    PlaceOnCircularOrbit(d, 1);
    return d;
}

// The same with the craft flying the model at `model` (measured as the Composer measures it).
inline mission::ScenarioDescription CraftWithModel(const std::filesystem::path& model) {
    mission::ScenarioDescription d = EarthAndCraft();
    char message[160];
    mission::CheckCustomModel(d.bodies[1], model.c_str(), message, sizeof message);
    return d;
}

}  // namespace tavrin::files::testing
