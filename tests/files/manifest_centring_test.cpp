// A ".vqmodel" manifest saved with a scenario keeps what it says of centring: the copy beside the
// saved scenario is drawn exactly where the original was, whether the original asked to stay in its
// file's coordinates ("center none") or to be centred.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/scenario_file.h"
#include "render/model/mesh_asset.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::CraftWithModel;
using tavrin::files::testing::TempFolder;
using tavrin::files::testing::WriteTriangleStl;

namespace {

// Every vertex position of the model as the renderer reads it, in order.
std::vector<float> DrawnPositions(const fs::path& model) {
    tavrin::render::MeshData mesh;
    std::vector<float> positions;
    if (!tavrin::render::LoadMeshAsset(model, mesh)) return positions;
    for (const tavrin::render::MeshSubmesh& submesh : mesh.submeshes)
        for (size_t i = 0; i + 2 < submesh.vertices.size(); i += tavrin::render::kMeshFloatsPerVertex)
            positions.insert(positions.end(), submesh.vertices.begin() + static_cast<long>(i),
                             submesh.vertices.begin() + static_cast<long>(i) + 3);
    return positions;
}

}  // namespace

// Two parts spanning 0 to 3 along x and 0 to 6 along y: centred, the model runs from -1.5 along x;
// left in its file's coordinates, from 0. Saved, its folder removed and reopened through the scenario
// file, the copy is read by the renderer's own reader into the same vertices.
TEST(ManifestCentring, ASavedManifestModelReopensWhereItWasDrawn) {
    struct Case {
        const char* name;
        const char* centreLine;  // the manifest's last line
        float lowestX;           // where the model as drawn starts along x
    };
    const Case kCases[] = {
        {"kept in its file's coordinates", "center none\n", 0.0f},
        {"kept so, in capitals after a tab", "CENTER\tNONE\n", 0.0f},
        {"centred, as by default", "", -1.5f},
        {"centred, said outright", "center\n", -1.5f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("tavrin-manifest-centring");
        const fs::path source = folder.path / "source", saves = folder.path / "saves";
        fs::create_directories(source);
        fs::create_directories(saves);
        WriteTriangleStl(source / "hull.stl", 1.0f);
        WriteTriangleStl(source / "boom.stl", 3.0f);
        std::ofstream(source / "ship.vqmodel") << "part hull.stl\npart boom.stl\n" << c.centreLine;
        const tavrin::mission::ScenarioDescription made = CraftWithModel(source / "ship.vqmodel");
        ASSERT_EQ(made.bodies[1].customModelPath, (source / "ship.vqmodel").string());
        const std::vector<float> drawn = DrawnPositions(source / "ship.vqmodel");
        ASSERT_EQ(drawn.size(), 18u) << "two triangles";
        float lowest = drawn[0];
        for (size_t i = 0; i < drawn.size(); i += 3) lowest = std::min(lowest, drawn[i]);
        EXPECT_EQ(lowest, c.lowestX);

        char message[512] = "";
        std::string leftBehind = "stale";
        ASSERT_TRUE(SaveScenario(made, (saves / "copy.json").c_str(), message, sizeof message, leftBehind)) << message;
        EXPECT_EQ(leftBehind, "");
        fs::remove_all(source);
        tavrin::mission::ScenarioDescription reopened;
        tavrin::mission::InitScenarioDescription(reopened);
        ASSERT_TRUE(ReadScenarioFile((saves / "copy.json").c_str(), reopened, message, sizeof message)) << message;
        const fs::path copy = reopened.bodies[1].customModelPath;
        ASSERT_EQ(copy.parent_path(), saves / "models");
        EXPECT_EQ(DrawnPositions(copy), drawn) << "the reopened model moved";
    }
}
