// Small value texts of the launcher's cards: mission time, miss distance, a
// point on the Earth, the SGP4 proof line, and the template position with its fallbacks.
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "engine/core/text_field.h"
#include "mission/templates.h"
#include "screens/launcher/launcher_window.h"
#include "ui/unit_format.h"

namespace tavrin::screens {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

uint64_t TemplatePositionOr(const char* id, const char* fallbackId) {
    const size_t count = mission::ScenarioTemplates().size();
    size_t position = FindTemplatePosition(id);
    if (position >= count && fallbackId != nullptr) position = FindTemplatePosition(fallbackId);
    if (position >= count) position = static_cast<size_t>(mission::DefaultTemplateIndex());
    return position;
}

std::string FormatMissionElapsed(double seconds) {
    const int64_t whole = ui::WholeSecondsNotNegative(seconds);
    const long long days = whole / 86400, hours = whole % 86400 / 3600, minutes = whole % 3600 / 60,
                    secs = whole % 60;
    char text[64];
    if (days == 0)
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, secs);
    else
        std::snprintf(text, sizeof text, "%lldd %02lld:%02lld:%02lld", days, hours, minutes, secs);
    return text;
}

std::string AsLeftCaption(const RecentMission& entry) {
    // A flight saved and not yet left (the program ended before it was) is named by its saved time.
    if (!entry.asLeftValid && entry.sessionPath[0] != '\0' && entry.stateTimeKnown)
        return "SAVED AT  T+ " + FormatMissionElapsed(entry.stateElapsedSeconds);
    if (!entry.asLeftValid) return "NOT RUN YET";
    if (entry.sessionPath[0] == '\0') return "LEFT UNSAVED AT  T+ " + FormatMissionElapsed(entry.asLeft.elapsedSeconds);
    if (!entry.stateTimeKnown) return "LEFT AT  T+ " + FormatMissionElapsed(entry.asLeft.elapsedSeconds);
    return "SAVED AT  T+ " + FormatMissionElapsed(entry.stateElapsedSeconds);
}

std::string LeftUnsavedSinceCaption(const RecentMission& entry) {
    // Another flight than the saved one: said as such, its own time, never the saved flight's.
    if (entry.laterFlightLeft && entry.sessionPath[0] != '\0')
        return "LATER FLIGHT LEFT UNSAVED AT  T+ " + FormatMissionElapsed(entry.laterFlightElapsedSeconds);
    if (!entry.asLeftValid || entry.sessionPath[0] == '\0' || !entry.stateTimeKnown) return std::string();
    // Told apart as the card shows them, in whole seconds: a leave within the second of the save is
    // the saved state.
    const std::string left = FormatMissionElapsed(entry.asLeft.elapsedSeconds);
    if (left == FormatMissionElapsed(entry.stateElapsedSeconds)) return std::string();
    return "LEFT UNSAVED AT  T+ " + left;
}

std::string LaterFlightStartCaption(const RecentMission& entry) {
    if (!entry.laterFlightLeft || !entry.laterFlightDated || entry.sessionPath[0] == '\0') return std::string();
    const std::string start = JulianDateMinuteText(entry.laterFlightStartJulianDate);
    return start.empty() ? std::string() : "  STARTED " + start + " UTC";
}

const char* RecentOpenLabel(const RecentMission& entry) {
    if (entry.sessionPath[0] != '\0' && !RecentSessionLost(entry)) return "CONTINUE MISSION";
    return entry.scenarioPath[0] != '\0' ? "OPEN MISSION" : "RUN AGAIN";
}

std::string RecentEntryStateLine(const LauncherScreenState& screen, const RecentMission& entry, bool checking,
                                 bool& warning) {
    warning = false;
    const int32_t stage = ContinueStageOf(screen, entry);
    if (stage == ContinueStage_Opening) return "Opening the saved mission\xE2\x80\xA6";
    if (stage == ContinueStage_Checking || (checking && entry.sessionPath[0] != '\0' && !RecentSessionLost(entry)))
        return "Checking the saved mission\xE2\x80\xA6";
    if (checking) return "Checking its file\xE2\x80\xA6";
    // A look that could not tell is said as such: the file may be there whole, and the card's button,
    // offered as before, tries it again. Short enough for the Welcome card above its button.
    if (RecentSessionUnknown(entry)) {
        warning = true;
        return "Its saved state could not be looked at (" + RecentFileLookFailure(entry.sessionPath) + ").";
    }
    const char* file = RecentSessionLost(entry) || entry.sessionPath[0] == '\0' ? entry.scenarioPath : "";
    if (LookedAtRecentFile(file) == RecentFileLook_CouldNotTell) {
        warning = true;
        return "Its scenario file could not be looked at (" + RecentFileLookFailure(file) + ").";
    }
    // What CONTINUE's read would say of a saved state it refuses, said before it is asked.
    double seconds = 0.0;
    std::string refused;
    if (entry.sessionPath[0] != '\0' &&
        LookedAtRecentSession(entry.sessionPath, seconds, refused) == RecentSessionRead_Refused) {
        warning = true;
        return refused;
    }
    if (!RecentSessionLost(entry)) return std::string();
    warning = true;
    return entry.scenarioPath[0] != '\0' ? "Its saved state cannot be opened: OPEN MISSION opens its scenario."
                                          : "Its saved state cannot be opened: RUN AGAIN starts it from the beginning.";
}

