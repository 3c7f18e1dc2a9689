// One export beside the frame: the frame takes its outcome only once the write returned, and an export
// let go unfinished (the window's end) never waits for its write, which goes on holding only its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/export_beside_frame.h"
#include "tests/platform/bounded_wait.h"

using namespace tavrin::platform;
using tavrin::platform::testing::kHangSeconds;
using tavrin::platform::testing::WaitUntil;

namespace {

// A write that waits until the test opens the gate.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    std::atomic<bool> writing{false};
    std::atomic<bool> returned{false};
    void Open() {
        {
            std::lock_guard<std::mutex> hold(lock);
            open = true;
        }
        changed.notify_all();
    }
};

ExportWrite GatedWrite(std::shared_ptr<Gate> gate, bool succeeds) {
    return [gate, succeeds](const std::string& path, ExportSeen&) {
        gate->writing = true;
        std::unique_lock<std::mutex> hold(gate->lock);
        gate->changed.wait_for(hold, std::chrono::duration<double>(kHangSeconds), [&] { return gate->open; });
        ExportWritten written;
        written.written = succeeds;
        if (!succeeds) written.failure = "The disk is full: " + path;
        gate->returned = true;
        return written;
    };
}

}  // namespace

TEST(ExportBesideFrame, TheOutcomeIsTakenOnceTheWriteReturned) {
    struct Case {
        const char* name;
        bool succeeds;
    };
    for (const Case c : {Case{"written", true}, Case{"failed", false}}) {
        SCOPED_TRACE(c.name);
        ExportBesideFrame exporter;
        auto gate = std::make_shared<Gate>();
        StartExportBesideFrame(exporter, "/x/out/telemetry.csv", 7, "Exported ", GatedWrite(gate, c.succeeds));
        ASSERT_TRUE(ExportOnItsWay(exporter));
        EXPECT_EQ(WritingSentence(exporter.job->path), "Writing \"telemetry.csv\"\xE2\x80\xA6");
        EXPECT_EQ(StillWritingSentence(exporter),
                  "The export to \"telemetry.csv\" is still being written: ask again once it is done.");
        ASSERT_TRUE(WaitUntil([&] { return gate->writing.load(); }, kHangSeconds));
        ExportWritten written;
        std::string path;
        EXPECT_FALSE(TakeLandedExport(exporter, written, path)) << "taken while the write still ran";
        gate->Open();
        ASSERT_TRUE(WaitUntil([&] { return TakeLandedExport(exporter, written, path); }, kHangSeconds));
        EXPECT_FALSE(ExportOnItsWay(exporter));
        EXPECT_EQ(path, "/x/out/telemetry.csv");
        EXPECT_EQ(exporter.kind, 7);
        EXPECT_EQ(exporter.opening, "Exported ");
        EXPECT_EQ(written.written, c.succeeds);
        EXPECT_EQ(written.failure, c.succeeds ? "" : "The disk is full: /x/out/telemetry.csv");
        EXPECT_FALSE(TakeLandedExport(exporter, written, path)) << "taken twice";
    }
}

// Let go while its write hangs: returns at once, leaves the saying to the end's one sentence of it, and
// the write returns later on its own.
TEST(ExportBesideFrame, AnExportLetGoNeverWaitsForItsWrite) {
    auto gate = std::make_shared<Gate>();
    {
        ExportBesideFrame exporter;
        StartExportBesideFrame(exporter, "/x/out/report.html", 2, "Wrote ", GatedWrite(gate, true));
        ASSERT_TRUE(WaitUntil([&] { return gate->writing.load(); }, kHangSeconds));
        const std::string left = ExportLeftSentence(exporter, "2 seconds");
        EXPECT_EQ(left.rfind("The export to \"report.html\" ", 0), 0u) << left;
        EXPECT_NE(left.find("There was no file there before."), std::string::npos) << left;
        ::testing::internal::CaptureStderr();
        LetExportGo(exporter, true);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The window's end says it in its own sentence (ExportLeftSentence), as its writer saw it: no file
        // stood at the path as the write began. Nothing says it again.
        EXPECT_EQ(said, "");
        EXPECT_FALSE(ExportOnItsWay(exporter));
        EXPECT_TRUE(AnyThreadLeftBehind());
        EXPECT_FALSE(gate->returned.load());
    }
    gate->Open();
    EXPECT_TRUE(WaitUntil([&] { return gate->returned.load(); }, kHangSeconds));
}
