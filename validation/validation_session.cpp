/*
 * Carries out the Validation Center's commands on one session record. An import fills the record
 * with element sets and marks it as a single set or a history, and that mark decides whether the
 * benchmark or the forward prediction will run. Each of those two checks the mark, runs the
 * calculation, puts the outcome into a status sentence and stores the result. The check case needs
 * no import and keeps its own result.
 */
#include "validation/validation_session.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

#include "engine/core/text_field.h"
#include "platform/folders.h"
#include "ui/export_names.h"

namespace tavrin::validation {

void InitValidationSession(ValidationSession& session) {
    platform::LeaveRead(session.importing);  // a file on its way is let go, never waited for
    session = ValidationSession{};
}

// Touches no session, which is what lets it run beside the frame; the result reaches the session
// only through LandTleHistoryRead.
TleHistoryRead ReadTleHistoryFile(const std::string& path) {
    TleHistoryRead read;
    read.loaded = LoadTleHistory(path, read.records, read.error, read.unread, read.leftOut);
    return read;
}

bool ImportTleFile(const std::string& path, ValidationSession& session) {
    platform::LeaveRead(session.importing);
    TleHistoryRead read = ReadTleHistoryFile(path);
    return LandTleHistoryRead(path, read, session);
}

// Takes `read` as non-const because the records are moved out of it. Results of the previous
// import are cleared before the outcome is looked at, so even a failed import leaves none of them
// standing under the new file's name. The check case result stays, as it does not depend on the
// import.
bool LandTleHistoryRead(const std::string& path, TleHistoryRead& read, ValidationSession& session) {
    session.importedPath = path;
    session.objectName = std::filesystem::path(path).stem().string();
    session.importKind = ImportKind_None;
    session.importState = ImportState_None;
    session.status.clear();
    session.statusWarns = false;
    session.exportMessage.clear();
    session.importedTles.clear();
    session.vetting = VettingResult{};
    session.forwardPrediction = ForwardPredictionResult{};
    session.forwardPredictionOk = false;
    session.benchmark = BenchmarkResult{};
    session.benchmarkOk = false;

    if (!read.loaded) {
        session.importState = ImportState_Failed;
        session.status = "Could not load TLE file: " + engine::core::SentenceAfterColon(read.error);
        return false;
    }
    session.importedTles = std::move(read.records);
    // Counted from the session, since the records have just been moved out of `read`. A successful
    // load holds at least one record, so anything other than 1 is a history.
    const size_t count = session.importedTles.size();
    session.importKind = count == 1 ? ImportKind_SingleTle : ImportKind_History;
    session.importState = ImportState_Loaded;
    session.status = count == 1 ? "Loaded a single TLE epoch. Ready for Benchmark vs SGP4."
                                : "Loaded " + std::to_string(count) + " distinct epochs. Ready for Forward Prediction.";
    // Either sentence means the session holds less than the file did, so the import still counts
    // as loaded but is shown as a warning.
    for (const std::string* said : {&read.leftOut, &read.unread}) {
        if (said->empty()) continue;
        session.status += " " + *said;
        session.statusWarns = true;
    }
    return true;
}

bool BenchmarkImportedTle(ValidationSession& session) {
    session.statusWarns = false;
    if (session.importKind != ImportKind_SingleTle || session.importedTles.empty()) {
        session.status = "Benchmark vs SGP4 needs a single-TLE import.";
        session.statusWarns = true;
        return false;
    }
    BenchmarkResult result = RunSgp4Benchmark(session.objectName, session.importedTles.front(), kBenchmarkSeconds,
                                              kBenchmarkStepSeconds, engine::core::IntegratorType::Rk4);
    // `ok` and `error` are separate answers: a run can have usable rows and still carry the reason
    // it ended early. The result is moved into the session last, because the sentences above that
    // read its error.
    session.benchmarkOk = result.ok;
    if (!result.ok) {
        session.status = "Benchmark vs SGP4 failed: " + result.error;
        session.statusWarns = true;
    } else if (!result.error.empty()) {
        // A run that SGP4 cut short still shows its rows, but never passes for the full 72 hours.
        session.status = "Benchmark vs SGP4 stopped early: " + result.error;
        session.statusWarns = true;
    }
    session.benchmark = std::move(result);
    return session.benchmarkOk;
}

bool PredictFromTleHistory(ValidationSession& session) {
    session.statusWarns = false;
    if (session.importKind != ImportKind_History) {
        session.status = "Forward Prediction needs a multi-epoch history import.";
        session.statusWarns = true;
        return false;
    }
    VettingResult vetting = VetManeuvers(session.importedTles, session.vettingThreshold);
    if (!vetting.ok) {
        session.status = "Loaded " + std::to_string(session.importedTles.size()) +
                         " epochs, but vetting failed: " + vetting.error;
        session.statusWarns = true;
        // A failed vetting is kept too, so its daily samples and pairs can still be looked at and
        // exported.
        session.vetting = std::move(vetting);
        return false;
    }
    // Only the window is flown, not the whole import: a manoeuvre inside the span would count as a
    // prediction error although neither model knows of it.
    ForwardPredictionResult prediction =
        RunForwardPrediction(session.objectName, vetting.window, 60.0, engine::core::IntegratorType::Rk4);
    session.forwardPredictionOk = prediction.ok;
    const size_t windowSize = vetting.window.size();
    if (prediction.ok) {
        size_t flagged = 0;
        // Counts jumps between days over the whole history, not the samples outside the window.
        // With seven samples and one jump, from 2 to 3, it gives 1 while the window holds 4.
        for (const VettingPair& pair : vetting.pairs) flagged += pair.flagged ? 1 : 0;
        char text[256];
        std::snprintf(text, sizeof text,
                      "Vetted %zu epochs, resampled to %zu daily samples, excluded %zu as maneuver signatures. "
                      "Scored a %zu-epoch maneuver-free window.",
                      session.importedTles.size(), vetting.dailySamples.size(), flagged, windowSize);
        session.status = text;
        if (!prediction.error.empty()) {
            // Scoring that stopped at a checkpoint is reported as such, never as the whole window.
            session.status += " Scoring stopped early: " + prediction.error;
            session.statusWarns = true;
        }
    } else {
        session.status = "Found a " + std::to_string(windowSize) +
                         "-epoch maneuver-free window, but forward-prediction scoring failed: " + prediction.error;
        session.statusWarns = true;
    }
    // Moved only now: the window is read by the prediction, and the counts and errors by the
    // status sentence.
    session.vetting = std::move(vetting);
    session.forwardPrediction = std::move(prediction);
    return session.forwardPredictionOk;
}

bool StartCheckCase09(ValidationSession& session) {
    session.exportMessage.clear();
    // Built from the executable's folder, so the reference files are found whatever folder the
    // program was started from.
    const std::filesystem::path folder =
        std::filesystem::path(platform::ExecutableFolder()) / "data" / "checkcases" / "nasa" / "atmos_09";
    session.checkCase = RunCheckCase09(folder.string(), 0.1);
    session.checkCaseOk = session.checkCase.ok;
    return session.checkCaseOk;
}

std::string ValidationReportName(const std::string& objectName, const std::string& reportName) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share one between threads.
    localtime_r(&now, &local);
    const std::string stamp = ui::ExportStamp(local);
    const std::string report = reportName.empty() ? "report" : reportName;
    const std::string object = objectName.empty() ? "object" : ui::SafeExportName(objectName.c_str());
    char name[192];
    std::snprintf(name, sizeof name, "%s_%s_%s.csv", object.c_str(), report.c_str(), stamp.c_str());
    return name;
}

}  // namespace tavrin::validation
