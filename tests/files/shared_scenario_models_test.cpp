// A scenario file made by someone else may name any file as a craft's model: a key file of this
// user, /proc/self/environ, /proc/self/pagemap (which says it is empty and reads on for hundreds of
// gigabytes). Opening such a scenario and saving it elsewhere copies nothing of that file, keeps the
// path as it was, and says which model was left and why.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/text_field.h"
#include "files/scenario_file.h"
#include "mission/composition.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::EarthAndCraft;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;
using tavrin::files::testing::WriteStl;
using tavrin::files::testing::WriteTriangleStl;
using tavrin::mission::ScenarioDescription;

namespace {

constexpr const char kSecret[] = "TAVRIN_ASSIST_API_KEY=sk-live-secret-0123456789\n";

// Every byte under `folder`, file by file, as one text.
std::string EverythingUnder(const fs::path& folder) {
    std::string all;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) all += entry.path().string() + "\n" + ReadAll(entry.path()) + "\n";
    return all;
}

std::string ScenarioModelPath(const ScenarioDescription& d) { return d.bodies[1].customModelPath; }

}  // namespace

TEST(SharedScenarioModels, OnlyModelsAreCopiedBesideASavedScenario) {
    TempFolder folder("tavrin-shared-models");
    const fs::path shared = folder.path / "shared";
    const fs::path secrets = folder.path / "config";
    fs::create_directories(shared);
    fs::create_directories(secrets);
    std::ofstream(secrets / ".env", std::ios::binary) << kSecret;
    std::ofstream(secrets / "key.glb", std::ios::binary) << kSecret;  // a key file named like a model
    std::ofstream(secrets / "key.stl", std::ios::binary) << kSecret;
    fs::create_symlink("/proc/self/environ", secrets / "environ.stl");
    WriteTriangleStl(shared / "real.stl", 1.0f);
    struct Case {
        const char* name;
        std::string modelPath;  // as the scenario file names it
        const char* fileName;   // named in the sentence
        bool copied;
    };
    const Case kCases[] = {
        {"a private file by a relative path", "../config/.env", ".env", false},
        {"a key file named like a glTF model", (secrets / "key.glb").string(), "key.glb", false},
        {"a key file named like an STL model", (secrets / "key.stl").string(), "key.stl", false},
        {"the process's environment", "/proc/self/environ", "environ", false},
        {"a link to the process's environment", (secrets / "environ.stl").string(), "environ.stl", false},
        {"a file that says it is empty and never ends", "/proc/self/pagemap", "pagemap", false},
        {"a device", "/dev/zero", "zero", false},
        {"a missing model", (shared / "gone.stl").string(), "gone.stl", false},
        {"a model", "real.stl", nullptr, true},
    };
    for (const Case& c : kCases) {
        // The scenario file as it was shared, opened as the Composer opens it.
        ScenarioDescription made = EarthAndCraft();
        tavrin::engine::core::CopyTextField(made.bodies[1].customModelPath, sizeof made.bodies[1].customModelPath,
                                            c.modelPath);
        made.bodies[1].customModelLengthMeters = 10.0;
        const fs::path sharedFile = shared / "mission.json";
        std::ofstream(sharedFile, std::ios::binary) << WriteScenarioJson(made);
        ScenarioDescription opened;
        tavrin::mission::InitScenarioDescription(opened);
        char message[256] = "";
        ASSERT_TRUE(ReadScenarioFile(sharedFile.c_str(), opened, message, sizeof message)) << c.name << ": " << message;
        const std::string kept = opened.bodies[1].customModelPath;

        const fs::path saves = folder.path / "saves";
        fs::remove_all(saves);
        fs::create_directories(saves);
        std::string leftBehind = "stale";
        ASSERT_TRUE(SaveScenario(opened, (saves / "copy.json").c_str(), message, sizeof message, leftBehind))
            << c.name << ": " << message;
        const std::string saved = EverythingUnder(saves);
        EXPECT_EQ(saved.find("sk-live-secret"), std::string::npos) << c.name;
        if (c.copied) {
            EXPECT_EQ(leftBehind, "") << c.name;
            EXPECT_TRUE(fs::exists(saves / "models")) << c.name;
            continue;
        }
        // Nothing of the file went into the models folder, and the file still names it where it is.
        EXPECT_FALSE(fs::exists(saves / "models") && !fs::is_empty(saves / "models")) << c.name;
        EXPECT_NE(saved.find(kept), std::string::npos) << c.name;
        EXPECT_NE(leftBehind.find(std::string("The model file \"") + c.fileName + "\" of "), std::string::npos)
            << c.name << ": " << leftBehind;
        EXPECT_NE(leftBehind.find("was not copied beside the scenario and keeps its path."), std::string::npos)
            << c.name << ": " << leftBehind;
        EXPECT_GT(leftBehind.size(), std::string("... keeps its path. ").size() + 40) << c.name << ": says why";
    }
}

