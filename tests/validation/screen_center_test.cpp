// The Validation Center's choices without a window: which page shows, which actions the top bar
// offers, the lines beside the title and right of the tabs, the start page's cards, and the
// exports through a stand-in for the save dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cctype>

#include "platform/file_chooser.h"
#include "platform/folders.h"
#include "platform/window_thread_mark.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/window_thread/on_window_thread.h"
#include "validation/screen/start_page.h"
#include "validation/screen/validation_center.h"
#include "validation/screen/validation_exports.h"

using namespace tavrin::validation;
using tavrin::testing::OnWindowThread;
namespace fs = std::filesystem;

namespace {

// prefix + "YYYYmmdd_HHMMSS" + suffix, digits where the stamp has them.
bool MatchesStamped(const std::string& text, const std::string& prefix, const std::string& suffix) {
    if (text.size() != prefix.size() + 15 + suffix.size()) return false;
    if (text.compare(0, prefix.size(), prefix) != 0 || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (size_t i = 0; i < 15; ++i) {
        const char c = text[prefix.size() + i];
        if (i == 8 ? c != '_' : !std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

ValidationSession Flags(bool benchmark, bool forward, bool checkCase) {
    ValidationSession session;
    session.benchmarkOk = benchmark;
    session.forwardPredictionOk = forward;
    session.checkCaseOk = checkCase;
    return session;
}

}  // namespace

TEST(ValidationCenter, PageSelection) {
    struct Case { const char* name; int32_t page; bool b, f, c; int32_t shown; };
    const Case cases[] = {
        {"benchmark stays", 0, true, false, false, 0},
        {"visualisation needs the benchmark", 2, true, false, false, 2},
        {"only the check case: benchmark falls to 3", 0, false, false, true, 3},
        {"only the check case: forward falls to 3", 1, false, false, true, 3},
        {"only the check case: visualisation falls to 3", 2, false, false, true, 3},
        {"only forward: benchmark falls to 1", 0, false, true, false, 1},
        {"only forward: visualisation falls to 1", 2, false, true, false, 1},
        {"forward and check case: check case stays", 3, false, true, true, 3},
        {"benchmark first when the page lacks its result", 1, true, false, true, 0},
        {"an unknown page is corrected", 7, false, true, false, 1},
        {"a negative page is corrected", -1, true, true, true, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectValidationPage(c.page, Flags(c.b, c.f, c.c)), c.shown) << c.name;
}

TEST(ValidationCenter, ActionBarItems) {
    ValidationBarItem items[kMaxValidationBarItems];
    ValidationSession none;
    ASSERT_EQ(MakeValidationBarItems(none, 0, items), 1);
    EXPECT_STREQ(items[0].label, "HOW TO READ THIS");
    EXPECT_EQ(items[0].code, 4);

    ValidationSession results = Flags(false, true, false);
    results.importState = ImportState_Loaded;
    ASSERT_EQ(MakeValidationBarItems(results, 1, items), 5);
    const char* labels[] = {"ALL CHECKS", "IMPORT ANOTHER TLE\xE2\x80\xA6", "EXPORT CSV", "EXPORT LEFT-OUT TLES",
                            "HOW TO READ THIS"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(items[i].label, labels[i]) << i;
        EXPECT_EQ(items[i].code, i);
    }
    EXPECT_STREQ(items[1].tooltip, "Start again from a different TLE file.");
    results.importState = ImportState_Failed;
    ASSERT_EQ(MakeValidationBarItems(results, 3, items), 4);  // no left-out export off the forward page
    EXPECT_STREQ(items[1].label, "IMPORT A TLE\xE2\x80\xA6");
    EXPECT_STREQ(items[1].tooltip, "Compare a satellite's TLE with SGP4.");
    EXPECT_EQ(items[3].code, 4);
}

TEST(ValidationCenter, ABenchmarkSgp4StopsEarlyWarnsEverywhereItIsShown) {
    // The developer route's station set with a drag term no orbit survives: SGP4 reports the decay
    // within a day, and the run keeps the rows flown until then.
    ValidationSession session;
    InitValidationSession(session);
    ApplyValidationDevRoute("validation:iss:decay", session);
    ASSERT_FALSE(session.benchmark.rows.empty()) << session.status;
    ASSERT_FALSE(session.benchmark.error.empty());
    const double hours = session.benchmark.rows.back().time / 3600.0;
    EXPECT_LT(hours, 72.0);
    EXPECT_NE(session.benchmark.error.find("decayed"), std::string::npos) << session.benchmark.error;
    // The start page's sentence warns rather than reporting success.
    EXPECT_TRUE(session.statusWarns);
    EXPECT_EQ(session.status.rfind("Benchmark vs SGP4 stopped early: ", 0), 0u) << session.status;
    // The information line names where it stopped, not 72 hours.
    char span[48];
    std::snprintf(span, sizeof span, "   \xC2\xB7   STOPPED AT %.1f H   \xC2\xB7   ", hours);
    const std::string info = ValidationInfoLine(session, 0);
    EXPECT_NE(info.find(span), std::string::npos) << info;
    EXPECT_EQ(info.find("72 H"), std::string::npos) << info;
    // A new import starts without the warning.
    ASSERT_TRUE(ImportTleFile("data/tle/iss_25544.tle", session));
    EXPECT_FALSE(session.statusWarns);
}

TEST(ValidationCenter, ContextAndInformationLines) {
    ValidationSession session;
    InitValidationSession(session);
    EXPECT_EQ(ValidationContextLine(session, 0), "");
    EXPECT_EQ(ValidationInfoLine(session, 0), "");  // nothing imported, not the check case

    ASSERT_TRUE(ImportTleFile("data/tle/iss_25544.tle", session)) << session.status;
    EXPECT_EQ(ValidationContextLine(session, 0), "iss_25544  \xC2\xB7  25544");
    session.benchmark.bstar = 3.4161e-4;
    const std::string info = ValidationInfoLine(session, 0);
    const std::string tail = " UTC   \xC2\xB7   72 H   \xC2\xB7   60 S STEP   \xC2\xB7   BSTAR 3.4161e-04";
    ASSERT_EQ(info.size(), 29 + tail.size()) << info;
    EXPECT_EQ(info.substr(0, 10), "TLE EPOCH ");
    EXPECT_EQ(info.substr(29), tail);
    EXPECT_LT(info.size(), 160u);
    // Whole seconds are truncated, not rounded.
    session.importedTles.front().epoch = {2024, 5, 6, 7, 8, 0, 9.99};
    EXPECT_EQ(ValidationInfoLine(session, 2).substr(0, 33), "TLE EPOCH 2024-05-06 07:08:09 UTC");
    EXPECT_EQ(ValidationInfoLine(session, 1),
              "1 TLES   \xC2\xB7   FIRST 2024-05-06   \xC2\xB7   60 S STEP");

    session.checkCaseOk = true;
    session.checkCase.referenceCount = 6;
    EXPECT_EQ(ValidationContextLine(session, 3), "NASA check-case 09  \xC2\xB7  Eastward cannonball");
    EXPECT_EQ(ValidationInfoLine(session, 3),
              "NASA/TM-2015-218675   \xC2\xB7   6 SIMULATORS   \xC2\xB7   30 S   \xC2\xB7   0.1 S OUTPUT");
    // A failed import shows no object in the context line.
    session.importState = ImportState_Failed;
    EXPECT_EQ(ValidationContextLine(session, 0), "");
}

TEST(ValidationCenter, ClearingKeepsTheResultsData) {
    ValidationSession session = Flags(true, true, true);
    session.exportMessage = "Exported /tmp/x.csv";
    session.benchmark.rows.push_back({60, 1, 2, 3, 4});
    ClearValidationResults(session);
    EXPECT_FALSE(ValidationHasResults(session));
    EXPECT_TRUE(session.exportMessage.empty());
    EXPECT_EQ(session.benchmark.rows.size(), 1u);
}

TEST(ValidationStartPage, StepCardsByImportKind) {
    struct Case { int32_t kind; bool benchmark, forward; const char* benchmarkBadge; };
    const Case cases[] = {{ImportKind_None, false, false, "NEEDS STEP 01"},
                          {ImportKind_SingleTle, true, false, "NEEDS STEP 01"},
                          {ImportKind_History, false, true, "NEEDS A SINGLE TLE"}};
    for (const Case& c : cases) {
        StepCardSpec cards[3];
        MakeStepCards(c.kind, cards);
        EXPECT_TRUE(cards[0].enabled);
        EXPECT_TRUE(cards[0].primary);
        EXPECT_EQ(cards[1].enabled, c.benchmark) << c.kind;
        EXPECT_EQ(cards[2].enabled, c.forward) << c.kind;
        EXPECT_STREQ(cards[1].badge, c.benchmarkBadge) << c.kind;
        EXPECT_STREQ(cards[2].badge, "NEEDS A TLE HISTORY");
    }
    // Card height: the room under the heading less the panel, clamped to [200, 236].
    EXPECT_FLOAT_EQ(StartCardHeight(200.0f, 600.0f), 200.0f);   // short window: 184 left
    EXPECT_FLOAT_EQ(StartCardHeight(200.0f, 640.0f), 224.0f);
    EXPECT_FLOAT_EQ(StartCardHeight(200.0f, 1200.0f), 236.0f);
}

namespace {

// The chooser's answer taken as the page's next frame takes it, once it has come.
void TakeAnswer(ValidationSession& session) {
    tavrin::platform::WaitForFileChooser(session.chooser);
    const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: the page's frame
    EXPECT_TRUE(TakeValidationChooser(session));
}

}  // namespace

TEST(ValidationExports, ProposalWriteCancelAndFailure) {
    // The reports go under the test's own home, where the strict mode watches the page's exports.
    const tavrin::platform::testing::ScratchHome home("tavrin_vc_export");
    tavrin::platform::testing::StandInChooser chooser;
    ValidationSession session;
    session.objectName = "ISS (ZARYA)";
    session.benchmark.ok = true;
    session.benchmark.rows.push_back({60.0, 1.0, 2.0, 3.0, 3.7416573867739413});
    session.exportMessage = "earlier message";

    // The chooser starts in the report's documents folder, made by the chooser's thread. It is asked for
    // on the window's thread, strict mode on.
    chooser.Cancel();
    {
        const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: the page's click
        ExportPageCsv(nullptr, session, 2);  // the visualisation page exports the benchmark; cancelled here
    }
    TakeAnswer(session);
    const fs::path reports = tavrin::platform::DocumentsFolderName(tavrin::platform::kValidationReportsFolder);
    ASSERT_EQ(chooser.Starts(), 1);
    EXPECT_EQ(chooser.AskedValue(0, "--title="), "Export Benchmark Report");
    EXPECT_EQ(chooser.Asked(0)[1], "--save");
    const fs::path offered = chooser.AskedValue(0, "--filename=");
    EXPECT_TRUE(MatchesStamped(offered.filename().string(), "ISS__ZARYA__benchmark_", ".csv")) << offered;
    EXPECT_EQ(offered.parent_path(), reports);
    EXPECT_TRUE(fs::is_directory(reports)) << "the folder the chooser starts in was not made";
    EXPECT_EQ(session.exportMessage, "earlier message");  // cancelling changes nothing

    const fs::path& folder = home.Path();
    chooser.Choose(folder / "bench.csv");
    OnWindowThread([&] { ExportPageCsv(nullptr, session, 0); });
    EXPECT_EQ(session.exportMessage, "earlier message") << "the export was written before its file was chosen";
    TakeAnswer(session);
    // Written beside the frame, said once it lands.
    EXPECT_EQ(session.exportMessage, "Writing \"bench.csv\"\xE2\x80\xA6");
    tavrin::platform::WaitForExport(session.exporter);
    OnWindowThread([&] { LandValidationExport(session); });
    EXPECT_EQ(session.exportMessage, "Exported \"" + (folder / "bench.csv").string() + "\"");
    std::ifstream written(folder / "bench.csv");
    std::string header;
    EXPECT_TRUE(std::getline(written, header));
    EXPECT_FALSE(header.empty());

    // A folder that cannot be made (a file stands in its way): the writer's sentence.
    chooser.Choose(folder / "bench.csv" / "x.csv");
    OnWindowThread([&] { ExportVettingCsv(nullptr, session); });
    TakeAnswer(session);
    tavrin::platform::WaitForExport(session.exporter);
    OnWindowThread([&] { LandValidationExport(session); });
    EXPECT_EQ(chooser.AskedValue(2, "--title="), "Export Excluded Epochs");
    EXPECT_EQ(session.exportMessage.rfind("Export failed: ", 0), 0u) << session.exportMessage;

    chooser.Cancel();
    chooser.Cancel();
    OnWindowThread([&] { ExportPageCsv(nullptr, session, 3); });
    TakeAnswer(session);
    EXPECT_EQ(chooser.AskedValue(3, "--title="), "Export the Check-Case Run");
    EXPECT_TRUE(MatchesStamped(fs::path(chooser.AskedValue(3, "--filename=")).filename().string(),
                               "NASA_check_case_09_tavrin_", ".csv"));
    OnWindowThread([&] { ExportPageCsv(nullptr, session, 1); });
    TakeAnswer(session);
    EXPECT_EQ(chooser.AskedValue(4, "--title="), "Export Forward Prediction Report");
    EXPECT_TRUE(MatchesStamped(fs::path(chooser.AskedValue(4, "--filename=")).filename().string(),
                               "ISS__ZARYA__forward_prediction_", ".csv"));
}
