// The Models step's propagator fields typed into in a headless interface: a number that is no number
// ("nan", "inf") stays in the draft as typed, the field shows the table's sentence for it, and the
// Review refuses the draft, where a default once stood in for it without a word.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_state.h"
#include "tests/screens/composer_test_support.h"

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

}  // namespace
}  // namespace tavrin::screens::composer
