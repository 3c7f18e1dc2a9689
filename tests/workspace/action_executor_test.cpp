// The executor, action by action, on a built mission with a host that records what it is asked.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/event_schedule.h"
#include "tests/workspace/mission_fixture.h"
#include "mission/catalog.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "render/camera/camera_controller.h"
#include "workspace/core/action_executor.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/exit_prompt.h"
#include "workspace/core/ui_state.h"
#include "platform/window_thread_mark.h"
#include "tests/platform/scoped_environment.h"
#include "tests/window_thread/held_openings_watchdog.h"
#include "tests/window_thread/window_thread_watch.h"

using namespace tavrin;
using namespace tavrin::workspace;
using engine::core::SequenceStep;

namespace {

// What the host was asked, in order, and how it answers.
struct FakeHost {
    std::vector<std::string> calls;
    bool chooseAnswer = true;
    std::string chosenPath;
    bool leaveAnswer = true;
    std::string scenarioToSave;  // the scenario file the last leave was asked to write
    bool runAnswer = true;
    uint64_t plotted = 0;
    bool paused = false;
    // A chooser beside the frame: chooseFile asks and answers nothing now; the file is still the host's
    // (fileAskOpen) until the test hands the answer on or lets it go.
    bool besideTheFrame = false;
    bool holding = false;
};

FakeHost& Host(void* user) { return *static_cast<FakeHost*>(user); }

// Whether the desktop opens or shows a file written (asked beside the frame, on the export's thread,
// where the host lends no pointer of its own).
std::atomic<bool> g_desktopTakes{true};

ActionHostCallbacks MakeCallbacks(FakeHost& host) {
    ActionHostCallbacks c{};
    c.user = &host;
    c.selectObject = [](void* u, uint64_t id) { Host(u).calls.push_back("select " + std::to_string(id)); };
    c.setPaused = [](void* u, bool p) {
        Host(u).paused = p;
        Host(u).calls.push_back(p ? "pause" : "resume");
    };
    c.resetRun = [](void* u) { Host(u).calls.push_back("reset"); };
    c.setTimeScale = [](void* u, double v) {
        char text[64];
        std::snprintf(text, sizeof text, "warp %g", v);
        Host(u).calls.push_back(text);
    };
    c.plottedBody = [](void* u) { return Host(u).plotted; };
    c.chooseFile = [](void* u, int32_t kind, std::string& path) {
        Host(u).calls.push_back("choose " + std::to_string(kind));
        if (Host(u).besideTheFrame) {
            Host(u).holding = true;
            return false;
        }
        path = Host(u).chosenPath;
        return Host(u).chooseAnswer;
    };
    c.fileAskOpen = [](void* u) { return Host(u).holding; };
    c.buildReport = [](void* u, int32_t kind) {
        Host(u).calls.push_back("report " + std::to_string(kind));
        return std::string("<html>report</html>");
    };
    c.takePicture = [](void* u, const char* path) { Host(u).calls.push_back(std::string("picture ") + path); };
    c.showWritten = [](int32_t, const char*, char* error, size_t size) {
        if (!g_desktopTakes) std::snprintf(error, size, "%s", "It could not be opened: the program \"xdg-open\" could not be started.");
        return g_desktopTakes.load();
    };
    c.exportDone = [](void* u, int32_t kind, const char*, char*, size_t) {
        Host(u).calls.push_back("done " + std::to_string(kind));
        return true;
    };
    c.leave = [](void* u, const char* scenarioPath, char* error, size_t size) {
        Host(u).calls.push_back(std::string("leave ") + (scenarioPath ? "with file" : "without file"));
        Host(u).scenarioToSave = scenarioPath ? scenarioPath : "";
        if (!Host(u).leaveAnswer) std::snprintf(error, size, "%s", "The session could not be written.");
        return Host(u).leaveAnswer;
    };
    c.rerun = [](void* u, char* error, size_t size) {
        Host(u).calls.push_back("rerun");
        if (!Host(u).runAnswer) std::snprintf(error, size, "%s", "No run to keep.");
        return Host(u).runAnswer;
    };
    c.restoreRunSequence = [](void* u, int32_t index, const char* identity, char*, size_t) {
        Host(u).calls.push_back("restore " + std::to_string(index) + (identity[0] ? std::string(" ") + identity : ""));
        return Host(u).runAnswer;
    };
    c.removeRun = [](void* u, int32_t index, const char* identity, char* error, size_t size) {
        Host(u).calls.push_back("remove " + std::to_string(index) + (identity[0] ? std::string(" ") + identity : ""));
        if (!Host(u).runAnswer) std::snprintf(error, size, "%s", "There is no such run.");
        return Host(u).runAnswer;
    };
    return c;
}

struct ExecutorFixture : fixtures::MissionFixture {
    FakeHost host;
    ActionHostCallbacks callbacks = MakeCallbacks(host);

    ExecutorFixture() : MissionFixture("earth-orbit") {}

