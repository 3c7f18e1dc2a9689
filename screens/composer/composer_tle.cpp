#include "screens/composer/composer_tle.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/core/text_field.h"
#include "mission/calendar_text.h"
#include "mission/composition.h"
#include "mission/craft_drag.h"
#include "mission/real_world_missions.h"
#include "platform/file_chooser.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/format_text.h"
#include "screens/recent/recent_missions.h"

namespace tavrin::screens::composer {
namespace {

using engine::core::QuotedForSentence;
using engine::tle::NamedTle;

void SetTleMessage(ComposerScreenState& state, std::string_view text, bool error) {
    engine::core::CopyTextField(state.tleMessage, sizeof state.tleMessage, text);
    state.tleMessageIsError = error;
}

void DropChoices(ComposerScreenState& state) {
    state.tleChoices.clear();
    state.tleChoiceBody = -1;
}

// Which bodies the draft holds and the TLEs they are placed from, folded into 64 bits (FNV-1a).
uint64_t BodiesFingerprint(const ScenarioDescription& draft) {
    uint64_t hash = 14695981039346656037ull;
    const auto fold = [&hash](const void* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(bytes)[i];
            hash *= 1099511628211ull;
        }
    };
    const size_t count = draft.bodies.size();
    fold(&count, sizeof count);
    for (const mission::ScenarioBody& body : draft.bodies) {
        fold(&body.catalog, sizeof body.catalog);
        fold(body.tleLine1, engine::core::TextFieldLength(body.tleLine1, sizeof body.tleLine1));
        fold(body.tleLine2, engine::core::TextFieldLength(body.tleLine2, sizeof body.tleLine2));
    }
    return hash;
}

}  // namespace

void HandImportNotice(ComposerScreenState& state, const ScenarioDescription& draft, const std::string& notice) {
    state.importNotice = notice;
    state.importNoticeBodies = BodiesFingerprint(draft);
}

void DropImportNoticeIfBodiesChanged(ComposerScreenState& state, const ScenarioDescription& draft) {
    if (!state.importNotice.empty() && BodiesFingerprint(draft) != state.importNoticeBodies) state.importNotice.clear();
}

void PlaceBodyFromTle(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, const NamedTle& set,
                      const char* note) {
    char message[256] = {};
    if (mission::PlaceCraftFromTle(draft, index, set, message, sizeof message)) {
        ClearMessage(state.placementMessage);
        SetTleMessage(state, note ? note : "", false);
    } else {
        SetTleMessage(state, message, true);
    }
    DropChoices(state);
}

void ApplyTleTextToBody(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, std::string_view text) {
    DropChoices(state);
    std::vector<NamedTle> sets;
    std::string message;
    if (!engine::tle::ImportTleText(text, sets, message) || sets.empty()) {
        if (message.empty())
            message = "No TLE was found. A TLE is two lines, the first starting with \"1 \" and the second with \"2 \".";
        SetTleMessage(state, message, true);
        return;
    }
    if (sets.size() == 1) {
        PlaceBodyFromTle(state, draft, index, sets.front(), message.empty() ? nullptr : message.c_str());
        return;
    }
    const std::vector<engine::tle::SatelliteSets> satellites = engine::tle::NewestSetPerSatellite(sets);
    if (satellites.size() == 1) {
        const NamedTle newest = sets[satellites.front().newest];
        std::string note = FormatText("The text holds %d element sets for this satellite. The newest was used.",
                                      static_cast<int>(sets.size()));
        if (!message.empty()) note += " " + message;
        PlaceBodyFromTle(state, draft, index, newest, note.c_str());
        return;
    }
    state.tleChoices = std::move(sets);
    state.tleChoiceBody = index;
    SetTleMessage(state, message, !message.empty());
}

void StartTleFileImport(ComposerScreenState& state, int32_t index, const std::string& path) {
    platform::LeaveRead(state.tleImporting);
    // A TLE file is text of a few kilobytes; a chosen file far larger is not read into memory.
    state.tleImporting = platform::StartReadBesideFrame<mission::TleFileRead>(path, mission::ReadTleFile);
    state.tleImportBody = index;
    SetTleMessage(state, "Reading " + QuotedForSentence(PathFileName(path.c_str())) + ".", false);
}

bool TakeTleFileImport(ComposerScreenState& state, ScenarioDescription& draft) {
    if (!state.tleImporting) return false;
    mission::TleFileRead read;
    if (!platform::TakeFinishedRead(*state.tleImporting, read)) return false;
    const std::string path = state.tleImporting->path;
    state.tleImporting.reset();  // finished: its thread is joined at once
    const int32_t index = std::exchange(state.tleImportBody, -1);
    if (!IsDraftIndex(draft, index)) {
        // Whatever body holds its place now was not chosen for this orbit.
        SetTleMessage(state,
                      "The TLE file " + QuotedForSentence(PathFileName(path.c_str())) +
                          " was read after its spacecraft was removed, so nothing was placed from it.",
                      false);
        return true;
    }
    if (!read.read) {
        SetTleMessage(state, read.message, true);
        DropChoices(state);
        return true;
    }
    ApplyTleTextToBody(state, draft, index, read.text);
    return true;
}

