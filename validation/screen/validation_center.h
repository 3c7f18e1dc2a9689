// The Validation Center screen: its own frame loop on the application's window, the start page
// while no result is ready, and the result pages with their tabs, information line and action bar
// once one is. Every command runs synchronously in the frame that asks for it, through the
// session's commands, but for the reading of a TLE file chosen to import and the CSV exports, which
// run beside the frame and land in a later one. The screen keeps nothing but the page index; the
// session lives with the shell.
#pragma once
#include <cstdint>
#include <string>

#include "validation/validation_session.h"

struct GLFWwindow;

namespace tavrin::validation {

// Result pages: 0 benchmark, 1 forward prediction, 2 visualisation placeholder, 3 NASA check case.
enum ValidationPage : int32_t {
    ValidationPage_Benchmark = 0,
    ValidationPage_Forward = 1,
    ValidationPage_Playback = 2,
    ValidationPage_CheckCase = 3,
};

// One action of the screen frame's top bar; every item is enabled and none shows as selected.
struct ValidationBarItem {
    const char* identifier;
    const char* label;
    const char* tooltip;
    int32_t code;  // 0 all checks, 1 import, 2 export CSV, 3 export left-out TLEs, 4 guide
};
inline constexpr int32_t kMaxValidationBarItems = 5;

bool ValidationHasResults(const ValidationSession& session);
// The page to show: `page` when what it needs is ready, else benchmark, forward, check case in turn.
int32_t SelectValidationPage(int32_t page, const ValidationSession& session);
// The top bar's items for the page shown; returns how many.
int32_t MakeValidationBarItems(const ValidationSession& session, int32_t page,
                               ValidationBarItem (&items)[kMaxValidationBarItems]);
// The line beside the title.
std::string ValidationContextLine(const ValidationSession& session, int32_t page);
// The line right of the tabs; empty when the page has none.
std::string ValidationInfoLine(const ValidationSession& session, int32_t page);

// The UTF-8 path of the station's element set beside the executable (rebuilt on every call).
const char* IssTlePath();
std::string TleHistoryPath();

// Runs the screen until the engineer leaves it: true back to the launcher, false when the window
// is to close.
bool RunValidationCenter(GLFWwindow* window, ValidationSession& session);
// One frame; true when the engineer asked to go back to the launcher.
bool DrawValidationPage(GLFWwindow* window, ValidationSession& session);
// Clears the three ok flags and the export message; the results' data stay.
void ClearValidationResults(ValidationSession& session);
// The frame's part for the web link the screen last opened: how it ended becomes linkMessage (empty
// when it opened). Never waits.
void TakeValidationLinkEnd(ValidationSession& session);
// Asks for a TLE file in the open chooser beside the frame; once it answers (TakeValidationChooser) the
// file's read starts. A cancelled chooser changes nothing.
void ImportTleWithDialog(GLFWwindow* window, ValidationSession& session);
// The frame's part, before the page is drawn: the chooser's answer, once it has come, starts the TLE
// file's read or the export's write; true when one came this frame.
bool TakeValidationChooser(ValidationSession& session);
// Starts reading a chosen TLE file beside the frame (the dialog's second half): the file may sit on a
// disk that does not answer, and the window draws on meanwhile. A file still on its way from an earlier
// import is let go: the newest choice is the one wanted.
void StartValidationTleImport(ValidationSession& session, const std::string& path);
// The frame's part: a finished read is imported as ImportTleFile imports a file, and a loaded one clears
// the results of the file before it; true when one landed. Never waits.
bool TakeValidationTleImport(ValidationSession& session);
// The developer routes at entry ("validation:nasa", "validation:iss", "validation:forward",
// "validation:playback", and "validation:iss:decay", a benchmark SGP4 stops early); any other text
// does nothing.
void ApplyValidationDevRoute(const std::string& route, ValidationSession& session);

void DrawValidationFileMenu(void* leaveFlag);
void DrawValidationHelpMenu(void* unused);
bool DrawPageTab(const char* identifier, float x, float y, const char* label, bool selected, bool enabled,
                 float& outWidth);

}  // namespace tavrin::validation