    // The frame's requests carried out, an export's write waited for, and the next frame's landing.
    void Run(std::initializer_list<ActionRequest> requests) {
        Execute(requests);
        Land();
    }
    // The executor as the workspace's frame runs it: the window's mark up, the strict mode watching.
    void Execute(std::initializer_list<ActionRequest> requests) {
        ActionQueue queue;
        ResetActionQueue(queue);
        for (const ActionRequest& r : requests) PushActionRequest(queue, r);
        const platform::OwnCodeOnWindowThread mark;
        ExecuteActionQueue(queue, targets, callbacks);
    }
    // An export is written beside the frame: the next frame after it lands says it.
    void Land() {
        platform::WaitForExport(exporter);
        const platform::OwnCodeOnWindowThread mark;
        LandExport(targets, callbacks);
    }

    const engine::core::RigidBodyProperties& CraftProperties() const {
        const engine::scene::SceneBody* craft = engine::scene::FindSceneBody(scene, scene.targetBodyId);
        return scene.world.properties[craft->physicsIndex];
    }
};

ActionRequest Flag(int32_t action, bool flag) {
    ActionRequest r = MakeActionRequest(action);
    r.flag = flag;
    return r;
}

ActionRequest Value(int32_t action, double value) {
    ActionRequest r = MakeActionRequest(action);
    r.value = value;
    return r;
}

// A request naming its run by place and by who it is, as the run history pushes it.
ActionRequest Named(int32_t action, double value, const char* identity) {
    ActionRequest r = Value(action, value);
    std::snprintf(r.runIdentity, sizeof r.runIdentity, "%s", identity);
    return r;
}

std::string Joined(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& c : calls) text += (text.empty() ? "" : ", ") + c;
    return text;
}

TEST(ActionExecutor, ValuesAndSwitches) {
    struct Case { const char* name; ActionRequest request; double (*read)(const ExecutorFixture&); double expected; };
    const Case kCases[] = {
        {"throttle above 1", Value(ActionId_SetThrottle, 1.7), [](const ExecutorFixture& f) { return f.controls.throttle; }, 1.0},
        {"throttle below 0", Value(ActionId_SetThrottle, -0.2), [](const ExecutorFixture& f) { return f.controls.throttle; }, 0.0},
        {"throttle NaN", Value(ActionId_SetThrottle, NAN), [](const ExecutorFixture& f) { return f.controls.throttle; }, 0.0},
        {"trajectory mode 0.49", Value(ActionId_SetTrajectoryMode, 0.49),
         [](const ExecutorFixture& f) { return double(f.predictionSettings.controlMode); }, 0.0},
        {"trajectory mode 0.5", Value(ActionId_SetTrajectoryMode, 0.5),
         [](const ExecutorFixture& f) { return double(f.predictionSettings.controlMode); }, 1.0},
        {"horizon 0.2", Value(ActionId_SetTrajectoryHorizon, 0.2),
         [](const ExecutorFixture& f) { return f.predictionSettings.horizon; }, 1.0},
        {"horizon 5400", Value(ActionId_SetTrajectoryHorizon, 5400.0),
         [](const ExecutorFixture& f) { return f.predictionSettings.horizon; }, 5400.0},
        {"hide trajectory", Flag(ActionId_ShowTrajectory, false),
         [](const ExecutorFixture& f) { return double(f.predictionSettings.enabled); }, 0.0},
        {"drag on", Flag(ActionId_SetDragEnabled, true),
         [](const ExecutorFixture& f) { return double(f.scene.world.settings.atmosphericDrag); }, 1.0},
        {"latch", Flag(ActionId_SetEngineLatched, true), [](const ExecutorFixture& f) { return double(f.controls.engineLatch); }, 1.0},
        {"presentation", Flag(ActionId_SetPresentationMode, true), [](const ExecutorFixture& f) { return double(f.ui.mode); }, 1.0},
        {"camera chase", [] { ActionRequest r = MakeActionRequest(ActionId_SetCameraMode); r.choice = 1; return r; }(),
         [](const ExecutorFixture& f) { return double(f.camera.mode); }, 1.0},
        {"id 34 passed over", Value(34, 1.0), [](const ExecutorFixture& f) { return f.controls.throttle; }, 0.25},
        {"id -3 passed over", Value(-3, 1.0), [](const ExecutorFixture& f) { return f.controls.throttle; }, 0.25},
    };
    for (const Case& c : kCases) {
        ExecutorFixture f;
        f.controls.throttle = 0.25;
        f.prediction->count = 99;
        f.Run({c.request});
        EXPECT_EQ(c.read(f), c.expected) << c.name;
    }
}

TEST(ActionExecutor, PredictionsResetWhereTheModelChanges) {
    ExecutorFixture f;
    f.prediction->count = 50;
    f.prediction->refreshNow = false;
    f.closestApproach.hasResult = true;
    f.Run({Flag(ActionId_SetDragEnabled, true)});
    EXPECT_EQ(f.prediction->count, 0);
    EXPECT_TRUE(f.prediction->refreshNow);
    EXPECT_FALSE(f.closestApproach.hasResult);
}