void FinishTleFileImport(ComposerScreenState& state, ScenarioDescription& draft) {
    if (!state.tleImporting) return;
    platform::JoinRead(*state.tleImporting);
    TakeTleFileImport(state, draft);
}

void LeaveTleFileImport(ComposerScreenState& state) {
    platform::LeaveRead(state.tleImporting);
    state.tleImportBody = -1;
}

void ImportTleFileForBody(ComposerScreenState& state, int32_t index) {
    if (platform::AskFileChooser(
            state.chooser,
            platform::OpenFileRequest(state.window, "Import a TLE", "TLE files (*.tle, *.txt)", "*.tle;*.txt", nullptr),
            ComposerChooser_Tle))
        state.chooserBody = index;
}

std::string TleDragLine(const ScenarioDescription& draft, const mission::ScenarioBody& body, double bstar) {
    switch (mission::CraftDragOf(draft, body)) {
        case mission::CraftDrag_On:
            return "Drag is taken from the TLE's own drag term, so it stays right when you change the spacecraft's "
                   "mass.";
        case mission::CraftDrag_TleTermNegative:
            return FormatText("This TLE's drag term is negative (B* %.4e): the set's fit of an orbit that decayed "
                              "more slowly than its model expected, not air pushing the craft along. Tavrin flies a "
                              "negative drag term without drag, so this spacecraft flies without drag.",
                              bstar);
        case mission::CraftDrag_TleTermZero:
            return "This TLE carries no drag term (B* is 0), so this spacecraft flies without drag.";
        default:
            return draft.worldEnableAtmosphericDrag
                       ? "The body this mission flies about has no atmosphere, so this spacecraft flies without drag."
                       : "Atmospheric drag is off for this mission (World & Physics), so this spacecraft flies "
                         "without it.";
    }
}

std::vector<TleSummaryLine> TleSummaryLines(const ScenarioDescription& draft, const mission::ScenarioBody& body,
                                            const engine::ephemeris::CalendarTime& now) {
    std::vector<TleSummaryLine> lines;
    NamedTle set{};
    char reason[256];
    if (!engine::tle::ParseTle(body.tleLine1, body.tleLine2, set.tle, reason, static_cast<int32_t>(sizeof reason)))
        return lines;
    engine::core::CopyTextField(set.name, sizeof set.name,
                                std::string_view(body.tleName, engine::core::TextFieldLength(body.tleName, sizeof body.tleName)));
    const mission::TleSummary summary = mission::SummarizeTle(set, now);
    char epoch[24];
    mission::FormatCalendarTime(summary.epoch, epoch, sizeof epoch);

    lines.push_back({FormatText("%s%sNORAD %ld", summary.name, summary.name[0] ? "  ·  " : "",
                            static_cast<long>(summary.catalogNumber)),
                     TleLineTone_Heading});
    lines.push_back({FormatText("TLE epoch %s UTC", epoch), TleLineTone_Muted});
    lines.push_back({FormatText("Perigee %.0f km  ·  Apogee %.0f km  ·  Inclination %.2f deg  ·  Period %.1f min",
                            summary.perigeeAltitudeKm, summary.apogeeAltitudeKm, summary.inclinationDegrees,
                            summary.periodMinutes),
                     TleLineTone_Muted});
    mission::CalendarTime start{};
    if (draft.epochEnabled && mission::ParseCalendarTime(draft.epochUtc, start)) {
        const double days = engine::ephemeris::CalendarToJulianDate(start) - set.tle.epochJd;
        if (std::fabs(days) >= 1.0 / 24.0)
            lines.push_back({FormatText("The mission starts %.1f days %s this TLE's epoch. SGP4 carries the satellite to "
                                    "the start date.",
                                    std::fabs(days), days >= 0.0 ? "after" : "before"),
                             std::fabs(days) > kOldTleDays ? TleLineTone_Warning : TleLineTone_Muted});
    }
    if (summary.epochAgeDays > kOldTleDays)
        lines.push_back({FormatText("This TLE is %.0f days old. A TLE is an estimate, good to about a kilometre at its "
                                "epoch and worse with every day after it. Import a newer one if you need where the "
                                "satellite is now.",
                                summary.epochAgeDays),
                         TleLineTone_Warning});
    else
        lines.push_back({"A TLE is an estimate, good to about a kilometre at its epoch and worse with every day after it.",
                         TleLineTone_Quiet});
    if (summary.deepSpace)
        lines.push_back({"This orbit is above low Earth orbit. Tavrin has been checked against real satellites in low "
                         "orbits only, and it leaves out solar radiation pressure, which matters this high.",
                         TleLineTone_Warning});
    lines.push_back({TleDragLine(draft, body, set.tle.bstar), TleLineTone_Quiet});
    return lines;
}

}  // namespace tavrin::screens::composer
