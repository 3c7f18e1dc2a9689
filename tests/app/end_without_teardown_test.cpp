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
#include "platform/file_chooser.h"
#include "platform/read_beside_frame.h"
#include "tests/app/program_under_test.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/process_runs.h"
#include "ui/settings_file.h"
#include "ui/web_links.h"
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

// The PDF export asked from the workspace of a mission started here, to "report.pdf" in `folder`, with the
// program's own printer: on its way once this returns (the mission and its host then kept in `mission`).
// `htmlAfter`: the web page's report asked after it, waiting its turn.
void StartThePdfExport(const std::string& folder, std::unique_ptr<app::MissionRuntime>& mission,
                       app::MissionHost& host, bool htmlAfter = false) {
    mission = app::StartMission("earth-orbit");
    ASSERT_TRUE(mission != nullptr);
    app::OpenMissionRuns(*mission, false, nullptr);  // as the loop opens them
    app::TakeInMissionRunsRead(*mission, true);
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
    if (!htmlAfter) return;
    workspace::ExportReport(targets, callbacks, workspace::ExportFile_HtmlReport);
    ASSERT_EQ(mission->fileAsks.waiting.size(), 1u);
}

// A stand-in at `path` that says its process under `pidFile` (whole, by a rename: a reader never sees it
// half written) after it ran `before` (shell lines), then waits.
void WriteWaitingStandIn(const std::string& path, const std::string& before, const std::string& pidFile) {
    {
        std::ofstream out(path);
        out << "#!/bin/sh\n" << before << "echo $$ > \"" << pidFile << ".new\" && mv \"" << pidFile << ".new\" \""
            << pidFile << "\"\nexec sleep 600\n";
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Shell lines that start a helper which leaves its parent's process group and session (setsid) and says its
// process under `pidFile`, then waits.
std::string SetsidHelperLine(const std::string& pidFile) {
    return "setsid -f sh -c 'echo $$ > \"$0.new\" && mv \"$0.new\" \"$0\"; exec sleep 600' \"" + pidFile + "\"\n";
}

// The browser stand-in (found first on PATH): writes in the profile folder it is given, starts a helper
// that leaves its group, says its process and waits, printing nothing.
void WriteTheBrowser(const std::string& helpers, const std::string& files) {
    WriteWaitingStandIn(helpers + "/microsoft-edge",  // the first name looked for
                        "for a in \"$@\"; do case \"$a\" in --user-data-dir=*) profile=\"${a#--user-data-dir=}\";; esac; "
                        "done\nmkdir -p \"$profile\" && echo written > \"$profile/Local State\"\n" +
                            SetsidHelperLine(files + "/browser-helper.pid"),
                        files + "/browser.pid");
}

pid_t PidIn(const std::string& file) {
    pid_t pid = 0;
    std::ifstream(file) >> pid;
    return pid;
}

void PlayThePdfEndAsTheChild(const std::string& folder) {
    ui::SetExitSaveSeconds(kHangSeconds);
    std::unique_ptr<app::MissionRuntime> mission;
    app::MissionHost host{};
    StartThePdfExport(folder, mission, host, true);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil([&] {
        return std::filesystem::exists(folder + "/browser.pid") && std::filesystem::exists(folder + "/browser-helper.pid");
    }, kHangSeconds));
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
    // The child quits once the browser's and its helper's processes are said, and so never ends them
    // before they are.
    WriteTheBrowser(folder + "/files/helpers", folder + "/files");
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
    // Nor does the helper it started outside its process group.
    const pid_t helper = PidIn(folder + "/files/browser-helper.pid");
    ASSERT_GT(helper, 0) << said;
    const bool helperOutlived = platform::testing::ProcessRuns(helper);
    if (helperOutlived) ::kill(helper, SIGKILL);
    EXPECT_FALSE(helperOutlived) << "the browser's helper outside its group outlived the program";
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
    // The web page's report asked after it, waiting its turn, is said not written too.
    EXPECT_NE(said.find("\"Export Mission Report\" was not written: it was waiting its turn."), std::string::npos)
        << said;
    EXPECT_NE(said.find("There was no file there before."), std::string::npos) << said;
    // One export, one sentence.
    EXPECT_EQ(said.find("The export to"), said.rfind("The export to")) << said;
    EXPECT_EQ(said.find("had not finished when Tavrin closed"), std::string::npos) << said;
}

// [A killed program's children] The program killed outright (SIGKILL) while the file chooser is up, a PDF
// is on its way and a web page was handed to the desktop: the chooser and the PDF's browser (stand-ins
// found first on PATH) are the program's own work, and end with it, with the helpers each started outside
// its process group; the page the desktop's opener (a stand-in) opened is the engineer's and stays. Played
// in a process of its own (this test program started again on this test), killed once every process has
// said its id; then polled, within a bound no machine outlasts.
namespace {

constexpr const char* kKilledChildFolder = "TAVRIN_TEST_KILLED_FOLDER";

[[noreturn]] void PlayTheKilledProgramAsTheChild(const std::string& folder) {
    platform::FileChooser chooser;
    platform::FileDialogRequest request{};
    request.title = "Open Scenario";
    EXPECT_TRUE(platform::AskFileChooser(chooser, request, 1));
    ui::WebLinkTicket ticket = 0;
    EXPECT_TRUE(ui::OpenWebLink("https://tavrin.example.org/docs/", ticket));
    std::unique_ptr<app::MissionRuntime> mission;
    app::MissionHost host{};
    StartThePdfExport(folder, mission, host);
    const bool allSaid = WaitUntil([&] {
        for (const char* name : {"chooser.pid", "chooser-helper.pid", "browser.pid", "browser-helper.pid", "page.pid"})
            if (!std::filesystem::exists(folder + "/" + name)) return false;
        return true;
    }, kHangSeconds);
    std::ofstream(folder + (allSaid ? "/ready" : "/not-ready")) << "said";
    // Killed here by the test; a bound, should it never come.
    WaitUntil([] { return false; }, kHangSeconds);
    std::_Exit(1);
}

}  // namespace

TEST(EndWithoutTeardown, AKilledProgramsChooserAndBrowserEndWithItTheDesktopsPageStays) {
    if (const char* folder = std::getenv(kKilledChildFolder)) PlayTheKilledProgramAsTheChild(folder);
    const std::string folder = tavrin::testing::RunningTestFolder("end_without_teardown");
    const std::string files = folder + "/files";
    const std::string helpers = files + "/helpers";
    std::filesystem::remove_all(files);
    std::filesystem::create_directories(files + "/tmp");
    std::filesystem::create_directories(helpers);
    WriteTheBrowser(helpers, files);
    WriteWaitingStandIn(helpers + "/zenity", SetsidHelperLine(files + "/chooser-helper.pid"), files + "/chooser.pid");
    {
        // The desktop's opener hands the page to a browser of the engineer's, which leaves its group, and ends.
        std::ofstream opener(helpers + "/xdg-open");
        opener << "#!/bin/sh\n" << SetsidHelperLine(files + "/page.pid") << "exit 0\n";
    }
    std::filesystem::permissions(helpers + "/xdg-open", std::filesystem::perms::owner_all);

    std::vector<std::string> texts = {"env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DOCUMENTS_DIR",
                                      std::string(kKilledChildFolder) + "=" + files, "HOME=" + files,
                                      "TMPDIR=" + files + "/tmp", "PATH=" + helpers + ":/usr/bin:/bin",
                                      std::filesystem::read_symlink("/proc/self/exe").string(),
                                      "--gtest_filter=EndWithoutTeardown."
                                      "AKilledProgramsChooserAndBrowserEndWithItTheDesktopsPageStays"};
    pid_t program = -1;
    ASSERT_EQ(tavrin::testing::SpawnProgram(texts, folder + "/killed-child.stderr.txt", program), 0);
    const bool ready = WaitUntil([&] {
        return std::filesystem::exists(files + "/ready") || std::filesystem::exists(files + "/not-ready") ||
               ::waitpid(program, nullptr, WNOHANG) == program;
    }, kHangSeconds);
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    std::ifstream in(folder + "/killed-child.stderr.txt");
    std::stringstream said;
    said << in.rdbuf();
    ASSERT_TRUE(ready && std::filesystem::exists(files + "/ready")) << "not every process said its id\n" << said.str();

    struct Left { const char* name; const char* file; bool stays; };
    const Left kLeft[] = {
        {"the chooser", "chooser.pid", false},
        {"the chooser's helper outside its group", "chooser-helper.pid", false},
        {"the PDF's browser", "browser.pid", false},
        {"the browser's helper outside its group", "browser-helper.pid", false},
        {"the page handed to the desktop", "page.pid", true},
    };
    std::vector<pid_t> pids;
    for (const Left& left : kLeft) pids.push_back(PidIn(files + "/" + left.file));
    const auto anyOfOursRuns = [&] {
        for (size_t i = 0; i < pids.size(); ++i)
            if (!kLeft[i].stays && pids[i] > 0 && platform::testing::ProcessRuns(pids[i])) return true;
        return false;
    };
    // Each ends at once with the program (its keeper's death signal): a broken step fails here in seconds.
    WaitUntil([&] { return !anyOfOursRuns(); }, platform::testing::kStepSeconds);
    for (size_t i = 0; i < pids.size(); ++i) {
        ASSERT_GT(pids[i], 0) << kLeft[i].name;
        const bool runs = platform::testing::ProcessRuns(pids[i]);
        EXPECT_EQ(runs, kLeft[i].stays) << kLeft[i].name << (runs ? " runs" : " is gone") << " after the program was killed";
        if (runs) ::kill(pids[i], SIGKILL);
    }
}