TEST(ActionExecutor, DragProperties) {
    ExecutorFixture f;
    const uint64_t craft = f.scene.targetBodyId;
    auto drag = [&](int32_t action, double value) {
        ActionRequest r = Value(action, value);
        r.object = craft;
        return r;
    };
    f.Run({drag(ActionId_SetPressureDragCoefficient, 1.8), drag(ActionId_SetSkinFrictionCoefficient, 0.3),
           drag(ActionId_SetCrossSectionalArea, 12.5)});
    EXPECT_EQ(f.CraftProperties().pressureDragCoefficient, 1.8);
    EXPECT_EQ(f.CraftProperties().skinFrictionCoefficient, 0.3);
    EXPECT_DOUBLE_EQ(f.CraftProperties().dragCoefficient, 2.1);
    EXPECT_EQ(f.CraftProperties().crossSectionArea, 12.5);

    f.Run({drag(ActionId_SetPressureDragCoefficient, -3.0), drag(ActionId_SetCrossSectionalArea, NAN)});
    EXPECT_EQ(f.CraftProperties().pressureDragCoefficient, 0.0);
    EXPECT_EQ(f.CraftProperties().dragCoefficient, 0.3);
    EXPECT_EQ(f.CraftProperties().crossSectionArea, 0.0);

    // A body that is not a physics body, or no body at all, changes nothing and resets nothing.
    f.prediction->count = 7;
    ActionRequest earth = drag(ActionId_SetCrossSectionalArea, 5.0);
    earth.object = f.scene.centralBodyId;
    ActionRequest nobody = drag(ActionId_SetCrossSectionalArea, 5.0);
    nobody.object = 987654;
    f.Run({earth, nobody});
    EXPECT_EQ(f.prediction->count, 7);
    EXPECT_EQ(f.CraftProperties().crossSectionArea, 0.0);
}

TEST(ActionExecutor, CallbacksInPushOrder) {
    ExecutorFixture f;
    ActionRequest select = MakeActionRequest(ActionId_SelectObject);
    select.object = 42;
    f.Run({select, Flag(ActionId_SetPaused, false), Flag(ActionId_SetPaused, true), Value(ActionId_SetTimeScale, 64.0),
           MakeActionRequest(ActionId_ResetRun)});
    EXPECT_EQ(Joined(f.host.calls), "select 42, resume, pause, warp 64, reset");
    EXPECT_TRUE(f.host.paused);

    // Missing callbacks pass over their requests.
    ExecutorFixture g;
    g.callbacks = ActionHostCallbacks{};
    g.callbacks.user = &g.host;
    g.Run({select, Flag(ActionId_SetPaused, true), MakeActionRequest(ActionId_ExportPicture)});
    EXPECT_TRUE(g.host.calls.empty());

    // Nothing at all without a scene.
    ExecutorFixture h;
    h.targets.scene = nullptr;
    h.Run({select});
    EXPECT_TRUE(h.host.calls.empty());
}

TEST(ActionExecutor, J2SwitchRestartsTheRun) {
    ExecutorFixture f;
    f.Run({Flag(ActionId_SetJ2Enabled, true)});
    EXPECT_TRUE(f.j2);
    const engine::scene::SceneBody* earth = engine::scene::FindSceneBody(f.scene, f.scene.centralBodyId);
    ASSERT_NE(earth, nullptr);
    EXPECT_EQ(earth->zonalEnabled, earth->gravitating);
    EXPECT_EQ(Joined(f.host.calls), "reset");

    ExecutorFixture g;
    g.targets.j2Offered = false;
    g.Run({Flag(ActionId_SetJ2Enabled, true)});
    EXPECT_FALSE(g.j2);
    EXPECT_TRUE(g.host.calls.empty());
}

TEST(ActionExecutor, SequenceSteps) {
    ExecutorFixture f;
    f.scene.world.settings.time = 500.0;
    ActionRequest add = MakeActionRequest(ActionId_AddSequenceStep);
    add.startAfterLastStep = true;
    add.step.start = 10.0;
    f.Run({add});
    ASSERT_EQ(f.scenario.missionSequence.size(), 1u);
    EXPECT_EQ(f.scenario.missionSequence[0].start, 500.0);  // empty sequence: now

    ActionRequest burn = add;
    burn.step.hasDuration = true;
    burn.step.duration = 120.0;
    burn.startAfterLastStep = false;
    burn.step.start = 900.0;
    f.Run({burn, add});
    ASSERT_EQ(f.scenario.missionSequence.size(), 3u);
    EXPECT_EQ(f.scenario.missionSequence[2].start, 1020.0);  // after the burn's end
    EXPECT_EQ(f.schedule.size(), 3u);
    EXPECT_EQ(f.statuses.size(), 3u);

    ActionRequest edit = MakeActionRequest(ActionId_EditSequenceStep);
    edit.stepIndex = 1;
    edit.step.start = 5.0;
    edit.step.throttle = 0.5;
    edit.startAfterLastStep = true;  // keeps the start of the step replaced
    f.Run({edit});
    EXPECT_EQ(f.scenario.missionSequence[1].start, 900.0);
    EXPECT_EQ(f.scenario.missionSequence[1].throttle, 0.5);

    for (int32_t bad : {-1, 3, 99}) {
        ActionRequest e = edit;
        e.stepIndex = bad;
        e.step.throttle = 0.9;
        ActionRequest r = MakeActionRequest(ActionId_RemoveSequenceStep);
        r.stepIndex = bad;
        f.Run({e, r});
        EXPECT_EQ(f.scenario.missionSequence.size(), 3u) << bad;
    }

    ActionRequest remove = MakeActionRequest(ActionId_RemoveSequenceStep);
    remove.stepIndex = 0;
    f.Run({remove});
    ASSERT_EQ(f.scenario.missionSequence.size(), 2u);
    EXPECT_EQ(f.scenario.missionSequence[0].start, 900.0);
    EXPECT_EQ(f.schedule.size(), 2u);
}

