// The Composer's save and open, through the stand-in file chooser and a home folder of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/scenario_file.h"
#include "platform/file_chooser.h"
#include "platform/folders.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_texts.h"
#include "screens/recent/recent_missions.h"
#include "screens/composer/composer_frame.h"
#include "tests/screens/composer_test_support.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/program_stubs.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/window_thread/on_window_thread.h"
#include "tests/window_thread/window_thread_watch.h"
#include "tests/ui/drawn_glyphs.h"
#include "tests/ui/menu_choice.h"
#include "ui/kit_text.h"

namespace tavrin::screens::composer {
namespace {

using tavrin::testing::OnWindowThread;
using test::AddRow;
using test::EmptyDraft;

class ComposerFiles : public ::testing::Test {
protected:
    // The documents folder lies under HOME: the test's own home holds it and the files it saves, where
    // the strict mode watches the Composer's roads (called as its frame calls them: OnWindowThread).
    platform::testing::ScratchHome home{"tavrin_composer_files"};
    platform::testing::StandInChooser chooser;
    LauncherState launcher{};
    std::string folder = home.Path().string();
    void SetUp() override {
        UnregisterLauncherSettings();
        InitLauncherState(launcher);
        RegisterLauncherSettings(launcher);
    }
    void TearDown() override { UnregisterLauncherSettings(); }
    // The chooser's answer taken as the Composer's next frame takes it, once it has come.
    static void Answered(ComposerScreenState& state, mission::ScenarioDescription& draft) {
        platform::WaitForFileChooser(state.chooser);
        EXPECT_TRUE(OnWindowThread([&] { return TakeComposerChooser(state, draft); }));
    }
    // SAVE, the chooser answering `path`, and the save landed.
    void SaveAs(ComposerScreenState& state, mission::ScenarioDescription& draft, const std::string& path) {
        chooser.Choose(path);
        OnWindowThread([&] { SaveComposerDraft(state, draft); });
        Answered(state, draft);
        OnWindowThread([&] { TakeComposerSave(state, draft, true); });
    }
    mission::ScenarioDescription ComposedDraft(ComposerScreenState& state) {
        mission::ScenarioDescription draft = EmptyDraft();
        std::strcpy(draft.scenarioName, "Lunar Relay 2");
        AddRow(state, draft, "earth");
        AddRow(state, draft, "moon");
        AddRow(state, draft, "small-satellite");
        return draft;
    }
};

TEST_F(ComposerFiles, SaveProposesANameAndRemembersTheFileOnce) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = ComposedDraft(state);
    // SAVE on the window's thread (strict mode on) while the home's disk does not answer (in a home whose
    // documents folder the process has not found on an earlier run of the test): the chooser's thread
    // waits on the disk, the frame does not. Once the disk answers, the chooser starts in the Scenarios
    // folder, which its thread made; cancelled, nothing changes.
    static int runs = 0;
    const std::filesystem::path heldHome = std::filesystem::path(folder) / ("held-home-" + std::to_string(++runs));
    std::filesystem::create_directories(heldHome / ".config");
    home.environment.Set("HOME", heldHome.string());
    chooser.Cancel();
    tavrin::testing::HoldOpeningsUnder(heldHome.c_str());
    {
        const platform::OwnCodeOnWindowThread mark;  // the program's own code: the tab's click
        SaveComposerDraft(state, draft);
    }
    EXPECT_TRUE(tavrin::testing::WaitForAHeldOpening()) << "the chooser's thread never looked for the folder";
    EXPECT_TRUE(platform::FileChooserUp(state.chooser));
    tavrin::testing::HoldOpeningsUnder(nullptr);
    Answered(state, draft);
    const std::filesystem::path scenarios = heldHome / "Documents" / "Tavrin OVL" / "Scenarios";
    home.environment.Set("HOME", folder);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "SAVE would have waited on the disk";
    EXPECT_TRUE(std::filesystem::is_directory(scenarios)) << "the folder the chooser starts in was not made";
    ASSERT_EQ(chooser.Starts(), 1);
    EXPECT_EQ(chooser.Asked(0)[1], "--save");
    EXPECT_EQ(chooser.AskedValue(0, "--title="), "Save Scenario");
    const std::filesystem::path offered = chooser.AskedValue(0, "--filename=");
    EXPECT_EQ(offered.parent_path(), scenarios);
    EXPECT_EQ(offered.filename().string().rfind("Lunar_Relay_2_", 0), 0u) << offered;
    EXPECT_EQ(offered.extension(), ".json");
    EXPECT_FALSE(draft.lastSaveSucceeded);
    EXPECT_STREQ(draft.saveStatus, "");
    EXPECT_EQ(launcher.entryCount, 0);

