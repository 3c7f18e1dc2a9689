// The program's end once a write was left to the disk: the mission's save, its flush hung, is left
// behind as the window's end leaves it (LeaveMissionWritesBehind), and the program then ends the way
// it ends after its window (EndNowIfThreadLeftBehind). Its teardown must not run: the save, let go
// later, would write the scenario's copy beside the session and read the body catalog that the static
// destructors freed. The end is played in a process of its own (this test program started again on
// the entry below), where a witness made before the catalog (and so destroyed after it) lets the flush
// go when the teardown reaches it and waits for the save to land: a teardown that ran says so, and
// under AddressSanitizer the freed catalog read is caught. What the process said before its end must
// be written out all the same.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/host_operations.h"
#include "app/mission_leave.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/mission_save.h"
#include "app/workspace_wiring.h"
#include "mission/calendar_text.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "platform/atomic_target.h"
#include "platform/read_beside_frame.h"
#include "tests/app/program_under_test.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/process_runs.h"
#include "ui/settings_file.h"
#include "workspace/core/action_exports.h"

using namespace tavrin;
using platform::testing::kHangSeconds;
using platform::testing::WaitUntil;

namespace {

constexpr const char* kChildFolder = "TAVRIN_TEST_END_FOLDER";
constexpr const char* kSaidBeforeTheEnd = "[EndTest] said before the end, buffered";

// The flush of the save waits here until the teardown lets it go (or a minute passes).
std::mutex g_teardownLock;
std::condition_variable g_teardownChanged;
bool g_letGo = false;
std::atomic<bool> g_held{false};
int HoldFlushUntilTeardown(const std::string&, int error) {
    std::unique_lock<std::mutex> hold(g_teardownLock);
    g_held = true;
    g_teardownChanged.wait_for(hold, std::chrono::seconds(60), [] { return g_letGo; });
    return error;
}

// Made before the catalog, so destroyed after it: a teardown that runs lets the save go here, the
// catalog already freed, and waits until the save has written its last file.
struct TeardownWitness {
    std::string sessionPath;
    ~TeardownWitness() {
        const char said[] = "[EndTest] the teardown ran\n";
        (void)!::write(2, said, sizeof said - 1);
        {
            std::lock_guard<std::mutex> hold(g_teardownLock);
            g_letGo = true;
        }
        g_teardownChanged.notify_all();
        WaitUntil([this] { return std::filesystem::exists(sessionPath); }, 60.0);
    }
};
TeardownWitness& Witness() {
    static TeardownWitness witness;
    return witness;
}

// This test program started again on the test `test` of this suite, as the child that plays the end
// (`environment`: env's options and assignments before it), and waited for a bound no machine outlasts
// (then killed): whether it ended, its wait status, and what it said.
struct PlayedEnd {
    bool ended = false;
    int raw = 0;
    std::string said;
};
PlayedEnd PlayTheEndInAChild(std::vector<std::string> environment, const char* test, const std::string& errors) {
    PlayedEnd end;
    environment.insert(environment.begin(), "env");
    environment.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    environment.push_back(std::string("--gtest_filter=EndWithoutTeardown.") + test);
    pid_t pid = -1;
    if (tavrin::testing::SpawnProgram(environment, errors, pid) != 0) return end;
    end.ended = WaitUntil([&] { return ::waitpid(pid, &end.raw, WNOHANG) == pid; }, kHangSeconds);
    if (!end.ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    end.said = text.str();
    return end;
}

// The child's part, played in the folder `folder` when the test below starts this program again as
// the child.
void PlayTheEndAsTheChild(const char* folder) {
    Witness().sessionPath = std::string(folder) + "/session.json";
    (void)mission::BodyCatalog();  // made after the witness
    platform::SetFileSyncObserver(HoldFlushUntilTeardown);
    std::unique_ptr<app::MissionRuntime> mission = app::StartMission("earth-orbit");
    ASSERT_TRUE(mission != nullptr);
    // A save as Save & Quit makes it: the chosen scenario, its copy beside the session, the session.
    auto save = std::make_unique<app::MissionSave>();
    save->order.chosenScenario = std::string(folder) + "/chosen.json";
    save->order.composerFile = std::string(folder) + "/copy.json";
    save->order.sessionPath = Witness().sessionPath;
    ASSERT_TRUE(mission::BuildRealWorldScenario("earth-orbit", mission::CurrentUtcDate(), save->order.scenario));
    const auto order = std::make_shared<app::MissionSaveOrder>(save->order);
    save->job = platform::StartReadBesideFrame<app::MissionSaveLanded>(
        order->sessionPath, [order](const std::string&) { return app::WriteMissionSave(*order); });
    app::MissionSave& onItsWay = *save;
    mission->save = std::move(save);
    app::MissionSaveLanded landed;
    ASSERT_TRUE(WaitUntil([&] { return g_held.load() || platform::TakeFinishedRead(*onItsWay.job, landed); }, kHangSeconds));
    ASSERT_TRUE(g_held.load()) << "the save never reached its flush: " << landed.message;
    app::LeaveMissionWritesBehind(*mission);
    mission.reset();
    // Said, and still in the stream's buffer: the end writes it out.
    std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
    std::fprintf(stderr, "%s\n", kSaidBeforeTheEnd);
    platform::EndNowIfThreadLeftBehind(0);
    std::fprintf(stderr, "[EndTest] the end came back\n");
    std::fflush(stderr);
    std::exit(0);  // the teardown the program would run
}

}  // namespace

TEST(EndWithoutTeardown, ASaveLeftBehindNeverMeetsTheTeardown) {
    if (const char* folder = std::getenv(kChildFolder)) return PlayTheEndAsTheChild(folder);
    const std::string folder = tavrin::testing::RunningTestFolder("end_without_teardown");
    std::filesystem::remove_all(folder + "/files");
    std::filesystem::create_directories(folder + "/files");
    const PlayedEnd end = PlayTheEndInAChild({std::string(kChildFolder) + "=" + folder + "/files", "HOME=" + folder},
                                             "ASaveLeftBehindNeverMeetsTheTeardown", folder + "/child.stderr.txt");
    const std::string& said = end.said;
    ASSERT_TRUE(end.ended) << "the program's end waited for the save left behind\n" << said;
    EXPECT_TRUE(WIFEXITED(end.raw) && WEXITSTATUS(end.raw) == 0) << "the end's exit status\n" << said;
    EXPECT_NE(said.find(kSaidBeforeTheEnd), std::string::npos) << "what was said before the end was lost\n" << said;
    EXPECT_EQ(said.find("the end came back"), std::string::npos) << said;
    EXPECT_EQ(said.find("the teardown ran"), std::string::npos) << said;
    EXPECT_EQ(said.find("AddressSanitizer"), std::string::npos) << said;
    // The save was let go by no one: nothing of it landed.
    EXPECT_FALSE(std::filesystem::exists(folder + "/files/session.json"));
}

// [A PDF export's browser at the program's end] The PDF export asked from the workspace, its browser (a
// stand-in found first on PATH, which says its process, writes in the profile folder it is given and then
// waits, printing nothing) still printing when the engineer quits: the end waits its bound, lets the
// export go, and the program ends as it ends after its window. Played in a process of its own, as above:
// once it has ended, no browser of its outlives it, and nothing of the print is left in the temporary
// folder; the end said what it let go, as its writer saw the file.
namespace {

constexpr const char* kPdfChildFolder = "TAVRIN_TEST_END_PDF_FOLDER";
std::string g_pdfTarget;
bool ChooseThePdf(void*, int32_t, std::string& path) {
    path = g_pdfTarget;
    return true;
}
std::string TheReport(void*, int32_t) { return "<!doctype html><html><body>report</body></html>"; }

void PlayThePdfEndAsTheChild(const std::string& folder) {
    ui::SetExitSaveSeconds(kHangSeconds);
    std::unique_ptr<app::MissionRuntime> mission = app::StartMission("earth-orbit");
    ASSERT_TRUE(mission != nullptr);
    app::OpenMissionRuns(*mission, false, nullptr);  // as the loop opens them
    app::TakeInMissionRunsRead(*mission, true);
    app::MissionHost host{};
    host.mission = mission.get();
    // The program's own printer; the save dialog and the report as the test gives them.
    workspace::ActionHostCallbacks callbacks = app::MakeHostCallbacks(host);
    callbacks.chooseFile = ChooseThePdf;
    callbacks.buildReport = TheReport;
    callbacks.showWritten = nullptr;
    callbacks.exportDone = nullptr;
    g_pdfTarget = folder + "/report.pdf";
    workspace::ActionTargets targets{};
    targets.exporter = &mission->exporter;
    targets.fileAsks = &mission->fileAsks;
    workspace::ExportReport(targets, callbacks, workspace::ExportFile_PdfReport);
    ASSERT_TRUE(platform::ExportOnItsWay(mission->exporter));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder + "/browser.pid"); }, kHangSeconds));
    // Quit: the leave waits for the export, and its bound (from a click set back past it) has passed.
    app::MissionLeaving leaving;
    app::BeginLeavingMission(*mission, leaving, true);
    ASSERT_TRUE(leaving.waitingForExport);
    leaving.since -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.5 * kHangSeconds));
    app::StepLeavingMission(*mission, leaving);
    ASSERT_EQ(leaving.stage, app::MissionLeave_Done);
    mission.reset();
    platform::EndNowIfThreadLeftBehind(0);
    std::exit(0);
}

}  // namespace

