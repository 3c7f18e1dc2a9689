// A 3D model in the engineer's home, chosen on the Composer's 3D MODEL tab while the home's disk does
// not answer: the window draws on, the model lands on its craft in the frame after its read once the
// disk answers (on the same craft when a body before it was removed meanwhile, on none when its own
// craft was), and the strict mode of the test builds fails the test at any file call the window's
// thread makes in the home.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "platform/window_thread_mark.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_model_chooser.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_run.h"
#include "tests/platform/bounded_wait.h"
#include "tests/screens/composer_test_support.h"
#include "tests/screens/launcher_gl_fixture.h"
#include "tests/window_thread/window_thread_watch.h"

namespace tavrin::screens {
namespace {

namespace fs = std::filesystem;

class ModelCheckBesideFrame : public test::LauncherThenComposer {
protected:
    void SetUp() override {
        LauncherThenComposer::SetUp();
        draft = composer::test::EmptyDraft();
    }
};


TEST_F(ModelCheckBesideFrame, TheChosenModelIsMeasuredBesideTheFrame) {
    const fs::path folder = home.Path() / "Models";
    fs::create_directories(folder);
    const fs::path model = folder / "probe.glb";
    fs::copy_file(std::string(TAVRIN_SOURCE_DIR) + "/assets/models/vq-crew-capsule/vq_crew_capsule.glb", model);
    const tavrin::testing::OpeningsLetGoAtEnd letGo;

    composer::test::AddRow(composer, draft, "earth");
    const int32_t first = composer::test::AddRow(composer, draft, "small-satellite");
    const int32_t second = composer::test::AddRow(composer, draft, "small-satellite");
    ASSERT_GT(second, first);
    composer::BeginComposerVisit(composer, draft, "");
    ComposerFrame();

    // CHOOSE... on the second craft's 3D MODEL tab, the file chosen in the chooser, then the disk holding it.
    chooser.Choose(model);
    {
        const platform::OwnCodeOnWindowThread mark;  // the program's own code: the tab's button
        composer::ChooseModelFile(composer, second);
    }
    platform::WaitForFileChooser(composer.chooser);
    tavrin::testing::HoldOpeningsUnder(folder.c_str());
    ComposerFrame();  // takes the chooser's answer
    ASSERT_TRUE(composer.modelChecking) << "the choice did not start a read beside the frame";
    ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening())
        << "the file was never opened beside the frame";
    for (int frame = 0; frame < 10; ++frame) ComposerFrame();
    EXPECT_TRUE(composer.modelChecking);
    EXPECT_STREQ(draft.bodies[static_cast<size_t>(second)].customModelPath, "") << "the model came before its read";

    // The craft before it is removed meanwhile: the model still lands on the craft it was chosen for.
    composer::RemoveComposerBody(composer, draft, first);
    const int32_t chosen = second - 1;
    EXPECT_EQ(composer.modelCheckBody, chosen);

    tavrin::testing::HoldOpeningsUnder(nullptr);
    platform::JoinRead(*composer.modelChecking);
    ComposerFrame();
    EXPECT_FALSE(composer.modelChecking);
    EXPECT_STREQ(composer.modelMessage, "");
    const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(chosen)];
    EXPECT_EQ(fs::path(body.customModelPath), fs::absolute(model));
    EXPECT_GT(mission::CustomModelScale(body), 0.0) << "the model was not measured";
    for (size_t i = 0; i < draft.bodies.size(); ++i) {
        if (static_cast<int32_t>(i) == chosen) continue;
        EXPECT_STREQ(draft.bodies[i].customModelPath, "") << i;
    }
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

// The craft a model was chosen for is removed before the model's read lands: the read lands on no
// craft, and nothing is said of a model for a craft that is gone, whether the file was a model or not.
TEST_F(ModelCheckBesideFrame, AModelForACraftRemovedMeanwhileLandsOnNone) {
    const fs::path capsule = fs::path(TAVRIN_SOURCE_DIR) / "assets/models/vq-crew-capsule/vq_crew_capsule.glb";
    const fs::path notAModel = home.Path() / "notes.glb";
    std::ofstream(notAModel) << "not a model";
    struct Row { const char* name; fs::path file; };
    const Row kRows[] = {{"a model", capsule}, {"a file that is no model", notAModel}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        draft = composer::test::EmptyDraft();
        composer::test::AddRow(composer, draft, "earth");
        const int32_t chosen = composer::test::AddRow(composer, draft, "small-satellite");
        composer::test::AddRow(composer, draft, "small-satellite");
        composer::BeginComposerVisit(composer, draft, "");
        ComposerFrame();
        chooser.Choose(row.file);
        {
            const platform::OwnCodeOnWindowThread mark;  // the program's own code: the tab's button
            composer::ChooseModelFile(composer, chosen);
        }
        ComposerFrameAfterTheChooser();  // takes the chooser's answer: the read starts
        ASSERT_TRUE(composer.modelChecking);
        composer::RemoveComposerBody(composer, draft, chosen);
        platform::JoinRead(*composer.modelChecking);
        ComposerFrame();
        EXPECT_FALSE(composer.modelChecking);
        EXPECT_STREQ(composer.modelMessage, "") << "a model of a craft that is gone was said";
        ASSERT_EQ(draft.bodies.size(), 2u);
        for (const mission::ScenarioBody& body : draft.bodies) EXPECT_STREQ(body.customModelPath, "") << body.name;
    }
}

}  // namespace
}  // namespace tavrin::screens