// Every road into the sequence lands in the executor, which takes no step a scenario file could not
// hold: one placed after a last step ending at 2e13 s, a start or duration of 1e14 s or a direction
// of 1e16 the window or the assistant let through. The sequence is left as it was and the status line
// names the value.
TEST(ActionExecutor, StepsAFileCouldNotHoldAreNotTaken) {
    struct Case { const char* name; bool edit; bool afterLast; void (*change)(engine::core::SequenceStep&); const char* named; };
    const Case kCases[] = {
        {"placed after a step ending at 2e13 s", false, true, [](engine::core::SequenceStep&) {},
         "The new step's \"startTimeSeconds\" is 2e+13: "},
        {"a start of 1e14 s", false, false, [](engine::core::SequenceStep& s) { s.start = 1e14; },
         "The new step's \"startTimeSeconds\" is 1e+14: "},
        {"a duration of 1e14 s", true, false,
         [](engine::core::SequenceStep& s) {
             s.hasDuration = true;
             s.duration = 1e14;
         },
         "The edited step's \"durationSeconds\" is 1e+14: "},
        {"a custom direction of 1e16", true, true,
         [](engine::core::SequenceStep& s) {
             s.setAttitude = true;
             s.attitude = engine::core::AttitudeMode_Custom;
             s.direction = {1e16, 0.0, 0.0};
         },
         "The edited step's \"customDirX\" is 1e+16: "},
    };
    for (const Case& c : kCases) {
        ExecutorFixture f;
        engine::core::SequenceStep last = engine::core::InitSequenceStep();
        last.start = 1e13;
        last.hasDuration = true;
        last.duration = 1e13;
        f.scenario.missionSequence = {last};
        ActionRequest request = MakeActionRequest(c.edit ? ActionId_EditSequenceStep : ActionId_AddSequenceStep);
        request.stepIndex = c.edit ? 0 : -1;
        request.startAfterLastStep = c.afterLast;
        c.change(request.step);
        f.Run({request});
        ASSERT_EQ(f.scenario.missionSequence.size(), 1u) << c.name;
        EXPECT_TRUE(engine::core::SequenceStepsEqual(f.scenario.missionSequence[0], last)) << c.name;
        EXPECT_EQ(f.ui.statusKind, StatusKind_Failure) << c.name;
        EXPECT_EQ(std::string(f.ui.statusText).rfind(c.named, 0), 0u) << c.name << ": " << f.ui.statusText;
    }
}

TEST(ActionExecutor, Recording) {
    ExecutorFixture f;
    f.scene.world.settings.time = 321.0;
    f.recording->rings[0].inUse = true;
    f.recording->rings[0].bodyId = 7;
    f.recording->rings[0].count = 40;
    f.recording->rings[0].head = 40;
    f.recording->rings[1].inUse = true;
    f.recording->rings[1].bodyId = 8;
    f.recording->rings[1].count = 5;
    f.recording->ringCount = 2;
    SetStatusLine(f.ui, StatusKind_Failure, "old");
    f.Run({MakeActionRequest(ActionId_StartRecording)});
    EXPECT_TRUE(f.recording->recording);
    EXPECT_EQ(f.recording->nextSampleTime, 321.0);
    EXPECT_EQ(f.ui.statusKind, StatusKind_None);
    EXPECT_STREQ(f.ui.statusText, "");

    f.host.plotted = 7;
    f.Run({MakeActionRequest(ActionId_ClearRecording), MakeActionRequest(ActionId_StopRecording)});
    EXPECT_FALSE(f.recording->recording);
    EXPECT_EQ(f.recording->rings[0].count, 0);
    EXPECT_EQ(f.recording->rings[0].head, 0);
    EXPECT_EQ(f.recording->rings[1].count, 5);
}

// The exports of each test go under its own home, where the strict mode watches the executor.
class ExportFolder : public ::testing::Test {
protected:
    platform::testing::ScratchHome home{"tavrin_workspace_exports"};
    const std::filesystem::path& folder = home.Path();
};

