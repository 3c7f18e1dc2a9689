#include "validation/screen/validation_exports.h"

#include <filesystem>
#include <vector>

#include "engine/core/text_field.h"
#include "platform/file_dialogs.h"
#include "validation/check_case_09.h"
#include "validation/validation_csv.h"

namespace tavrin::validation {

std::string ExportValidationCsv(GLFWwindow* window, const std::string& objectName, const std::string& reportName,
                                const char* dialogTitle) {
    const std::filesystem::path proposed = ValidationReportPath(objectName, reportName);
    const std::string folder = proposed.parent_path().string();
    const std::string name = proposed.filename().string();
    std::string chosen;
    if (!platform::ShowSaveFileDialog(window, dialogTitle, "CSV Files (*.csv)", "*.csv", "csv", folder.c_str(),
                                      name.c_str(), chosen))
        return {};
    return chosen;
}

// Asks for the path and starts the write beside the frame, of the result copied here; the outcome is
// left in the export message when it lands. Refused while an earlier export is being written.
template <typename Writer>
static void RunExport(GLFWwindow* window, ValidationSession& session, const std::string& objectName,
                      const char* reportName, const char* title, Writer write) {
    if (platform::ExportOnItsWay(session.exporter)) {
        session.exportMessage = platform::StillWritingSentence(session.exporter);
        return;
    }
    const std::string path = ExportValidationCsv(window, objectName, reportName, title);
    if (path.empty()) return;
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
    if (!platform::TakeLandedExport(session.exporter, written, path)) return;
    if (written.written) session.exportMessage = session.exporter.opening + engine::core::QuotedForSentence(path);
    else session.exportMessage = "Export failed: " + written.failure;
}

void ExportBenchmarkCsv(GLFWwindow* window, ValidationSession& session) {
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
    RunExport(window, session, "NASA_check_case_09", "tavrin", "Export the Check-Case Run",
              [checkCase = session.checkCase](const std::string& path, std::string& error,
                                              platform::AtomicWriteNote* note) {
                  return WriteCheckCaseResults(path, checkCase, error, note);
              });
}

void ExportPageCsv(GLFWwindow* window, ValidationSession& session, int32_t page) {
    if (page == 3) ExportCheckCaseCsv(window, session);
    else if (page == 1) ExportForwardPredictionCsv(window, session);
    else ExportBenchmarkCsv(window, session);
}

}  // namespace tavrin::validation