    const std::string relay = folder + "/relay.json";
    SaveAs(state, draft, relay);
    SaveAs(state, draft, relay);
    EXPECT_TRUE(draft.lastSaveSucceeded);
    EXPECT_EQ(std::string(draft.saveStatus), "Saved to \"" + relay + "\"");
    EXPECT_EQ(ComposerTopBarTag(state, draft), "DRAFT  ·  SAVED");
    draft.worldEnableCollisions = !draft.worldEnableCollisions;  // edited after the save
    EXPECT_EQ(ComposerTopBarTag(state, draft), "DRAFT  ·  UNSAVED");
    draft.worldEnableCollisions = !draft.worldEnableCollisions;
    EXPECT_EQ(launcher.entryCount, 1);
    EXPECT_STREQ(launcher.entries[0].name, "Lunar Relay 2");
    EXPECT_TRUE(std::filesystem::exists(relay));
}

TEST_F(ComposerFiles, FailedSaveSaysWhy) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();  // an empty scenario is refused
    SaveAs(state, draft, folder + "/empty.json");
    EXPECT_FALSE(draft.lastSaveSucceeded);
    EXPECT_EQ(std::string(draft.saveStatus).rfind("Save failed: ", 0), 0u) << draft.saveStatus;
    EXPECT_EQ(launcher.entryCount, 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/empty.json"));
}

// What a frame drew in `colour` in `font` at 14 px, spelled without spaces. The reading loads the
// letters it looks for, which may grow the font atlas and move every letter's place in it: the frame
// is drawn again once they are all loaded, and that one is read.
std::string Spelled(test::HeadlessUi& ui, const std::function<void()>& draw, ImVec4 colour, ImFont* font) {
    tavrin::testing::SpelledGlyphs(ui::ToU32Color(colour), font, ui::FontScale(font, 14.0f));
    ui.Frame(draw);
    return tavrin::testing::SpelledGlyphs(ui::ToU32Color(colour), font, ui::FontScale(font, 14.0f));
}

// The glyphs of the tooltip open after the last frame; -1 when none is open.
int32_t TooltipGlyphs() {
    for (ImGuiWindow* open : ImGui::GetCurrentContext()->Windows)
        if ((open->Flags & ImGuiWindowFlags_Tooltip) && open->Active)
            return static_cast<int32_t>(tavrin::testing::DrawnGlyphs(open->DrawList).size());
    return -1;
}

// SAVE clicked in the top bar with a field the value table refuses (a step-attempts entry that is no
// number): nothing is written, and the failure is said beside the tabs and on the status line, and
// SAVE's own tooltip gives it; LAUNCH MISSION clicked on the Review then says why it did nothing the
// same way. A save that goes through takes the failure away.
TEST_F(ComposerFiles, AFailedSaveOrLaunchIsSaidBesideItsControlAndOnTheStatusLine) {
    test::HeadlessUi ui;
    ImGui::GetStyle().HoverFlagsForTooltipMouse = ImGuiHoveredFlags_AllowWhenDisabled;  // no hover delay
    ComposerScreenState state;
    mission::ScenarioDescription draft = ComposedDraft(state);
    state.stepAttemptsRefused = true;  // as the field leaves it when "nan" was typed
    state.stepAttemptsTyped = std::nan("");
    const char* kReason = "Step attempts must be a whole number from 1 to 1000.";
    const std::string saveFailed = std::string("Save failed: ") + kReason;
    const std::string refused = folder + "/refused.json";
    chooser.Choose(refused);
    const auto draw = [&] { DrawScenarioComposer(state, nullptr, draft); };
    ui.Frame(draw);
    const ImVec2 save = ui.FindItem("##tavrin_scenario_composer", "##composer_save", 64.0f, 900.0f, 1900.0f, draw);
    ASSERT_GE(save.x, 0.0f) << "SAVE not found";
    ui.Click(save.x, save.y, draw);
    platform::WaitForFileChooser(state.chooser);
    ui.Frame(draw);  // the chooser's answer taken
    EXPECT_FALSE(std::filesystem::exists(refused));
    EXPECT_EQ(std::string(draft.saveStatus), saveFailed);
    ui.Frame(draw);

    const ui::UiFontSet& fonts = ui::GetKitFonts();
    const ImVec4 statusText(0.957f, 0.949f, 0.933f, 0.82f);  // the status line's text in the white theme
    const ImVec4 barRed = ui::StatusToneColorFor(4, 1.0f, true);  // the red made for the dark top bar
    EXPECT_NE(Spelled(ui, draw, ui::kGold, fonts.regular).find("NOTSAVED"), std::string::npos);
    const std::string statusLine = Spelled(ui, draw, statusText, fonts.regular);
    EXPECT_NE(statusLine.find(tavrin::testing::WithoutSpaces(saveFailed)), std::string::npos) << statusLine;
    EXPECT_EQ(Spelled(ui, draw, barRed, fonts.dense), tavrin::testing::WithoutSpaces(saveFailed));
    // Hovering SAVE shows it too (the mouse still rests there).
    ui.Frame(draw);
    EXPECT_EQ(TooltipGlyphs(), static_cast<int32_t>(tavrin::testing::WithoutSpaces(saveFailed).size()));

    // LAUNCH MISSION on the Review: refused, and said so.
    state.step = ComposerStep_Review;
    ui.Frame(draw);
    const ImVec2 launch = ui.FindItem("##tavrin_scenario_composer", "##composer_launch", 64.0f, 900.0f, 1900.0f, draw);
    ASSERT_GE(launch.x, 0.0f) << "LAUNCH MISSION not found";
    ui.Click(launch.x, launch.y, draw);
    EXPECT_FALSE(state.createModalOpen);
    ui.MoveMouse(600.0f, 600.0f);
    ui.Frame(draw);
    const std::string notLaunched = std::string("Not launched: ") + kReason;
    EXPECT_NE(Spelled(ui, draw, ui::kGold, fonts.regular).find("NOTLAUNCHED"), std::string::npos);
    EXPECT_EQ(Spelled(ui, draw, barRed, fonts.dense), tavrin::testing::WithoutSpaces(notLaunched));

    // Mended and saved: the failure is no news any more.
    state.stepAttemptsRefused = false;
    SaveAs(state, draft, refused);
    EXPECT_TRUE(draft.lastSaveSucceeded) << draft.saveStatus;
    ui.Frame(draw);
    EXPECT_EQ(Spelled(ui, draw, barRed, fonts.dense), "");
    EXPECT_EQ(Spelled(ui, draw, ui::kGold, fonts.regular).find("NOT"), std::string::npos);
}

// LAUNCH MISSION refused, then mended and accepted (the create dialog opens, and is cancelled): the
// refusal is answered. A draft refused again later says nothing until LAUNCH MISSION is clicked again;
// that click says why once more.
TEST_F(ComposerFiles, ALaunchRefusedThenAcceptedIsNoNewsUntilTheNextClick) {
    test::HeadlessUi ui;
    ComposerScreenState state;
    mission::ScenarioDescription draft = ComposedDraft(state);
    state.step = ComposerStep_Review;
    const auto draw = [&] { DrawScenarioComposer(state, nullptr, draft); };
    const auto refuse = [&] {
        state.stepAttemptsRefused = true;  // as the field leaves it when "nan" was typed
        state.stepAttemptsTyped = std::nan("");
    };
    const ui::UiFontSet& fonts = ui::GetKitFonts();
    const auto saidNotLaunched = [&] {
        ui.MoveMouse(600.0f, 600.0f);
        ui.Frame(draw);
        return Spelled(ui, draw, ui::kGold, fonts.regular).find("NOTLAUNCHED") != std::string::npos;
    };
    refuse();
    ui.Frame(draw);
    const ImVec2 launch = ui.FindItem("##tavrin_scenario_composer", "##composer_launch", 64.0f, 900.0f, 1900.0f, draw);
    ASSERT_GE(launch.x, 0.0f) << "LAUNCH MISSION not found";
    ui.Click(launch.x, launch.y, draw);
    EXPECT_FALSE(state.createModalOpen);
    EXPECT_TRUE(saidNotLaunched()) << "the refused launch is not said";

    // Mended: the launch goes through and the create dialog opens; CANCEL closes it.
    state.stepAttemptsRefused = false;
    ui.Click(launch.x, launch.y, draw);
    ASSERT_TRUE(state.createModalOpen) << "the mended launch did not open the create dialog";
    const ImGuiWindow* dialog = ImGui::FindWindowByName("##create_mission_modal");
    ASSERT_NE(dialog, nullptr);
    const ImVec2 cancel = ui.FindItem("##create_mission_modal", "##modal_cancel", dialog->Pos.y + dialog->Size.y - 24.0f - 19.0f,
                                      dialog->Pos.x, dialog->Pos.x + dialog->Size.x, draw);
    ASSERT_GE(cancel.x, 0.0f) << "CANCEL not found";
    ui.Click(cancel.x, cancel.y, draw);
    ASSERT_FALSE(state.createModalOpen);

    // Refused again without a click: no launch was asked for, so none is said to have failed.
    refuse();
    EXPECT_FALSE(saidNotLaunched()) << "NOT LAUNCHED is shown without a click";
    ui.Click(launch.x, launch.y, draw);
    EXPECT_TRUE(saidNotLaunched()) << "the next refused click is not said";
}

// The Composer's Help menu chosen for real when the desktop's opener cannot even start (no program on
// the search path): its own guide and a page of the shared Help items each say on the status line which
// page did not open and why; a new visit forgets it.
TEST_F(ComposerFiles, AHelpMenuPageThatDoesNotOpenIsSaidOnTheStatusLine) {
    test::HeadlessUi ui;
    ComposerScreenState state;
    mission::ScenarioDescription draft = ComposedDraft(state);
    const auto draw = [&] { DrawScenarioComposer(state, nullptr, draft); };
    const auto frameAt = [&](ImVec2 at, bool down) {
        ui.MoveMouse(at.x, at.y);
        ImGui::GetIO().AddMouseButtonEvent(0, down);
        ui.Frame(draw);
    };
    platform::testing::NoProgramsOnPath noPrograms("tavrin_composer_link_fails");
    struct Case {
        const char* item;
        const char* page;
    };
    const Case kCases[] = {
        {"Guide to Building a Scenario", "https://tavrin.example.org/docs/tavrin-ovl/scenarios-and-data/"},
        {"Tavrin Website", "https://tavrin.example.org/"},
    };
    const ui::UiFontSet& fonts = ui::GetKitFonts();
    const ImVec4 statusText(0.957f, 0.949f, 0.933f, 0.82f);  // the status line's text in the white theme
    for (const Case& c : kCases) {
        state.linkMessage.clear();
        ASSERT_TRUE(tavrin::testing::ChooseMenuItem(c.item, frameAt)) << c.item << " was not found in the menus";
        // The opener is started beside the frame: the frames run on until its start has landed.
        EXPECT_TRUE(platform::testing::FramesUntil([&] { return state.about.link == 0; }, [&] { ui.Frame(draw); }))
            << c.item << ": the link was not settled";
        const std::string said =
            std::string("The web page ") + c.page +
            " could not be opened: no web browser is set up to open it: xdg-open is not installed.";
        EXPECT_EQ(state.linkMessage, said) << c.item;
        ui.MoveMouse(600.0f, 600.0f);
        EXPECT_NE(Spelled(ui, draw, ui::kGold, fonts.regular).find("NOTOPENED"), std::string::npos) << c.item;
        const std::string statusLine = Spelled(ui, draw, statusText, fonts.regular);
        EXPECT_NE(statusLine.find(tavrin::testing::WithoutSpaces(said)), std::string::npos) << c.item << ": " << statusLine;
    }
    ResetComposerVisit(state);
    EXPECT_EQ(state.linkMessage, "");
}

// A scenario someone else made names a key file as a craft's model: saving copies nothing of it, and
// the Composer says on screen which model was left where it is and why; the next save of a draft
// whose models all went along says nothing more.
TEST_F(ComposerFiles, SaveNamesEveryModelItLeftBehind) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = ComposedDraft(state);
    const std::string keyFile = folder + "/secret.env";
    FILE* key = std::fopen(keyFile.c_str(), "wb");
    ASSERT_NE(key, nullptr);
    std::fputs("TAVRIN_ASSIST_API_KEY=sk-live-secret\n", key);
    std::fclose(key);
    std::snprintf(draft.bodies[2].customModelPath, sizeof draft.bodies[2].customModelPath, "%s", keyFile.c_str());
    draft.bodies[2].customModelLengthMeters = 8.1;  // as the file that named it gave
    std::filesystem::create_directories(folder + "/saves");
    SaveAs(state, draft, folder + "/saves/relay.json");
    EXPECT_TRUE(draft.lastSaveSucceeded) << draft.saveStatus;
    EXPECT_EQ(std::string(state.saveMessage).rfind("The model file \"secret.env\" of ", 0), 0u) << state.saveMessage;
    EXPECT_NE(std::string(state.saveMessage).find("was not copied beside the scenario and keeps its path. That file could "
                                                  "not be read as a 3D model."),
              std::string::npos)
        << state.saveMessage;
    EXPECT_FALSE(std::filesystem::exists(folder + "/saves/models"));

