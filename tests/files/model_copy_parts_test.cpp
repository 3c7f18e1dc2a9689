// A ".vqmodel" manifest from someone else may name any files as its parts, thirty large files that
// are no models among them. Saving a scenario with it checks each part's kind before reading it and
// stops reading once the parts pass what a model may hold; the sentence names the part and says why.
// A copy refused halfway (the disk full at the second part or at the manifest) takes away what it
// had copied: nothing of the model is left in the models folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/model_copy.h"
#include "files/scenario_file.h"
#include "tests/files/file_test_helpers.h"
#include "tests/files/manifest_fixture.h"
#include "tests/platform/small_disk.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using namespace tavrin::files::testing;
using tavrin::mission::ScenarioDescription;

namespace {

bool NothingIn(const fs::path& folder) { return !fs::exists(folder) || fs::is_empty(folder); }

}  // namespace

TEST(ModelCopyParts, AThirtyPartManifestIsRefusedBeforeItsPartsAreRead) {
    TempFolder folder("tavrin-thirty-parts");
    const fs::path source = folder.path / "source";
    fs::create_directories(source);
    // The body takes the manifest while it names one good part; then the file is changed under it.
    WriteStl(source / "hull.stl", 3, 0.0f);
    std::ofstream(source / "ship.vqmodel") << "part hull.stl\n";
    const ScenarioDescription made = CraftWithModel(source / "ship.vqmodel");
    ASSERT_EQ(std::string(made.bodies[1].customModelPath), (source / "ship.vqmodel").string());
    constexpr uint32_t kBudgetPartTriangles = 1'400'000;  // two of them pass 8 million vertices
    const uint64_t budgetPartBytes = 84 + 50ull * kBudgetPartTriangles;
    struct Case {
        const char* name;
        const char* extension;
        uint64_t partBytes;
        std::string head;
        std::string reason;   // what the sentence says after "keeps its path."
        int64_t mostRead;     // bytes the save may read in all
    };
    const Case kCases[] = {
        {"thirty large files that are no models", ".stl", 8ull << 20, "TAVRIN_ASSIST_API_KEY=sk-live",
         "Its part \"p01.stl\" is not a binary STL file: its size is not that of the triangles it counts.", 1 << 20},
        {"thirty large files not named as STL files", ".bin", 8ull << 20, StlHeader(0),
         "Its part \"p01.bin\" is not a binary STL file, which every part of a manifest must be.", 1 << 20},
        {"thirty STL parts past what a model may hold", ".stl", budgetPartBytes, StlHeader(kBudgetPartTriangles),
         "Its parts hold more than 8 million vertices together; reading stopped at part \"p02.stl\".",
         static_cast<int64_t>(budgetPartBytes) + (1 << 20)},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(WriteThirtyPartManifest(source, c.extension, c.partBytes, c.head)) << c.name;
        const fs::path saves = folder.path / "saves";
        fs::remove_all(saves);
        fs::create_directories(saves);
        char message[512] = "";
        std::string leftBehind;
        const int64_t before = BytesReadByThisProcess();
        ASSERT_GE(before, 0) << "/proc/self/io cannot be read";
        ASSERT_TRUE(SaveScenario(made, (saves / "copy.json").c_str(), message, sizeof message, leftBehind))
            << c.name << ": " << message;
        const int64_t read = BytesReadByThisProcess() - before;
        EXPECT_LE(read, c.mostRead) << c.name;
        EXPECT_EQ(leftBehind, "The model file \"ship.vqmodel\" of " + std::string(made.bodies[1].name) +
                                  " was not copied beside the scenario and keeps its path. " + c.reason)
            << c.name;
        EXPECT_TRUE(NothingIn(saves / "models")) << c.name;
    }
}

TEST(ModelCopyParts, ACopyRefusedHalfwayLeavesNothingInTheModelsFolder) {
    TempFolder folder("tavrin-parts-halfway");
    const fs::path source = folder.path / "source";
    fs::create_directories(source);
    WriteStl(source / "hull.stl", 3, 0.0f);  // one page of the small disk
    std::ofstream(source / "ship.vqmodel") << "part hull.stl\npart boom.stl\n";
    struct Case {
        const char* name;
        uint32_t boomTriangles;  // the second part's size: 84 + 50 N bytes
        std::string reason;
    };
    // A disk of eight pages of 4 KiB: the first part takes one, the manifest copy one.
    const Case kCases[] = {
        {"the second part does not fit", 640, "Its part \"boom.stl\" could not be copied. The disk is full."},
        {"the manifest does not fit after its parts", 500, "The disk is full."},
    };
    for (const Case& c : kCases) {
        WriteStl(source / "boom.stl", c.boomTriangles, 5.0f);
        tavrin::platform::testing::RunOnSmallDisk(
            folder.path / "disk",
            [&](const tavrin::platform::testing::SmallDisk& disk) {
                const fs::path models = disk.path / "models";
                std::string name, reason;
                EXPECT_EQ(CopyModelIntoFolder(source / "ship.vqmodel", models, name, reason), ModelCopyResult_Failed)
                    << c.name;
                EXPECT_EQ(reason, c.reason) << c.name;
                EXPECT_EQ(name, "") << c.name;
                EXPECT_TRUE(fs::is_empty(disk.path)) << c.name << ": the models folder was left behind";
            },
            "size=32k,mode=0755");
    }
}

// A model copy is named from its source's name, which the engineer chose: none starts with "-" (a shell
// command would take it for an option) or "." (a hidden file), whatever the source's name.
TEST(ModelCopyParts, NoCopysNameStartsWithADashOrAPoint) {
    constexpr uint64_t kHash = 0x0123456789abcdefull;
    struct Case { const char* source; const char* name; };
    const Case kCases[] = {
        {"/m/ship.stl", "ship-0123456789abcdef.stl"},
        {"/m/-rf.glb", "rf-0123456789abcdef.glb"},
        {"/m/--help.stl", "help-0123456789abcdef.stl"},
        {"/m/.hidden.glb", "hidden-0123456789abcdef.glb"},
        {"/m/-.glb", "model-0123456789abcdef.glb"},
        {"/m/-0123456789abcdef.stl", "model-0123456789abcdef.stl"},  // a copy of a copy named by its hash alone
        {"/m/ship-0123456789abcdef.stl", "ship-0123456789abcdef.stl"},
        {"/m/a-b.obj", "a-b-0123456789abcdef.obj"},
    };
    for (const Case& c : kCases) EXPECT_EQ(ContentModelName(c.source, kHash), c.name) << c.source;
}