TEST_F(ExportFolder, TelemetryAndReports) {
    ExecutorFixture f;
    f.host.chosenPath = (folder / "telemetry.csv").string();
    f.Run({MakeActionRequest(ActionId_ExportTelemetry)});
    EXPECT_EQ(f.ui.statusKind, StatusKind_Failure);
    EXPECT_STREQ(f.ui.statusText, "No telemetry recorded yet -- click Record first.");
    EXPECT_TRUE(f.host.calls.empty());  // no dialog

    files::RecordingRing& ring = f.recording->rings[0];
    ring.inUse = true;
    ring.bodyId = f.scene.targetBodyId;
    std::snprintf(ring.bodyName, sizeof ring.bodyName, "%s", "Craft");
    for (int i = 0; i < 3; ++i) ring.samples[i].time = i;
    ring.count = 3;
    ring.head = 3;
    files::RecountRecordingRing(ring);
    f.recording->ringCount = 1;
    f.Run({MakeActionRequest(ActionId_ExportTelemetry)});
    EXPECT_EQ(f.ui.statusKind, StatusKind_Success) << f.ui.statusText;
    EXPECT_EQ(std::string(f.ui.statusText), "Exported 3 rows to \"" + f.host.chosenPath + "\"");
    EXPECT_TRUE(std::filesystem::exists(f.host.chosenPath));
    EXPECT_EQ(Joined(f.host.calls), "choose 1, done 1");

    f.host.calls.clear();
    f.host.chosenPath = (folder / "report.html").string();
    f.Run({MakeActionRequest(ActionId_ExportMissionReport)});
    EXPECT_EQ(Joined(f.host.calls), "choose 2, report 2, done 2");
    EXPECT_EQ(std::string(f.ui.statusText), "Wrote \"" + f.host.chosenPath + "\"");
    std::ifstream written(f.host.chosenPath);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<html>report</html>");

    // Written, but the desktop could not open it: the line says both, by the file's name.
    g_desktopTakes = false;
    f.Run({MakeActionRequest(ActionId_ExportMissionReport)});
    g_desktopTakes = true;
    EXPECT_EQ(f.ui.statusKind, StatusKind_Failure);
    EXPECT_STREQ(f.ui.statusText, "Wrote \"report.html\". It could not be opened: the program \"xdg-open\" could not be started.");

    // Without the print callback the PDF fails with its sentence.
    f.host.calls.clear();
    f.host.chosenPath = (folder / "report.pdf").string();
    f.Run({MakeActionRequest(ActionId_ExportMissionReportPdf)});
    EXPECT_EQ(f.ui.statusKind, StatusKind_Failure);
    EXPECT_STREQ(f.ui.statusText, "Export failed: PDF export is not available here.");

    // A folder not made yet is made by the writer, as every writer makes the folder it writes into.
    f.host.chosenPath = (folder / "missing" / "x.csv").string();
    f.Run({MakeActionRequest(ActionId_ExportConjunctionReport)});
    EXPECT_EQ(f.ui.statusKind, StatusKind_Success) << f.ui.statusText;
    EXPECT_TRUE(std::filesystem::is_regular_file(f.host.chosenPath));

    // One that cannot be made (a file stands in its way): the writer's sentence after "Export failed: ".
    std::ofstream(folder / "blocked") << "a file";
    f.host.chosenPath = (folder / "blocked" / "x.csv").string();
    f.Run({MakeActionRequest(ActionId_ExportConjunctionReport)});
    EXPECT_EQ(f.ui.statusKind, StatusKind_Failure);
    EXPECT_STREQ(f.ui.statusText, "Export failed: The file could not be opened for writing. A part of the path is not a folder.");

    // A cancelled dialog leaves the status line as it was.
    f.host.chooseAnswer = false;
    f.Run({MakeActionRequest(ActionId_ExportMissionReport), MakeActionRequest(ActionId_ExportTelemetry)});
    EXPECT_STREQ(f.ui.statusText, "Export failed: The file could not be opened for writing. A part of the path is not a folder.");
}

// A second export asked while the disk still holds the first waits its turn: its file is not asked for
// meanwhile, the frame does not wait for the first, and the first is not let go; once the first has
// landed, the executor's next frame asks for the second's file, and it is written too.
TEST_F(ExportFolder, ASecondExportWhileOneIsWrittenWaitsItsTurn) {
    ExecutorFixture f;
    const std::string first = (folder / "report.html").string(), second = (folder / "approach.csv").string();
    f.host.chosenPath = first;
    {
        const tavrin::testing::OpeningsLetGoAtEnd letGo;
        tavrin::testing::HoldOpeningsUnder(folder.c_str());
        const tavrin::testing::LetGoAtHeldOpenings watchdog(2);
        f.Execute({MakeActionRequest(ActionId_ExportMissionReport)});
        ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening()) << "the export never reached the disk";
        f.host.chosenPath = second;
        f.Execute({MakeActionRequest(ActionId_ExportConjunctionReport)});
        f.Execute({});  // a frame while the disk holds the first
        EXPECT_FALSE(watchdog.LetGo()) << "the frame waited for the first export";
        EXPECT_EQ(std::string(f.ui.statusText), "Writing \"report.html\"\xE2\x80\xA6");
        EXPECT_EQ(f.ui.exportFates[ExportFile_ClosestApproachCsv].stage, ExportFate_Waiting);
        EXPECT_EQ(Joined(f.host.calls), "choose 2, report 2");
    }
    f.Land();
    EXPECT_EQ(std::string(f.ui.statusText), "Wrote \"" + first + "\"");
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    f.Run({});
    EXPECT_EQ(Joined(f.host.calls), "choose 2, report 2, done 2, choose 3, report 3, done 3");
    EXPECT_EQ(std::string(f.ui.statusText), "Wrote \"" + second + "\"");
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_STREQ(f.ui.exportFates[ExportFile_HtmlReport].text, "Wrote \"report.html\"");
    EXPECT_STREQ(f.ui.exportFates[ExportFile_ClosestApproachCsv].text, "Wrote \"approach.csv\"");
}