    draft.bodies[2].customModelPath[0] = '\0';
    SaveAs(state, draft, folder + "/saves/relay.json");
    EXPECT_STREQ(state.saveMessage, "");
}

TEST_F(ComposerFiles, LoadReplacesTheDraftAndReturnsToTheFirstStep) {
    ComposerScreenState state;
    mission::ScenarioDescription saved = ComposedDraft(state);
    SaveAs(state, saved, folder + "/relay.json");
    ASSERT_TRUE(saved.lastSaveSucceeded);

    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "sun");
    state.step = ComposerStep_Vehicles;
    const std::string damaged = folder + "/damaged.json";
    std::FILE* file = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("{\"bodies\": [", file);
    std::fclose(file);
    chooser.Choose(damaged);
    {
        const platform::OwnCodeOnWindowThread mark;  // the program's own code: the button's click
        LoadScenarioIntoDraft(state, draft);  // unreadable: nothing changes but the reason shown
    }
    Answered(state, draft);
    OnWindowThread([&] { FinishLoadingScenario(state, draft); });
    EXPECT_EQ(state.step, ComposerStep_Vehicles);
    EXPECT_EQ(draft.bodies.size(), 1u);
    EXPECT_EQ(std::string(state.openMessage).rfind("\"damaged.json\" could not be opened: ", 0), 0u) << state.openMessage;
    EXPECT_EQ(chooser.AskedValue(1, "--title="), "Load Template");
    EXPECT_EQ(chooser.AskedValue(1, "--filename="),
              platform::DocumentsFolderName(platform::kScenariosFolder).string() + "/");

    chooser.Choose(folder + "/relay.json");
    OnWindowThread([&] { LoadScenarioIntoDraft(state, draft); });
    Answered(state, draft);
    OnWindowThread([&] { FinishLoadingScenario(state, draft); });
    EXPECT_STREQ(state.openMessage, "");
    EXPECT_EQ(state.step, ComposerStep_Mission);
    EXPECT_STREQ(draft.scenarioName, "Lunar Relay 2");
    ASSERT_EQ(draft.bodies.size(), 3u);
    EXPECT_STREQ(draft.bodies[2].name, "Small Satellite");
    EXPECT_EQ(draft.bodies[2].parentIndex, 0);
    EXPECT_FALSE(draft.lastSaveSucceeded);
    // Opened and not changed: nothing is unsaved. One change later it is.
    EXPECT_EQ(ComposerTopBarTag(state, draft), "DRAFT  ·  SAVED");
    std::strcpy(draft.scenarioName, "Lunar Relay 3");
    EXPECT_EQ(ComposerTopBarTag(state, draft), "DRAFT  ·  UNSAVED");
    std::strcpy(draft.scenarioName, "Lunar Relay 2");
    EXPECT_EQ(files::WriteScenarioJson(draft), files::WriteScenarioJson(saved));
    EXPECT_EQ(launcher.entryCount, 1);  // loading adds no entry

    // The draft edited while the file is read: the engineer's word to replace it was for the draft as
    // it stood, so the draft is kept and the file said not opened over it.
    chooser.Choose(folder + "/relay.json");
    OnWindowThread([&] { LoadScenarioIntoDraft(state, draft); });
    Answered(state, draft);
    std::strcpy(draft.scenarioName, "Edited meanwhile");
    OnWindowThread([&] { FinishLoadingScenario(state, draft); });
    EXPECT_STREQ(draft.scenarioName, "Edited meanwhile");
    EXPECT_STREQ(state.openMessage,
                 "\"relay.json\" was not opened: the draft changed while the file was read, and is kept. Open the "
                 "file again to replace it.");
}