TEST(EndWithoutTeardown, APdfExportsBrowserNeverOutlivesTheProgram) {
    if (const char* folder = std::getenv(kPdfChildFolder)) return PlayThePdfEndAsTheChild(folder);
    const std::string folder = tavrin::testing::RunningTestFolder("end_without_teardown");
    std::filesystem::remove_all(folder + "/files");
    std::filesystem::create_directories(folder + "/files/tmp");
    std::filesystem::create_directories(folder + "/files/helpers");
    const std::string pidFile = folder + "/files/browser.pid";
    {
        std::ofstream browser(folder + "/files/helpers/microsoft-edge");  // the first name looked for
        browser << "#!/bin/sh\n"
                   "for a in \"$@\"; do case \"$a\" in --user-data-dir=*) profile=\"${a#--user-data-dir=}\";; esac; done\n"
                   "mkdir -p \"$profile\" && echo written > \"$profile/Local State\"\n"
                   // The process id lands whole under its name (a rename): the child quits once the name is
                   // there, and so never ends the browser between the file's making and its line.
                   "echo $$ > \"" << pidFile << ".new\" && mv \"" << pidFile << ".new\" \"" << pidFile << "\"\n"
                   "exec sleep 600\n";
    }
    std::filesystem::permissions(folder + "/files/helpers/microsoft-edge", std::filesystem::perms::owner_all);
    const PlayedEnd end = PlayTheEndInAChild({"-u", "XDG_CONFIG_HOME", "-u", "XDG_DOCUMENTS_DIR",
                                              std::string(kPdfChildFolder) + "=" + folder + "/files",
                                              "HOME=" + folder + "/files", "TMPDIR=" + folder + "/files/tmp",
                                              "PATH=" + folder + "/files/helpers:/usr/bin:/bin"},
                                             "APdfExportsBrowserNeverOutlivesTheProgram", folder + "/pdf-child.stderr.txt");
    const std::string& said = end.said;
    ASSERT_TRUE(end.ended) << said;
    EXPECT_TRUE(WIFEXITED(end.raw) && WEXITSTATUS(end.raw) == 0) << said;
    pid_t browser = 0;
    std::ifstream(pidFile) >> browser;
    ASSERT_GT(browser, 0) << "the browser never started\n" << said;
    const bool outlived = platform::testing::ProcessRuns(browser);
    if (outlived) ::kill(-browser, SIGKILL);
    EXPECT_FALSE(outlived) << "the browser outlived the program";
    // Nothing of the print is left in the temporary folder, nor under the name chosen.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/files/tmp"))
        left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_FALSE(std::filesystem::exists(folder + "/files/report.pdf"));
    // The disk was idle: what the end saw still at work was the browser, and it says so, not the disk.
    EXPECT_NE(said.find("[RealWorld] Tavrin closed before the program making the export finished, and ended it. The "
                        "export to \"report.pdf\" was not written: the program making it was still running after "),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("before the disk finished"), std::string::npos) << said;
    EXPECT_NE(said.find("There was no file there before."), std::string::npos) << said;
    // One export, one sentence.
    EXPECT_EQ(said.find("The export to"), said.rfind("The export to")) << said;
    EXPECT_EQ(said.find("had not finished when Tavrin closed"), std::string::npos) << said;
}