// The model's path is a link that another process swaps, as fast as it can, between the model, a key
// file and the process's environment while the scenario is saved, 20 times over. The copy is made from
// the one file that was opened and checked, so the models folder beside each save holds the model's
// bytes or nothing, never anything else, and the save always says what it did.
TEST(SharedScenarioModels, ALinkSwappedWhileSavingNeverPutsAnotherFileBesideTheScenario) {
    TempFolder folder("tavrin-model-swap");
    const fs::path shared = folder.path / "shared", secrets = folder.path / "config";
    fs::create_directories(shared);
    fs::create_directories(secrets);
    // Large enough that checking it takes a while: a second open of the path would find another file.
    WriteStl(shared / "real.stl", 20000, 1.0f);
    const std::string model = ReadAll(shared / "real.stl");
    std::ofstream(secrets / ".env", std::ios::binary) << kSecret;
    const fs::path link = shared / "swapped.stl";
    fs::create_symlink(shared / "real.stl", link);
    ScenarioDescription made = tavrin::files::testing::CraftWithModel(link);
    ASSERT_EQ(ScenarioModelPath(made), link.string());

    std::atomic<bool> stop{false};
    std::atomic<int64_t> swaps{0};
    std::thread swapper([&] {
        const fs::path targets[] = {shared / "real.stl", secrets / ".env", "/proc/self/environ"};
        const fs::path next = shared / "swapped.next";
        for (int64_t k = 1; !stop.load(); ++k) {
            std::error_code ignored;
            fs::remove(next, ignored);
            fs::create_symlink(targets[k % 3], next, ignored);
            fs::rename(next, link, ignored);  // atomic: the path always names one of the three
            swaps.fetch_add(1);
        }
    });
    int copied = 0, leftBehindCount = 0, foreign = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The link has changed since the last save (however busy the machine), and goes on changing.
        const int64_t before = swaps.load();
        while (swaps.load() == before) std::this_thread::yield();
        const fs::path saves = folder.path / ("save-" + std::to_string(attempt));
        fs::create_directories(saves);
        char message[512] = "";
        std::string leftBehind;
        const bool saved = SaveScenario(made, (saves / "copy.json").c_str(), message, sizeof message, leftBehind);
        EXPECT_TRUE(saved) << attempt << ": " << message;
        const std::string everything = EverythingUnder(saves);
        EXPECT_EQ(everything.find("sk-live-secret"), std::string::npos) << attempt;
        int files = 0;
        bool onlyTheModel = true;
        if (fs::exists(saves / "models")) {
            for (const fs::directory_entry& entry : fs::directory_iterator(saves / "models")) {
                ++files;
                EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << attempt << ": " << entry.path();
                onlyTheModel = onlyTheModel && ReadAll(entry.path()) == model;
            }
        }
        EXPECT_TRUE(onlyTheModel) << attempt << ": another file was copied beside the scenario";
        foreign += onlyTheModel ? 0 : 1;
        EXPECT_LE(files, 1) << attempt;
        if (files == 1) {
            ++copied;
            EXPECT_EQ(leftBehind, "") << attempt;
        } else {
            ++leftBehindCount;
            EXPECT_NE(leftBehind.find("was not copied beside the scenario and keeps its path."), std::string::npos)
                << attempt << ": " << leftBehind;
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(copied + leftBehindCount, 20);
    EXPECT_GE(swaps.load(), 20) << "the link changed between every two saves";
    std::printf("[swap race] 20 saves: %d copied the checked model, %d left it at its path, %d copied another file; "
                "%lld swaps meanwhile\n",
                copied, leftBehindCount, foreign, static_cast<long long>(swaps.load()));
}

// A ".vqmodel" manifest travels with its parts: the saved scenario names a manifest in its models
// folder that names copies of the parts beside it, so the scenario reopens with the very model it was
// saved with after the original folder is gone. A part that cannot be copied leaves the whole model at
// its path, and the save says which part and why.
TEST(SharedScenarioModels, AManifestModelIsCopiedWithItsPartsAndReopensWithIt) {
    TempFolder folder("tavrin-manifest-copy");
    const fs::path source = folder.path / "source", elsewhere = folder.path / "elsewhere";
    fs::create_directories(source / "parts");
    fs::create_directories(elsewhere);
    WriteStl(source / "parts" / "hull.stl", 3, 0.0f);
    WriteStl(elsewhere / "boom 2.stl", 2, 5.0f);  // by an absolute path, a blank in its name
    std::ofstream(source / "ship.vqmodel") << "# two parts\npart parts/hull.stl\nPART " << (elsewhere / "boom 2.stl").string()
                                           << "  # the boom\norientation stl_z_to_local_x\ncenter none\n";
    const ScenarioDescription made = tavrin::files::testing::CraftWithModel(source / "ship.vqmodel");
    ASSERT_EQ(ScenarioModelPath(made), (source / "ship.vqmodel").string());
    const float* extent = made.bodies[1].customModelExtent;

    const fs::path saves = folder.path / "saves";
    fs::create_directories(saves);
    char message[512] = "";
    std::string leftBehind = "stale";
    ASSERT_TRUE(SaveScenario(made, (saves / "copy.json").c_str(), message, sizeof message, leftBehind)) << message;
    EXPECT_EQ(leftBehind, "");
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(saves / "models")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 3) << "the manifest and its two parts";
    fs::remove_all(source);
    fs::remove_all(elsewhere);

    ScenarioDescription reopened;
    tavrin::mission::InitScenarioDescription(reopened);
    ASSERT_TRUE(ReadScenarioFile((saves / "copy.json").c_str(), reopened, message, sizeof message)) << message;
    const fs::path model = ScenarioModelPath(reopened);
    EXPECT_EQ(model.parent_path(), saves / "models");
    EXPECT_EQ(model.extension(), ".vqmodel");
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(reopened.bodies[1].customModelExtent[axis], extent[axis]) << "axis " << axis;
    EXPECT_EQ(reopened.bodies[1].customModelAxis, made.bodies[1].customModelAxis);

    // Saved again from where it now is: the models are already there and nothing is added.
    ASSERT_TRUE(SaveScenario(reopened, (saves / "again.json").c_str(), message, sizeof message, leftBehind)) << message;
    EXPECT_EQ(leftBehind, "");
    files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(saves / "models")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 3);
}

