// The Validation Center's CSV exports: a save chooser beside the frame proposing a generated name in the
// "Validation Reports" folder, the result's writer, and one sentence left in the session's export
// message ("Exported <path>" or "Export failed: <reason>"). A cancelled chooser changes nothing. The file
// is written beside the frame from a copy of the result taken when the export was asked: the message
// says it is being written meanwhile, and the outcome once it lands (LandValidationExport, once a
// frame). An export asked while another is on its way is refused, the message saying why.
#pragma once
#include <string>

#include "validation/validation_session.h"

struct GLFWwindow;

namespace tavrin::validation {

void ExportBenchmarkCsv(GLFWwindow* window, ValidationSession& session);
void ExportForwardPredictionCsv(GLFWwindow* window, ValidationSession& session);
void ExportVettingCsv(GLFWwindow* window, ValidationSession& session);
void ExportCheckCaseCsv(GLFWwindow* window, ValidationSession& session);

// The chooser's answer for an export: its writer, waiting in the session, starts on `path`.
void StartChosenValidationExport(ValidationSession& session, const std::string& path);

// Once a frame: the export that landed leaves its outcome in the export message.
void LandValidationExport(ValidationSession& session);

// "EXPORT CSV" by the page shown: 3 the check case, 1 the forward prediction, any other the benchmark.
void ExportPageCsv(GLFWwindow* window, ValidationSession& session, int32_t page);

}  // namespace tavrin::validation