// Files asked in one frame with the host's chooser beside the frame: one chooser at a time, in the order
// asked, the next once the last was answered and its write landed; one let go without a file is said
// cancelled and the next is asked; none is asked while the exit prompt asks the engineer. A new round
// forgets what became of the last.
TEST_F(ExportFolder, FilesAskedTogetherAreAskedInTurn) {
    ExecutorFixture f;
    f.host.besideTheFrame = true;
    const auto stage = [&f](int32_t kind) { return f.ui.exportFates[kind].stage; };
    f.Execute({MakeActionRequest(ActionId_ExportMissionReport), MakeActionRequest(ActionId_ExportConjunctionReport),
               MakeActionRequest(ActionId_ExportPicture)});
    f.Execute({});
    EXPECT_EQ(Joined(f.host.calls), "choose 2");
    EXPECT_EQ(stage(ExportFile_HtmlReport), ExportFate_Choosing);
    EXPECT_EQ(stage(ExportFile_ClosestApproachCsv), ExportFate_Waiting);
    EXPECT_EQ(stage(ExportFile_Picture), ExportFate_Waiting);

    // The report's file chosen: written; the next chooser waits for the write to land.
    const std::string report = (folder / "report.html").string();
    f.host.holding = false;
    {
        const platform::OwnCodeOnWindowThread mark;
        ActOnChosenFile(f.targets, f.callbacks, ExportFile_HtmlReport, report);
    }
    EXPECT_EQ(stage(ExportFile_HtmlReport), ExportFate_Writing);
    // A frame while it is written: the chooser that handed its file on is no longer asked for, so the
    // product reads as being written, never as cancelled.
    f.Execute({});
    EXPECT_EQ(stage(ExportFile_HtmlReport), ExportFate_Writing) << f.ui.exportFates[ExportFile_HtmlReport].text;
    EXPECT_STREQ(f.ui.exportFates[ExportFile_HtmlReport].text, "Writing \"report.html\"\xE2\x80\xA6");
    f.Land();
    EXPECT_EQ(stage(ExportFile_HtmlReport), ExportFate_Written);
    EXPECT_EQ(Joined(f.host.calls), "choose 2, report 2, done 2");

    // The exit prompt up: nothing is asked until it is put away.
    f.ui.exitPromptOpen = true;
    f.Execute({});
    EXPECT_EQ(Joined(f.host.calls), "choose 2, report 2, done 2");
    f.ui.exitPromptOpen = false;
    f.Execute({});
    EXPECT_EQ(Joined(f.host.calls), "choose 2, report 2, done 2, choose 3");

    // The closest approach's chooser goes without a file: cancelled, said, and the picture is asked.
    f.host.holding = false;
    f.Execute({});
    EXPECT_EQ(stage(ExportFile_ClosestApproachCsv), ExportFate_Cancelled);
    EXPECT_STREQ(f.ui.exportFates[ExportFile_ClosestApproachCsv].text,
                 "Cancelled: no file was chosen, so none was written.");
    EXPECT_EQ(Joined(f.host.calls), "choose 2, report 2, done 2, choose 3, choose 6");
    f.host.holding = false;
    {
        const platform::OwnCodeOnWindowThread mark;
        ActOnChosenFile(f.targets, f.callbacks, ExportFile_Picture, "/tmp/shot.png");
    }
    f.Execute({});
    EXPECT_EQ(Joined(f.host.calls), "choose 2, report 2, done 2, choose 3, choose 6, picture /tmp/shot.png");
    EXPECT_TRUE(f.fileAsks.waiting.empty());
    EXPECT_EQ(f.fileAsks.asking, -1);

    // A new round: what became of the last is forgotten.
    f.Execute({MakeActionRequest(ActionId_ExportMissionReport)});
    EXPECT_EQ(stage(ExportFile_HtmlReport), ExportFate_Choosing);
    EXPECT_EQ(stage(ExportFile_ClosestApproachCsv), ExportFate_None);
    EXPECT_EQ(stage(ExportFile_Picture), ExportFate_None);
}

// A chooser that failed is said as its failure, never as a cancel, and the next file is asked; the flight
// restarted ends the file being chosen (the host's sentence) and those waiting (their own), and none is
// asked after it.
TEST_F(ExportFolder, FilesAskedEndWithAFailedChooserOrWithTheirFlight) {
    ExecutorFixture f;
    f.host.besideTheFrame = true;
    const auto fate = [&f](int32_t kind) { return std::string(f.ui.exportFates[kind].text); };
    f.Execute({MakeActionRequest(ActionId_ExportMissionReport), MakeActionRequest(ActionId_ExportConjunctionReport),
               MakeActionRequest(ActionId_ExportPicture)});
    EXPECT_EQ(Joined(f.host.calls), "choose 2");
    const char* failed = "The file chooser could not open: cannot open display.";
    f.host.holding = false;
    {
        const platform::OwnCodeOnWindowThread mark;
        SayChooserFailed(f.targets, ExportFile_HtmlReport, failed);
    }
    f.Execute({});
    EXPECT_EQ(f.ui.exportFates[ExportFile_HtmlReport].stage, ExportFate_Failed);
    EXPECT_EQ(fate(ExportFile_HtmlReport), failed);
    EXPECT_EQ(std::string(f.ui.statusText), failed);
    EXPECT_EQ(Joined(f.host.calls), "choose 2, choose 3");

    const std::string closed = "The chooser for \"Export Closest Approach\" was closed: the mission was restarted.";
    f.host.holding = false;
    EndFileAsksWithTheFlight(f.fileAsks, &f.ui, closed, "the mission was restarted");
    f.Execute({});
    f.Execute({});
    EXPECT_EQ(Joined(f.host.calls), "choose 2, choose 3") << "a file was asked for the flight after";
    EXPECT_EQ(f.ui.exportFates[ExportFile_ClosestApproachCsv].stage, ExportFate_Cancelled);
    EXPECT_EQ(fate(ExportFile_ClosestApproachCsv), closed);
    EXPECT_EQ(f.ui.exportFates[ExportFile_Picture].stage, ExportFate_Cancelled);
    EXPECT_EQ(fate(ExportFile_Picture), "Its file was not asked for: the mission was restarted.");
    EXPECT_EQ(fate(ExportFile_HtmlReport), failed);
}