// The launcher made the opened file's entry current; a file loaded over it in the Composer is another
// mission, whose report and as-left record must not go into that entry.
TEST_F(ComposerFiles, LoadingAFileEndsTheCurrentRecentEntry) {
    ComposerScreenState state;
    mission::ScenarioDescription saved = ComposedDraft(state);
    SaveAs(state, saved, folder + "/relay.json");
    ASSERT_TRUE(GetRecentStore().entryIsCurrent);
    std::strcpy(state.tleMessage, "No TLE was found.");
    state.tleMessageIsError = true;
    state.tleChoices.resize(2);
    state.tleChoiceBody = 2;

    mission::ScenarioDescription draft = EmptyDraft();
    EXPECT_FALSE(LoadScenarioFileIntoDraft(state, draft, (folder + "/missing.json").c_str()));
    EXPECT_TRUE(GetRecentStore().entryIsCurrent);  // nothing loaded, nothing changed
    ASSERT_TRUE(LoadScenarioFileIntoDraft(state, draft, (folder + "/relay.json").c_str()));
    EXPECT_FALSE(GetRecentStore().entryIsCurrent);
    SetRecentReport((folder + "/report.html").c_str());
    EXPECT_EQ(launcher.entries[0].reportPath[0], 0);
    EXPECT_STREQ(state.tleMessage, "");
    EXPECT_TRUE(state.tleChoices.empty());
    EXPECT_EQ(state.tleChoiceBody, -1);
    EXPECT_FALSE(DraftHasUnsavedChanges(state, draft));  // just opened: nothing to lose yet
}

