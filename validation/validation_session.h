// The Validation Center's working record and its commands. The shell keeps one session for the
// life of the program, so an import and its results survive leaving and re-entering the screen.
// Nothing in it is saved. Every command runs synchronously on the main thread, but for the CSV exports,
// written beside the frame, and the TLE file the engineer chooses to import, read beside the frame.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/tle/tle.h"

#include "platform/export_beside_frame.h"
#include "platform/file_chooser.h"
#include "platform/read_beside_frame.h"
#include "ui/help_about.h"
#include "validation/check_case_run.h"
#include "validation/sgp4_benchmark.h"
#include "validation/tle_history.h"

namespace tavrin::validation {

// The benchmark flies 72 hours at a 60 s step.
inline constexpr double kBenchmarkSeconds = 259200.0;
inline constexpr double kBenchmarkStepSeconds = 60.0;

enum ImportKind : int32_t { ImportKind_None = 0, ImportKind_SingleTle = 1, ImportKind_History = 2 };
enum ImportState : int32_t { ImportState_None = 0, ImportState_Loaded = 1, ImportState_Failed = 2 };

// A TLE file read and sorted into its distinct epochs (LoadTleHistory), as a read beside the frame
// hands it back.
struct TleHistoryRead {
    bool loaded = false;
    std::vector<engine::tle::TleRecord> records;
    std::string error;   // why it was not loaded
    std::string unread;  // the sets it could not read, named by their line
    std::string leftOut; // the sets of other satellites than the first's it left out, counted by number
};

struct ValidationSession {
    std::string importedPath;
    std::string objectName;             // the file's stem; names every result and export
    int32_t importKind = ImportKind_None;
    int32_t importState = ImportState_None;
    std::string status;                 // the last command's sentence
    bool statusWarns = false;           // it tells of a run cut short: shown in the warning colour
    std::string exportMessage;          // the export's outcome, or that it is being written
    platform::ExportBesideFrame exporter;  // the CSV on its way, landed by the page (LandValidationExport)
    ui::AboutBoxState about{};          // the Help menu's About box, and the web link last opened
    std::string linkMessage;            // why the last web link did not open; empty when it did
    int32_t page = 0;                   // the result page shown; kept across visits to come back to it
    std::vector<engine::tle::TleRecord> importedTles;  // sorted by epoch, one per distinct epoch
    double vettingThreshold = 0.003;    // rev/day^2
    VettingResult vetting;
    ForwardPredictionResult forwardPrediction;
    bool forwardPredictionOk = false;
    BenchmarkResult benchmark;
    bool benchmarkOk = false;
    CheckCaseResult checkCase;
    bool checkCaseOk = false;
    // The TLE file chosen to import, read beside the frame; null when none is on its way.
    platform::ReadBesideFramePtr<TleHistoryRead> importing;
    // The file chooser up beside the frame (its purpose a ValidationChooser), and the export's writer,
    // holding its copy of the result, that waits for the file chosen.
    platform::FileChooser chooser;
    std::function<bool(const std::string& path, std::string& error, platform::AtomicWriteNote* note)> exportWaiting;
};

// What the Validation Center's chooser was asked for.
enum ValidationChooser : int32_t {
    ValidationChooser_Import = 1,  // IMPORT TLE: a TLE file to read
    ValidationChooser_Export = 2,  // an EXPORT: where its CSV is written
};

void InitValidationSession(ValidationSession& session);

// Loads a single element set or a history; the result decides which TLE command is offered. A file
// still on its way from an earlier import is let go: this one replaces it. Reads the file where it is
// called: for the program's own files beside the executable and for tests.
bool ImportTleFile(const std::string& path, ValidationSession& session);
// LoadTleHistory as one result: what the import of the engineer's file runs beside the frame (the file
// may sit on a disk that does not answer).
TleHistoryRead ReadTleHistoryFile(const std::string& path);
// What a finished read of `path` gives the session, as ImportTleFile: the imported sets and the status
// sentence, or the failure's.
bool LandTleHistoryRead(const std::string& path, TleHistoryRead& read, ValidationSession& session);

// 72 hours at 60 s with RK4, engine against SGP4, from the single imported element set.
bool BenchmarkImportedTle(ValidationSession& session);

// Vets the imported history and scores the forward prediction over its manoeuvre-free window.
bool PredictFromTleHistory(ValidationSession& session);

// NASA check case 09 from the reference files in data/checkcases/nasa/atmos_09 beside the executable.
bool StartCheckCase09(ValidationSession& session);

// "<object>_<report>_<YYYYmmdd_HHMMSS>.csv" at the local time now: what the export's save chooser
// offers, in the "Validation Reports" documents folder.
std::string ValidationReportName(const std::string& objectName, const std::string& reportName);

}  // namespace tavrin::validation
