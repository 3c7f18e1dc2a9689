// The Models step's propagator fields typed into in a headless interface: a number that is no number
// ("nan", "inf") stays in the draft as typed, the field shows the table's sentence for it, and the
// Review refuses the draft, where a default once stood in for it without a word.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_result.h"
#include "screens/composer/composer_state.h"
#include "tests/platform/scoped_environment.h"
#include "tests/screens/composer_test_support.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {
namespace {

// The window holding the field `identifier` on the step drawn: the one whose id makes it the active
// item once asked to activate it.
ImGuiID ActivateField(test::HeadlessUi& ui, const std::function<void()>& draw, const char* identifier) {
    for (ImGuiWindow* window : GImGui->Windows) {
        const ImGuiID id = ImGui::GetIDWithSeed(identifier, nullptr, window->ID);
        ui.Frame([&] {
            ImGui::ActivateItemByID(id);
            draw();
        });
        ui.Frame(draw);
        if (GImGui->ActiveId == id) return id;
    }
    return 0;
}

// Types `text` into the field (its value is selected whole when it takes the keys), then Enter.
void TypeInto(test::HeadlessUi& ui, const std::function<void()>& draw, const char* identifier, const char* text) {
    ASSERT_NE(ActivateField(ui, draw, identifier), 0u) << identifier << " took no keys";
    ImGui::GetIO().AddInputCharactersUTF8(text);
    ui.Frame(draw);
    ui.PressKey(ImGuiKey_Enter, draw);
    ui.Frame(draw);
}

double& Setting(mission::ScenarioDescription& draft, const char* identifier) {
    const std::string id = identifier;
    if (id == "##prop_initial") return draft.propagatorInitialStepSeconds;
    if (id == "##prop_accuracy") return draft.propagatorAccuracy;
    if (id == "##prop_min") return draft.propagatorMinStepSeconds;
    if (id == "##prop_max") return draft.propagatorMaxStepSeconds;
    return draft.srpReflectivity;
}

TEST(ComposerSettingFields, ANumberThatIsNoNumberStaysWithItsSentence) {
    struct Case { const char* identifier; const char* typed; const char* key; const char* sentence; };
    const Case kCases[] = {
        {"##prop_accuracy", "nan", "propagatorAccuracy", "Accuracy must be a number from 1e-15 to 0.001."},
        {"##prop_initial", "inf", "propagatorInitialStepSeconds",
         "Initial step must be a number of seconds from 1e-6 to 1e13."},
        {"##prop_min", "nan", "propagatorMinStepSeconds", "Minimum step must be a number of seconds from 1e-6 to 1e13."},
        {"##prop_max", "-inf", "propagatorMaxStepSeconds",
         "Maximum step must be a number of seconds from 1e-6 to 1e13."},
        {"##srp_cr", "nan", "srpReflectivity", "Reflectivity must be a number from 1 to 2."},
    };
    for (const Case& c : kCases) {
        test::HeadlessUi ui;
        ComposerScreenState state;
        mission::ScenarioDescription draft = test::EmptyDraft();
        test::AddRow(state, draft, "earth");
        test::AddRow(state, draft, "generic-craft");
        draft.propagatorIntegrator = 2;  // error-controlled: the grid takes input
        ASSERT_EQ(DraftCreateRefusal(draft), "") << c.identifier;
        state.step = ComposerStep_Models;
        const auto draw = [&] { DrawScenarioComposer(state, nullptr, draft); };
        ui.Frame(draw);
        TypeInto(ui, draw, c.identifier, c.typed);
        const double value = Setting(draft, c.identifier);
        EXPECT_FALSE(std::isfinite(value)) << c.identifier << ": " << value << ", not the default";
        const char* problem = NumberFieldProblem(c.identifier, value);
        ASSERT_NE(problem, nullptr) << c.identifier;
        EXPECT_STREQ(problem, c.sentence) << c.identifier;
        const std::string refusal = DraftCreateRefusal(draft);
        EXPECT_NE(refusal.find(std::string("\"") + c.key + "\""), std::string::npos) << c.identifier << ": " << refusal;
        // Mended, it is taken and the Review accepts the draft again.
        TypeInto(ui, draw, c.identifier, "1.5");
        EXPECT_EQ(NumberFieldProblem(c.identifier, Setting(draft, c.identifier)), nullptr) << c.identifier;
        EXPECT_EQ(DraftCreateRefusal(draft), "") << c.identifier;
    }
}

// The whole number of attempts cannot hold what is no number: the draft keeps the one before (not the
// default 1), and the field shows what was typed with its sentence until a number is typed.
TEST(ComposerSettingFields, StepAttemptsThatAreNoNumberAreNotTaken) {
    const char* const kTyped[] = {"nan", "inf", "-inf"};
    for (const char* typed : kTyped) {
        test::HeadlessUi ui;
        ComposerScreenState state;
        mission::ScenarioDescription draft = test::EmptyDraft();
        test::AddRow(state, draft, "earth");
        draft.propagatorIntegrator = 3;
        draft.propagatorMaxStepAttempts = 42;
        state.step = ComposerStep_Models;
        const auto draw = [&] { DrawScenarioComposer(state, nullptr, draft); };
        ui.Frame(draw);
        TypeInto(ui, draw, "##prop_attempts", typed);
        EXPECT_EQ(draft.propagatorMaxStepAttempts, 42) << typed;
        EXPECT_TRUE(state.stepAttemptsRefused) << typed;
        EXPECT_FALSE(std::isfinite(state.stepAttemptsTyped)) << typed;
        EXPECT_STREQ(NumberFieldProblem("##prop_attempts", state.stepAttemptsTyped),
                     "Step attempts must be a whole number from 1 to 1000.")
            << typed;
        TypeInto(ui, draw, "##prop_attempts", "7");
        EXPECT_EQ(draft.propagatorMaxStepAttempts, 7) << typed;
        EXPECT_FALSE(state.stepAttemptsRefused) << typed;
    }
}

// The footer's create button and the create dialog's buttons in the 1920 x 1080 frame.
constexpr float kFooterCreateX = 1920.0f - 12.0f - 78.0f;
constexpr float kFooterCreateY = 1080.0f - 80.0f + 8.0f + 18.0f;
constexpr float kDialogButtonsY = 540.0f + 250.0f - 24.0f - 19.0f;

// Every road to creating the draft from the Review: the footer's "Create Mission" and the top bar's
// LAUNCH MISSION (which, on the Review, opens the create dialog).
void ClickFooterCreate(test::HeadlessUi& ui, const std::function<void()>& draw) {
    ui.Click(kFooterCreateX, kFooterCreateY, draw);
}
void ClickLaunchMission(test::HeadlessUi& ui, const std::function<void()>& draw) {
    const ImVec2 launch = ui.FindItem("##tavrin_scenario_composer", "##composer_launch", 64.0f, 900.0f, 1900.0f, draw);
    ASSERT_GE(launch.x, 0.0f) << "LAUNCH MISSION not found";
    ui.Click(launch.x, launch.y, draw);
}

// What the last frame drew in red in `font` at 12 px, without spaces: on the Review, its status line
// (monospaced) and its list of what to mend (dense).
std::string RedText(ImFont* font) {
    return tavrin::testing::SpelledGlyphs(ui::ToU32Color(ui::DangerColor(1.0f)), font, ui::FontScale(font, 12.0f));
}

// The attempts the draft keeps through a refused entry are not what the field shows, so while it
// holds one the Review refuses the draft with the field's sentence, no create road opens the create
// dialog and the save writes nothing; the number typed next is the one created and saved.
TEST(ComposerSettingFields, RefusedStepAttemptsAreNeitherCreatedNorSaved) {
    using Road = void (*)(test::HeadlessUi&, const std::function<void()>&);
    struct Case { const char* name; Road create; };
    const Case kCases[] = {{"footer", ClickFooterCreate}, {"LAUNCH MISSION", ClickLaunchMission}};
    const char* const kSentence = "Step attempts must be a whole number from 1 to 1000.";
    const platform::testing::ScratchFolder scratch("tavrin_composer_refused_attempts");
    const std::filesystem::path& folder = scratch.Path();
    for (const Case& c : kCases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        test::HeadlessUi ui;
        ComposerScreenState state;
        mission::ScenarioDescription draft = test::EmptyDraft();
        test::AddRow(state, draft, "earth");
        test::AddRow(state, draft, "generic-craft");
        draft.propagatorIntegrator = 2;
        draft.propagatorMaxStepAttempts = 42;
        bool created = false;
        const auto draw = [&] { created = DrawScenarioComposer(state, nullptr, draft).created || created; };
        state.step = ComposerStep_Models;
        ui.Frame(draw);
        TypeInto(ui, draw, "##prop_attempts", "nan");
        ASSERT_EQ(draft.propagatorMaxStepAttempts, 42) << c.name;

        state.step = ComposerStep_Review;
        ui.Frame(draw);
        const ui::UiFontSet& fonts = ui::GetKitFonts();
        EXPECT_NE(RedText(fonts.dense).find(tavrin::testing::WithoutSpaces(kSentence)), std::string::npos) << c.name;
        EXPECT_NE(RedText(fonts.mono).find("THESCENARIONEEDSAFIX"), std::string::npos) << c.name;
        EXPECT_EQ(DraftCreateRefusal(state, draft), kSentence) << c.name;
        EXPECT_STREQ(ReviewCardTitle(state, draft), "FIX BEFORE CREATING") << c.name;
        EXPECT_EQ(ReviewStatusText(state, draft), "THE SCENARIO NEEDS A FIX") << c.name;
        c.create(ui, draw);
        EXPECT_FALSE(state.createModalOpen) << c.name;
        EXPECT_EQ(state.step, ComposerStep_Review) << c.name;
        const std::filesystem::path file = folder / "refused.json";
        SaveComposerDraftTo(state, draft, file.c_str());
        EXPECT_FALSE(draft.lastSaveSucceeded) << c.name;
        EXPECT_STREQ(draft.saveStatus, (std::string("Save failed: ") + kSentence).c_str()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.name;

        state.step = ComposerStep_Models;
        ui.Frame(draw);
        TypeInto(ui, draw, "##prop_attempts", "12");
        state.step = ComposerStep_Review;
        ui.Frame(draw);
        EXPECT_EQ(RedText(fonts.dense), "") << c.name;
        EXPECT_EQ(DraftCreateRefusal(state, draft), "") << c.name;
        EXPECT_EQ(ReviewStatusText(state, draft), "CONFIGURATION VALID") << c.name;
        SaveComposerDraftTo(state, draft, file.c_str());
        TakeComposerSave(state, draft, true);
        EXPECT_TRUE(draft.lastSaveSucceeded) << c.name << ": " << draft.saveStatus;
        c.create(ui, draw);
        ASSERT_TRUE(state.createModalOpen) << c.name;
        const ImVec2 confirm =
            ui.FindItem("##create_mission_modal", "##modal_confirm", kDialogButtonsY, 1000.0f, 1290.0f, draw);
        ASSERT_GE(confirm.x, 0.0f) << c.name;
        ui.Click(confirm.x, confirm.y, draw);
        ASSERT_TRUE(created) << c.name;
        const ComposerResult result = CommitComposerDraft(draft);
        ASSERT_TRUE(result.created) << c.name << ": " << result.refusal;
        EXPECT_EQ(result.setup.propagator.maxStepAttempts, 12) << c.name;

        // A draft replaced by a file takes the refused entry with the draft it was about.
        state.step = ComposerStep_Models;
        ui.Frame(draw);
        TypeInto(ui, draw, "##prop_attempts", "inf");
        ASSERT_EQ(DraftCreateRefusal(state, draft), kSentence) << c.name;
        ASSERT_TRUE(LoadScenarioFileIntoDraft(state, draft, file.c_str())) << c.name << ": " << state.openMessage;
        EXPECT_EQ(draft.propagatorMaxStepAttempts, 12) << c.name;
        EXPECT_EQ(DraftCreateRefusal(state, draft), "") << c.name;
    }
}

}  // namespace
}  // namespace tavrin::screens::composer