TEST(SharedScenarioModels, AManifestWhosePartCannotBeCopiedKeepsItsPathAndSaysWhy) {
    TempFolder folder("tavrin-manifest-left");
    const fs::path source = folder.path / "source";
    fs::create_directories(source);
    WriteStl(source / "hull.stl", 3, 0.0f);
    std::ofstream(source / "key.stl", std::ios::binary) << kSecret;
    fs::create_symlink("/proc/self/environ", source / "environ.stl");
    fs::create_directory(source / "folder.stl");
    struct Case {
        const char* name;
        std::string secondPart;  // the manifest's second "part" line
        std::string reason;      // what the sentence says after "keeps its path."
    };
    const Case kCases[] = {
        {"a missing part", "gone.stl", "Its part \"gone.stl\" could not be read. There is no such file."},
        {"a part that is the process's environment", "environ.stl",
         "Its part \"environ.stl\" could not be read. It is a file of the system, not a model."},
        {"a part that is a folder", "folder.stl", "Its part \"folder.stl\" could not be read. It is not a regular file."},
        {"a part not named as an STL file", ".",
         "Its part \".\" is not a binary STL file, which every part of a manifest must be."},
        {"a part that is no model", "key.stl",
         "Its part \"key.stl\" is not a binary STL file: its size is not that of the triangles it counts."},
    };
    for (const Case& c : kCases) {
        // The manifest is first written with two good parts, so the body takes it as its model.
        std::ofstream(source / "ship.vqmodel", std::ios::trunc) << "part hull.stl\npart hull.stl\n";
        ScenarioDescription made = tavrin::files::testing::CraftWithModel(source / "ship.vqmodel");
        ASSERT_EQ(ScenarioModelPath(made), (source / "ship.vqmodel").string()) << c.name;
        std::ofstream(source / "ship.vqmodel", std::ios::trunc) << "part hull.stl\npart " << c.secondPart << "\n";
        const fs::path saves = folder.path / "saves";
        fs::remove_all(saves);
        fs::create_directories(saves);
        char message[512] = "";
        std::string leftBehind;
        ASSERT_TRUE(SaveScenario(made, (saves / "copy.json").c_str(), message, sizeof message, leftBehind))
            << c.name << ": " << message;
        EXPECT_EQ(leftBehind, "The model file \"ship.vqmodel\" of " + std::string(made.bodies[1].name) +
                                  " was not copied beside the scenario and keeps its path. " + c.reason)
            << c.name;
        EXPECT_FALSE(fs::exists(saves / "models") && !fs::is_empty(saves / "models")) << c.name;
        EXPECT_NE(ReadAll(saves / "copy.json").find((source / "ship.vqmodel").string()), std::string::npos) << c.name;
        EXPECT_EQ(EverythingUnder(saves).find("sk-live-secret"), std::string::npos) << c.name;
    }
}
