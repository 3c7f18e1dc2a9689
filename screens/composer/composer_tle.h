// A craft's orbit from a real satellite's two-line element set: reading TLE text from a file or the
// clipboard, placing the craft from one set or offering the satellites to choose from, and the lines
// of the summary shown under a stored TLE. The drawing lives in the orbit form; this is the logic.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ephemeris/calendar_time.h"
#include "engine/tle/tle.h"
#include "mission/scenario_description.h"
#include "screens/composer/composer_state.h"

namespace tavrin::screens::composer {

using mission::ScenarioDescription;

constexpr double kOldTleDays = 7.0;

// Reads TLE text: no set gives a red message; one set places the body; several sets of one satellite
// place the newest; several satellites become the choices offered under the body.
void ApplyTleTextToBody(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, std::string_view text);

// Places the body from one set (mission model's TLE placement); `note` (may be null) becomes the
// muted message on success. The choices are dropped either way.
void PlaceBodyFromTle(ComposerScreenState& state, ScenarioDescription& draft, int32_t index,
                      const engine::tle::NamedTle& set, const char* note);

// Asks for a TLE file for the body at `index` in the open chooser beside the frame; its read starts once
// the chooser answers (TakeComposerChooser). A cancelled chooser changes nothing.
void ImportTleFileForBody(ComposerScreenState& state, int32_t index);

// Starts reading a chosen TLE file beside the frame (the dialog's second half), the TLE form saying it
// is being read: the file may sit on a disk that does not answer, and the window draws on meanwhile. A
// file still on its way from an earlier import is let go: the newest choice is the one wanted.
void StartTleFileImport(ComposerScreenState& state, int32_t index, const std::string& path);
// The frame's part: a finished read is applied to its body as ApplyTleTextToBody applies text, or says
// in red why the file could not be read; true when one landed. When its body was removed meanwhile,
// nothing is placed and the form says so. Never waits.
bool TakeTleFileImport(ComposerScreenState& state, ScenarioDescription& draft);
// Waits for the read on its way and lands it (for tests, and where waiting is no stall).
void FinishTleFileImport(ComposerScreenState& state, ScenarioDescription& draft);
// Lets go of a TLE file on its way, never waiting for the disk: the draft it was for is gone.
void LeaveTleFileImport(ComposerScreenState& state);

// The launcher's TLE import hands over what it left out of the draft: kept, with a fingerprint of the
// draft's bodies, to be shown with the TLE form's note. An empty notice leaves nothing to show.
void HandImportNotice(ComposerScreenState& state, const ScenarioDescription& draft, const std::string& notice);
// Drops the import's notice once the draft's bodies are no longer those it spoke of: one added or
// removed, or a craft placed from another TLE.
void DropImportNoticeIfBodiesChanged(ComposerScreenState& state, const ScenarioDescription& draft);

// How a summary line is drawn.
enum TleLineTone : int32_t {
    TleLineTone_Heading = 0,  // bold, strong text
    TleLineTone_Muted = 1,
    TleLineTone_Warning = 2,
    TleLineTone_Quiet = 3,    // disabled text
};

struct TleSummaryLine {
    std::string text;
    TleLineTone tone;
};

// The TLE card's line on whether the craft flies with drag, as the mission build decides it
// (mission::CraftDragOf); `bstar` is the set's drag term, named when it is negative.
std::string TleDragLine(const ScenarioDescription& draft, const mission::ScenarioBody& body, double bstar);

// The summary of the body's stored TLE as it stands at `now`; empty when the stored lines do not parse.
std::vector<TleSummaryLine> TleSummaryLines(const ScenarioDescription& draft, const mission::ScenarioBody& body,
                                            const engine::ephemeris::CalendarTime& now);

}  // namespace tavrin::screens::composer
