// A scenario file made by someone else may name any file as a craft's model: a key file of this
// user, /proc/self/environ, /proc/self/pagemap (which says it is empty and reads on for hundreds of
// gigabytes). Opening such a scenario and saving it elsewhere copies nothing of that file, keeps the
// path as it was, and says which model was left and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/text_field.h"
#include "files/scenario_file.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::EarthAndCraft;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;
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
