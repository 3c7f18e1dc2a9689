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

// Asks for the path, writes, and leaves the outcome in the export message.
template <typename Writer>
static void RunExport(GLFWwindow* window, ValidationSession& session, const std::string& objectName,
                      const char* reportName, const char* title, Writer write) {
    const std::string path = ExportValidationCsv(window, objectName, reportName, title);
    if (path.empty()) return;
    std::string error;
    if (write(path, error)) session.exportMessage = "Exported " + engine::core::QuotedForSentence(path);
    else session.exportMessage = "Export failed: " + error;
}

void ExportBenchmarkCsv(GLFWwindow* window, ValidationSession& session) {
    RunExport(window, session, session.objectName, "benchmark", "Export Benchmark Report",
              [&](const std::string& path, std::string& error) {
                  return WriteBenchmarkCsv(path, std::vector<BenchmarkResult>{session.benchmark}, error);
              });
}

void ExportForwardPredictionCsv(GLFWwindow* window, ValidationSession& session) {
    RunExport(window, session, session.objectName, "forward_prediction", "Export Forward Prediction Report",
              [&](const std::string& path, std::string& error) {
                  return WriteForwardPredictionCsv(path, std::vector<ForwardPredictionResult>{session.forwardPrediction},
                                                   error);
              });
}

void ExportVettingCsv(GLFWwindow* window, ValidationSession& session) {
    RunExport(window, session, session.objectName, "vetting", "Export Excluded Epochs",
              [&](const std::string& path, std::string& error) { return WriteVettingCsv(path, session.vetting, error); });
}

void ExportCheckCaseCsv(GLFWwindow* window, ValidationSession& session) {
    RunExport(window, session, "NASA_check_case_09", "tavrin", "Export the Check-Case Run",
              [&](const std::string& path, std::string& error) {
                  return WriteCheckCaseResults(path, session.checkCase, error);
              });
}

void ExportPageCsv(GLFWwindow* window, ValidationSession& session, int32_t page) {
    if (page == 3) ExportCheckCaseCsv(window, session);
    else if (page == 1) ExportForwardPredictionCsv(window, session);
    else ExportBenchmarkCsv(window, session);
}

}  // namespace tavrin::validation