// The settings' line names the session's time to the millisecond it keeps (written with three decimals).
constexpr double kSavedTimeKeptSeconds = 0.0015;

RecentMission RecentEntryOnCard(const RecentMission& entry, std::string& caption) {
    caption.clear();
    RecentMission shown = entry;
    if (entry.sessionPath[0] == '\0' || RecentSessionLost(entry)) return shown;
    double seconds = 0.0;
    std::string sentence;
    const RecentSessionRead read = LookedAtRecentSession(entry.sessionPath, seconds, sentence);
    bool cannotTell = false;
    const bool notLanded = RecentSaveNotLanded(entry, cannotTell);
    const bool lineOfThisState = read == RecentSessionRead_Read && entry.stateTimeKnown &&
                                 std::fabs(entry.stateElapsedSeconds - seconds) <= kSavedTimeKeptSeconds;
    if (!lineOfThisState || notLanded) {
        // No leave of another state than the one that stands, nor a flight the last end's lost save left.
        shown.laterFlightLeft = 0;
        shown.asLeft.elapsedSeconds = seconds;
    }
    shown.stateTimeKnown = read == RecentSessionRead_Read ? 1 : 0;
    shown.stateElapsedSeconds = seconds;
    if (read == RecentSessionRead_Read) return shown;
    if (RecentSessionUnknown(entry)) caption = "SAVED STATE NOT LOOKED AT";
    else if (read == RecentSessionRead_Refused) caption = "SAVED STATE CANNOT BE TAKEN UP";
    else caption = "READING THE SAVED STATE";
    return shown;
}

std::string SaveNotLandedLine(const RecentMission& entry) {
    bool cannotTell = false;
    if (!RecentSaveNotLanded(entry, cannotTell)) return std::string();
    if (cannotTell) return "Whether its last save landed could not be told: CONTINUE opens what its saved state holds.";
    if (!entry.stateTimeKnown) return "Its last save did not land: CONTINUE opens the state saved before it.";
    return "Its last save did not land: CONTINUE opens the state saved at T+ " +
           FormatMissionElapsed(entry.stateElapsedSeconds) + ".";
}

std::string LastReportMissingNote(const RecentMission& entry) {
    if (entry.reportPath[0] == '\0')
        return "No report has been written from this mission yet. File > Export in the workspace writes one.";
    if (RecentFileSeen(entry.reportPath))
        return "The last report, " + QuotedForSentence(entry.reportPath) + ", is not a kind of file this program writes.";
    return "The last report is no longer at " + QuotedForSentence(entry.reportPath) +
           ". It was moved or deleted; File > Export in the workspace writes a new one.";
}

std::string Sgp4ProofSentence(double largestMetres) {
    if (!std::isfinite(largestMetres) || largestMetres <= 0.0)
        return "The ISS is flown against SGP4 for 72 hours in the Validation Center.";
    // Rounded up, so that "stays within" holds for every sample of the run.
    char text[96];
    const double tens = std::ceil(largestMetres / 10.0) * 10.0;
    if (tens < 1000.0)
        std::snprintf(text, sizeof text, "The ISS stays within %.0f m of SGP4 over 72 hours.", tens);
    else
        std::snprintf(text, sizeof text, "The ISS stays within %.1f km of SGP4 over 72 hours.",
                      std::ceil(largestMetres / 100.0) / 10.0);
    return text;
}

std::string FormatMissDistance(double kilometres) {
    char text[64];
    std::snprintf(text, sizeof text, kilometres < 100.0 ? "%.1f km" : "%.0f km", kilometres);
    return text;
}

int32_t PicturePixels(float length, float scale) {
    const double pixels = static_cast<double>(length) * static_cast<double>(scale);
    if (!std::isfinite(pixels) || pixels <= 0.0) return 0;
    return pixels >= 16384.0 ? 16384 : static_cast<int32_t>(pixels);
}

std::string FormatSubPoint(double latitudeDegrees, double longitudeDegrees) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f\xC2\xB0 %c   %.1f\xC2\xB0 %c", std::fabs(latitudeDegrees),
                  latitudeDegrees >= 0 ? 'N' : 'S', std::fabs(longitudeDegrees), longitudeDegrees >= 0 ? 'E' : 'W');
    return text;
}

}  // namespace tavrin::screens