TEST_F(ExportFolder, Ephemeris) {
    ExecutorFixture f;
    f.host.chosenPath = (folder / "craft.oem").string();
    f.targets.exportContext.hasStartDate = false;
    f.Run({MakeActionRequest(ActionId_ExportEphemeris)});
    EXPECT_STREQ(f.ui.statusText,
                 "Export failed: An ephemeris file gives a date on every line, so the mission needs a start date.");
    f.targets.exportContext.hasStartDate = true;
    f.targets.exportContext.startDate = engine::ephemeris::MakeCalendarTime(2026, 1, 1, 0, 0, 0.0);
    f.Run({MakeActionRequest(ActionId_ExportEphemeris)});
    EXPECT_STREQ(f.ui.statusText, "Export failed: No telemetry recorded yet. Record in the Plots window first.");
    EXPECT_TRUE(f.host.calls.empty());
}

TEST_F(ExportFolder, SaveAndLeave) {
    // A mission without bodies in its scenario skips the scenario file.
    ExecutorFixture f;
    f.Run({MakeActionRequest(ActionId_SaveAndLeave)});
    EXPECT_EQ(Joined(f.host.calls), "leave without file");
    EXPECT_TRUE(f.leave);
    EXPECT_FALSE(f.quit);

    // With bodies: the engineer chooses the scenario file, the host saves it (beside the frame, with the
    // mission) and the quitting form quits once that lands.
    ExecutorFixture g;
    g.scenario.bodies.push_back(mission::MakeScenarioBody(*mission::FindCatalogEntry("earth"), g.scenario));
    g.host.chosenPath = (folder / "mission.json").string();
    g.ui.quitAfterLeaving = true;
    g.Run({MakeActionRequest(ActionId_SaveAndLeave)});
    EXPECT_EQ(Joined(g.host.calls), "choose 0, leave with file");
    EXPECT_EQ(g.host.scenarioToSave, g.host.chosenPath);
    EXPECT_FALSE(std::filesystem::exists(g.host.chosenPath)) << "the frame writes nothing itself";
    EXPECT_TRUE(g.leave);
    EXPECT_TRUE(g.quit);

    // A save the host could not start keeps the workspace open and shows the reason in the prompt again.
    ExecutorFixture h;
    h.host.leaveAnswer = false;
    h.Run({MakeActionRequest(ActionId_SaveAndLeave)});
    EXPECT_FALSE(h.leave);
    EXPECT_FALSE(h.ui.saved);
    EXPECT_STREQ(h.ui.saveMessage, "The session could not be written.");
    EXPECT_TRUE(h.ui.exitPromptOpen);
    // ...and on the status line, where the engineer looks once the prompt is answered.
    EXPECT_EQ(h.ui.statusKind, StatusKind_Failure);
    EXPECT_STREQ(h.ui.statusText, "Save failed: The session could not be written.");

    // How the save landed, as the host says it: the chosen file written; a failure, in the prompt
    // opened again and on the status line.
    ExecutorFixture k;
    SayScenarioSaved(k.ui, "/home/me/mission.json");
    EXPECT_TRUE(k.ui.saved);
    EXPECT_STREQ(k.ui.saveMessage, "Saved to \"/home/me/mission.json\"");
    SayMissionSaveFailed(k.ui, "The file could not be written. The disk is full.");
    EXPECT_FALSE(k.ui.saved);
    EXPECT_STREQ(k.ui.saveMessage, "The file could not be written. The disk is full.");
    EXPECT_TRUE(k.ui.exitPromptOpen);
    EXPECT_EQ(k.ui.statusKind, StatusKind_Failure);
    EXPECT_STREQ(k.ui.statusText, "Save failed: The file could not be written. The disk is full.");

    // A cancelled dialog neither leaves nor reopens the prompt.
    ExecutorFixture c;
    c.scenario.bodies.resize(1);
    c.host.chooseAnswer = false;
    c.Run({MakeActionRequest(ActionId_SaveAndLeave)});
    EXPECT_FALSE(c.leave);
    EXPECT_FALSE(c.ui.exitPromptOpen);

    // The quit prompt closed with its close box, then File > Save & Return to Launcher: the
    // engineer goes back to the launcher, the program does not quit.
    ExecutorFixture x;
    x.ui.exitPromptOpen = true;
    x.ui.quitAfterLeaving = true;
    ActionQueue declined;
    ResetActionQueue(declined);
    AnswerExitPrompt(x.ui, declined, ExitPromptAnswer_CloseBox);
    EXPECT_EQ(declined.count, 0);
    x.Run({MakeActionRequest(ActionId_SaveAndLeave)});
    EXPECT_TRUE(x.leave);
    EXPECT_FALSE(x.quit);

    // Leaving without saving follows the prompt's form.
    ExecutorFixture d;
    d.ui.quitAfterLeaving = true;
    d.Run({MakeActionRequest(ActionId_LeaveWithoutSaving)});
    EXPECT_TRUE(d.leave);
    EXPECT_TRUE(d.quit);
}

