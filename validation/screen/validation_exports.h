// The Validation Center's CSV exports: a save dialog proposing a generated name in the
// "Validation Reports" folder, the result's writer, and one sentence left in the session's export
// message ("Exported <path>" or "Export failed: <reason>"). A cancelled dialog changes nothing. The file
// is written beside the frame from a copy of the result: the message says it is being written
// meanwhile, and the outcome once it lands (LandValidationExport, once a frame). An export asked while
// another is on its way is refused, the message saying why.
#pragma once
#include <string>

#include "validation/validation_session.h"

struct GLFWwindow;

namespace tavrin::validation {

// The confirmed path, empty when the engineer cancelled.
std::string ExportValidationCsv(GLFWwindow* window, const std::string& objectName, const std::string& reportName,
                                const char* dialogTitle);

void ExportBenchmarkCsv(GLFWwindow* window, ValidationSession& session);
void ExportForwardPredictionCsv(GLFWwindow* window, ValidationSession& session);
void ExportVettingCsv(GLFWwindow* window, ValidationSession& session);
void ExportCheckCaseCsv(GLFWwindow* window, ValidationSession& session);

// Once a frame: the export that landed leaves its outcome in the export message.
void LandValidationExport(ValidationSession& session);

// "EXPORT CSV" by the page shown: 3 the check case, 1 the forward prediction, any other the benchmark.
void ExportPageCsv(GLFWwindow* window, ValidationSession& session, int32_t page);

}  // namespace tavrin::validation
