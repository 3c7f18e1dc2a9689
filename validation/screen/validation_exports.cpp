/*
 * Carries a CSV export through three moments that can lie frames apart: the question, the
 * chooser's answer and the end of the write. An export function wraps a copy of its result in a
 * writer, which RunExport parks in session.exportWaiting; StartChosenValidationExport takes it out
 * and hands it to session.exporter, and LandValidationExport turns the outcome into text. The
 * writers own their data and do not look at the session again, so its results may change
 * meanwhile. The exporter takes one write at a time, and both the question and the answer check
 * for that.
 */
#include "validation/screen/validation_exports.h"

#include <filesystem>
#include <vector>

#include "engine/core/text_field.h"
#include "platform/file_chooser.h"
#include "platform/folders.h"
#include "validation/check_case_09.h"
#include "validation/validation_csv.h"

namespace tavrin::validation {

// Asks where to write, in the chooser beside the frame (the "Validation Reports" folder, made when
// missing, with a generated name); `write`, which holds its copy of the result, waits for the answer
// (StartChosenValidationExport). Refused while an earlier export is being written.
template <typename Writer>
static void RunExport(GLFWwindow* window, ValidationSession& session, const std::string& objectName,
                      const char* reportName, const char* title, Writer write) {
    if (platform::ExportOnItsWay(session.exporter)) {
        session.exportMessage = platform::StillWritingSentence(session.exporter);
        return;
    }
    platform::FileDialogRequest request =
        platform::SaveFileRequest(window, title, "CSV Files (*.csv)", "*.csv", "csv", nullptr,
                                  ValidationReportName(objectName, reportName).c_str());
    request.documentsFolder = platform::kValidationReportsFolder;
    // The writer is parked only when the chooser takes the question, so a question it turns down
    // leaves the waiting writer as it was.
    if (platform::AskFileChooser(session.chooser, request, ValidationChooser_Export)) session.exportWaiting = write;
}

void StartChosenValidationExport(ValidationSession& session, const std::string& path) {
    auto write = std::move(session.exportWaiting);
    // A moved-from callable may still hold something, so the slot is emptied by hand; one answer
    // uses up one writer.
    session.exportWaiting = nullptr;
    // Checked again because time passes between question and answer. With no writer, or with a
    // write on its way, the answer is dropped and the message stays.
    if (!write || platform::ExportOnItsWay(session.exporter)) return;
    // The lambda captures the writer by value, since the local one is gone when this function
    // returns, before the write need have finished.
    platform::StartExportBesideFrame(session.exporter, path, 0, "Exported ",
                                     [write](const std::string& target, platform::ExportSeen& seen) {
                                         platform::ExportWritten written;
                                         written.written = write(target, written.failure, &seen.file);
                                         return written;
                                     });
    session.exportMessage = platform::WritingSentence(path);
}

void LandValidationExport(ValidationSession& session) {
    platform::ExportWritten written;
    std::string path;
    // In a frame where nothing landed the message must stay as it is, so the function leaves
    // before touching it.
    if (!platform::TakeLandedExport(session.exporter, written, path)) return;
    if (written.written) session.exportMessage = session.exporter.opening + engine::core::QuotedForSentence(path);
    else session.exportMessage = "Export failed: " + written.failure;
}

void ExportBenchmarkCsv(GLFWwindow* window, ValidationSession& session) {
    // The CSV writer takes a list, so the single result is wrapped in a vector; the copy is made
    // here, before the chooser is asked.
    RunExport(window, session, session.objectName, "benchmark", "Export Benchmark Report",
              [results = std::vector<BenchmarkResult>{session.benchmark}](const std::string& path, std::string& error,
                                                                          platform::AtomicWriteNote* note) {
                  return WriteBenchmarkCsv(path, results, error, note);
              });
}

void ExportForwardPredictionCsv(GLFWwindow* window, ValidationSession& session) {
    RunExport(window, session, session.objectName, "forward_prediction", "Export Forward Prediction Report",
              [results = std::vector<ForwardPredictionResult>{session.forwardPrediction}](
                  const std::string& path, std::string& error, platform::AtomicWriteNote* note) {
                  return WriteForwardPredictionCsv(path, results, error, note);
              });
}

void ExportVettingCsv(GLFWwindow* window, ValidationSession& session) {
    RunExport(window, session, session.objectName, "vetting", "Export Excluded Epochs",
              [vetting = session.vetting](const std::string& path, std::string& error, platform::AtomicWriteNote* note) {
                  return WriteVettingCsv(path, vetting, error, note);
              });
}

void ExportCheckCaseCsv(GLFWwindow* window, ValidationSession& session) {
    // The check case has a fixed name in place of session.objectName, so its report is not named
    // after the loaded object.
    RunExport(window, session, "NASA_check_case_09", "tavrin", "Export the Check-Case Run",
              [checkCase = session.checkCase](const std::string& path, std::string& error,
                                              platform::AtomicWriteNote* note) {
                  return WriteCheckCaseResults(path, checkCase, error, note);
              });
}

void ExportPageCsv(GLFWwindow* window, ValidationSession& session, int32_t page) {
    // These numbers must stay in step with the ValidationPage enum; page 2, the placeholder, falls
    // through to the benchmark.
    if (page == 3) ExportCheckCaseCsv(window, session);
    else if (page == 1) ExportForwardPredictionCsv(window, session);
    else ExportBenchmarkCsv(window, session);
}

}  // namespace tavrin::validation