// A path as long as the system allows is written whole: a fixed path buffer once took any path of 260
// bytes or more for a cancelled dialog, so nothing was written and nothing said.
TEST_F(ExportFolder, PathsOfThreeHundredBytesAreWritten) {
    const std::filesystem::path deep = folder / std::string(150, 'd');
    std::filesystem::create_directories(deep);
    const auto PathOf = [&](const char* extension) {
        const std::string start = (deep / "").string();
        const std::string path = start + std::string(300 - start.size() - std::strlen(extension), 'f') + extension;
        EXPECT_EQ(path.size(), 300u);
        return path;
    };
    ExecutorFixture f;
    f.host.chosenPath = PathOf(".html");
    f.Run({MakeActionRequest(ActionId_ExportMissionReport)});
    EXPECT_EQ(f.ui.statusKind, StatusKind_Success) << f.ui.statusText;
    EXPECT_TRUE(std::filesystem::exists(f.host.chosenPath));
    // A path the system cannot use (a name past 255 bytes) is said to be so.
    f.host.chosenPath = (deep / (std::string(300, 'n') + ".html")).string();
    f.Run({MakeActionRequest(ActionId_ExportMissionReport)});
    EXPECT_EQ(f.ui.statusKind, StatusKind_Failure);
    EXPECT_EQ(std::string(f.ui.statusText).rfind("Export failed: ", 0), 0u) << f.ui.statusText;
    EXPECT_NE(std::string(f.ui.statusText).find("The path is too long."), std::string::npos) << f.ui.statusText;

    ExecutorFixture g;
    g.scenario.bodies.push_back(mission::MakeScenarioBody(*mission::FindCatalogEntry("earth"), g.scenario));
    g.host.chosenPath = PathOf(".json");
    g.Run({MakeActionRequest(ActionId_SaveAndLeave)});
    EXPECT_EQ(Joined(g.host.calls), "choose 0, leave with file");
    EXPECT_EQ(g.host.scenarioToSave, g.host.chosenPath) << "the host is given the path whole";
    EXPECT_TRUE(g.leave);

    // Without a window state to tell, a save that could not be started still keeps the mission open.
    ExecutorFixture k;
    k.scenario.bodies.resize(1);
    k.targets.uiState = nullptr;
    k.host.leaveAnswer = false;
    k.host.chosenPath = (folder / "missing" / "mission.json").string();
    k.Run({MakeActionRequest(ActionId_SaveAndLeave)});
    EXPECT_EQ(Joined(k.host.calls), "choose 0, leave with file");
    EXPECT_FALSE(k.leave);
}

TEST(ActionExecutor, RunHistory) {
    struct Case { const char* name; ActionRequest request; bool answer; const char* calls; const char* message; bool failed; };
    const Case kCases[] = {
        {"rerun", MakeActionRequest(ActionId_RerunSequence), true, "rerun", "Flying the current sequence again from T+0.", false},
        {"rerun refused", MakeActionRequest(ActionId_RerunSequence), false, "rerun", "No run to keep.", true},
        {"restore 2.9", Value(ActionId_RestoreRunSequence, 2.9), true, "restore 2",
         "That run's sequence is back. Re-run it to bring its results up to date.", false},
        {"remove -0.5", Value(ActionId_DeleteRun, -0.5), true, "remove 0", "Run removed.", false},
        {"remove refused", Value(ActionId_DeleteRun, 4.0), false, "remove 4", "There is no such run.", true},
        // The run's identity goes to the host with its place, which finds the run by it.
        {"restore named", Named(ActionId_RestoreRunSequence, 3.0, "00ff"), true, "restore 3 00ff",
         "That run's sequence is back. Re-run it to bring its results up to date.", false},
        {"remove named", Named(ActionId_DeleteRun, 1.0, "abc-2"), true, "remove 1 abc-2", "Run removed.", false},
    };
    for (const Case& c : kCases) {
        ExecutorFixture f;
        f.host.runAnswer = c.answer;
        f.ui.runHistoryFailed = !c.failed;
        f.Run({c.request});
        EXPECT_EQ(Joined(f.host.calls), c.calls) << c.name;
        EXPECT_STREQ(f.ui.runHistoryMessage, c.message) << c.name;
        EXPECT_EQ(f.ui.runHistoryFailed, c.failed) << c.name;
    }
    // A missing callback counts as a failure with an empty message.
    ExecutorFixture g;
    g.callbacks.rerun = nullptr;
    SetWorkspaceMessage(g.ui.runHistoryMessage, "old");
    g.Run({MakeActionRequest(ActionId_RerunSequence)});
    EXPECT_TRUE(g.ui.runHistoryFailed);
    EXPECT_STREQ(g.ui.runHistoryMessage, "");
}

TEST(ActionExecutor, Picture) {
    ExecutorFixture f;
    f.host.chosenPath = "/tmp/shot.png";
    f.Run({MakeActionRequest(ActionId_ExportPicture)});
    EXPECT_EQ(Joined(f.host.calls), "choose 6, picture /tmp/shot.png");
    EXPECT_STREQ(f.ui.statusText, "");
}

}  // namespace
