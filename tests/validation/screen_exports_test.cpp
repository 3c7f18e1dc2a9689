// The Validation Center's CSV export is written beside the frame: its page draws frame after frame,
// strict mode on, the export message saying the file is being written, and the outcome once it lands,
// on a later frame. A disk that holds the write never holds the page; the file lands once it answers.
// The frames are the page's own, run headless (the interface library with no renderer).
#include <gtest/gtest.h>

#include <imgui.h>
#include <implot.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/atomic_target.h"
#include "platform/file_chooser.h"
#include "platform/window_thread_mark.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "ui/fonts.h"
#include "validation/screen/validation_center.h"
#include "tests/validation/headless_center.h"
#include "validation/screen/validation_exports.h"

using namespace tavrin::validation;
using tavrin::platform::testing::kHangSeconds;

namespace {

// A disk that holds every flush of a file under `folder` (on a thread beside the frame) until let go.
struct Hold {
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    std::string folder;
    std::atomic<int> heldNow{0};
    std::atomic<bool> onWindowThread{false};
};
Hold g_hold;

int HoldFlush(const std::string& target, int error) {
    std::unique_lock<std::mutex> guard(g_hold.lock);
    if (!g_hold.held || target.rfind(g_hold.folder, 0) != 0) return error;
    if (tavrin::platform::IsOwnCodeOnWindowThread()) {
        g_hold.onWindowThread = true;
        return error;
    }
    g_hold.heldNow += 1;
    g_hold.changed.wait_for(guard, std::chrono::duration<double>(kHangSeconds), [] { return !g_hold.held; });
    g_hold.heldNow -= 1;
    return error;
}

void SetHeld(bool held) {
    {
        std::lock_guard<std::mutex> guard(g_hold.lock);
        g_hold.held = held;
    }
    g_hold.changed.notify_all();
}

using HeadlessPage = tavrin::validation::testing::HeadlessCenter;

}  // namespace

// The benchmark's CSV asked as the page's EXPORT CSV asks it, into the home folder; then again with a
// disk that holds the write for thirty frames of the page.
TEST(ValidationExportsBesideFrame, TheCsvIsWrittenBesideThePagesFrames) {
    tavrin::platform::testing::ScratchFolder home("tavrin_validation_exports");
    tavrin::platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Unset("XDG_DOCUMENTS_DIR");
    HeadlessPage page;
    ValidationSession session;
    InitValidationSession(session);
    ASSERT_TRUE(ImportTleFile("data/tle/iss_25544.tle", session)) << session.status;
    ASSERT_TRUE(BenchmarkImportedTle(session)) << session.status;
    session.page = 0;
    page.Frame(session);
    tavrin::platform::testing::StandInChooser chooser;
    g_hold.folder = home.Path().string();
    tavrin::platform::SetFileSyncObserver(HoldFlush);

    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "answering");
        const std::filesystem::path path = home.Path() / (held ? "held.csv" : "bench.csv");
        chooser.Choose(path);
        SetHeld(held);
        {
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the page's EXPORT CSV
            ExportPageCsv(nullptr, session, session.page);
        }
        // The page's frame after the chooser answered starts the write: its first part, taking the answer.
        tavrin::platform::WaitForFileChooser(session.chooser);
        {
            const tavrin::platform::OwnCodeOnWindowThread mark;
            EXPECT_TRUE(TakeValidationChooser(session));
        }
        EXPECT_EQ(session.exportMessage, "Writing \"" + path.filename().string() + "\"\xE2\x80\xA6");
        int frames = 0;
        if (held) {
            ASSERT_TRUE(tavrin::platform::testing::WaitUntil([] { return g_hold.heldNow.load() > 0; }, kHangSeconds));
            for (; frames < 30; ++frames) page.Frame(session);
            EXPECT_TRUE(tavrin::platform::ExportOnItsWay(session.exporter));
            EXPECT_FALSE(std::filesystem::exists(path)) << "the file stood under its name before its write was done";
            // A second export asked meanwhile is refused, saying why.
            {
                const tavrin::platform::OwnCodeOnWindowThread mark;
                ExportPageCsv(nullptr, session, session.page);
            }
            EXPECT_EQ(session.exportMessage, "The export to \"held.csv\" is still being written: ask again once it is done.");
            SetHeld(false);
        }
        const auto started = std::chrono::steady_clock::now();
        while (tavrin::platform::ExportOnItsWay(session.exporter) &&
               std::chrono::steady_clock::now() - started < std::chrono::duration<double>(kHangSeconds)) {
            page.Frame(session);
            ++frames;
        }
        EXPECT_GE(frames, 1) << "said in the frame it was asked in";
        EXPECT_EQ(session.exportMessage, "Exported \"" + path.string() + "\"");
        std::ifstream written(path);
        std::string header;
        EXPECT_TRUE(std::getline(written, header));
        EXPECT_FALSE(header.empty());
    }
    EXPECT_FALSE(g_hold.onWindowThread.load()) << "the page's frame flushed the file";
    tavrin::platform::SetFileSyncObserver(nullptr);
}