// The discard question's Save runs the real save with its chooser: the leave waits for the file to be
// chosen and written, and goes ahead only once it was.
TEST_F(ComposerFiles, SavingFromTheDiscardQuestion) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = ComposedDraft(state);
    ASSERT_TRUE(DraftHasUnsavedChanges(state, draft));
    ASSERT_FALSE(OnWindowThread([&] { return RequestLeaveOrClose(state, draft, false); }));
    chooser.Cancel();  // the save chooser cancelled: stay
    EXPECT_FALSE(OnWindowThread([&] { return AnswerDiscardPrompt(state, draft, DiscardAnswer_Save, SaveComposerDraft); }));
    Answered(state, draft);
    EXPECT_EQ(state.afterSave, ComposerAfterSave_None);
    EXPECT_TRUE(DraftHasUnsavedChanges(state, draft));
    ASSERT_FALSE(OnWindowThread([&] { return RequestLeaveOrClose(state, draft, false); }));
    const std::string kept = folder + "/kept.json";
    chooser.Choose(kept);
    EXPECT_FALSE(OnWindowThread([&] { return AnswerDiscardPrompt(state, draft, DiscardAnswer_Save, SaveComposerDraft); }));
    Answered(state, draft);
    EXPECT_EQ(state.afterSave, ComposerAfterSave_Leave) << "the leave does not wait for the save";
    ASSERT_TRUE(OnWindowThread([&] { return TakeComposerSave(state, draft, true); }));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(OnWindowThread([&] { return RequestLeaveOrClose(state, draft, false); }));
}

}  // namespace
}  // namespace tavrin::screens::composer
