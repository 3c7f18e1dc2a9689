// The launcher's result record, its process-wide page state and notice, what
// the loop does with a frame's choice, and the small texts the pages share.
#include <cstdio>
#include <cstring>

#include <imgui.h>

#include "engine/core/text_field.h"
#include "mission/templates.h"
#include "platform/folders.h"
#include "screens/launcher/launcher.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/settings_file.h"
#include "ui/unit_format.h"

namespace tavrin::screens {

// Holds the launcher's per-frame choice and the page state that outlives a frame. DrawLauncher
// resets a LauncherResult each frame, the menus and pages set its flags, and FinishLauncherFrame
// turns those flags into changes of the recent list and a yes or no for the caller.
// LauncherScreenState lives longer: BeginLauncherVisit resets what a new visit must not inherit,
// and BeginLauncherAction clears what the last action said. The rest builds short texts, such as
// wrapped kickers and the build line.
void InitLauncherResult(LauncherResult& result) {
    result.startTemplate = false;
    result.templateIndex = 0;
    result.openComposer = false;
    mission::InitScenarioDescription(result.draft);
    result.openValidationCenter = false;
    result.resume = false;
    result.sessionPath.clear();
    result.saved.reset();
    result.importNotice.clear();
}

// The flags and the index are copied, so the source still reads as holding a choice afterwards;
// only the draft, the strings and the saved read change hands. Run InitLauncherResult on the
// source before using it again.
void MoveLauncherResult(LauncherResult& destination, LauncherResult&& source) {
    destination.startTemplate = source.startTemplate;
    destination.templateIndex = source.templateIndex;
    destination.openComposer = source.openComposer;
    mission::MoveScenarioDescription(destination.draft, std::move(source.draft));
    destination.openValidationCenter = source.openValidationCenter;
    destination.resume = source.resume;
    destination.sessionPath = std::move(source.sessionPath);
    destination.saved = std::move(source.saved);
    destination.importNotice = std::move(source.importNotice);
}

void CopyLauncherResult(LauncherResult& destination, const LauncherResult& source) {
    destination.startTemplate = source.startTemplate;
    destination.templateIndex = source.templateIndex;
    destination.openComposer = source.openComposer;
    mission::CopyScenarioDescription(destination.draft, source.draft);
    destination.openValidationCenter = source.openValidationCenter;
    destination.resume = source.resume;
    destination.sessionPath = source.sessionPath;
    // The saved read has a single owner, so a copy needs a record of its own; an empty source also
    // drops whatever the destination held.
    destination.saved = source.saved ? std::make_unique<files::SavedMissionRead>(*source.saved) : nullptr;
    destination.importNotice = source.importNotice;
}

// A page number of -1 matches no page, so the first frame scrolls to the top. The height of 760
// only stands in until DrawLauncher has drawn a page once and stored its measured height.
void InitLauncherScreenState(LauncherScreenState& screen) {
    screen = LauncherScreenState{};
    screen.currentPage = LauncherPage_Welcome;
    screen.lastShownPage = -1;
    for (float& height : screen.pageContentHeights) height = 760;
    screen.templateFilter = -1;
    screen.statusNotice = LauncherStatusNotice_None;
    screen.tleImportFailed = false;
}

// The text waits in nextVisitNotice and is not shown yet: BeginLauncherVisit moves it to notice.
// Null counts as no text, yet the page still switches to the recent missions.
void ShowLauncherNotice(LauncherScreenState& screen, const char* text) {
    screen.nextVisitNotice = text ? text : "";
    screen.currentPage = LauncherPage_Recent;
}

void BeginLauncherAction(LauncherScreenState& screen) {
    screen.notice.clear();
    screen.tleImportNotice.clear();
    screen.tleImportFailed = false;
    screen.menuLinkNotice = {};
    screen.docsLinkNotice = {};
    screen.statusNotice = LauncherStatusNotice_None;
}

void BeginLauncherVisit(LauncherScreenState& screen) {
    screen.lastShownPage = -1;
    screen.about = {};
    screen.docsLink = 0;
    // Must come before the waiting notice is taken over, because it clears notice and
    // statusNotice.
    BeginLauncherAction(screen);
    screen.notice = std::move(screen.nextVisitNotice);
    // A moved-from string has no promised content, so it is emptied here; otherwise the same
    // notice could appear again on the next visit.
    screen.nextVisitNotice.clear();
    if (!screen.notice.empty()) screen.statusNotice = LauncherStatusNotice_NotOpened;
    platform::LeaveRead(screen.opening);  // a file asked for on an earlier visit is no longer wanted
    platform::LeaveRead(screen.reportOpening);  // nor the hand-off of its report
    platform::LeaveRead(screen.tleImporting);   // nor a file of TLEs
    LeaveRecentMissionOpen(screen);             // nor a saved mission to take up
    screen.reportOpener.reset();  // nor how an earlier visit's report opener ended
    screen.reportOpened.clear();
}

// A page of -1 means no page is asked for. Launcher pages need an exact match, while rfind at
// position 0 is a prefix test, so "composer" followed by anything opens the composer.
LauncherDevStart DecideLauncherDevStart(bool captureEnabled, const std::string& devScreen) {
    LauncherDevStart start{-1, false, false};
    if (!captureEnabled) return start;
    if (devScreen == "launcher:recent") start.page = LauncherPage_Recent;
    else if (devScreen == "launcher:templates") start.page = LauncherPage_Templates;
    else if (devScreen == "launcher:docs") start.page = LauncherPage_Docs;
    else if (devScreen.rfind("composer", 0) == 0) start.openComposer = true;
    else if (devScreen.rfind("validation", 0) == 0) start.openValidationCenter = true;
    return start;
}

// Flags are tested in a fixed order, so with several set in one frame resume wins over a template,
// a template over the composer, and the composer over the validation center. The result is true
// when one was chosen. addCountBefore has to be the store's addCount from before the frame.
bool FinishLauncherFrame(LauncherResult& result, LauncherState& state, int32_t addCountBefore, int64_t now) {
    RecentStore& store = GetRecentStore();
    if (result.resume) {
        if (store.registered != nullptr) {
            int32_t found = -1;
            for (int32_t i = 0; i < state.entryCount && found < 0; ++i)
                if (result.sessionPath == state.entries[i].sessionPath) found = i;
            if (found >= 0) {
                // Copied because the Add calls receive the whole state and may shift its entries
                // while these strings are still being read.
                const RecentMission entry = state.entries[found];
                if (entry.scenarioPath[0] != 0)
                    AddRecentByPath(state, entry.scenarioPath, entry.name, entry.about, entry.craftCount, now);
                else
                    AddRecentByKey(state, entry.key, now);
            }
            // Only an entry that is this mission may take its report, session and
            // as-left values; without one the list is left alone.
            store.entryIsCurrent = found >= 0;
            MarkRecentSettingsDirty();
        }
        return true;
    }
    if (result.startTemplate) {
        const auto& templates = mission::ScenarioTemplates();
        if (result.templateIndex < templates.size()) AddRecentByKey(state, templates[result.templateIndex].id, now);
        store.entryIsCurrent = true;
        MarkRecentSettingsDirty();
        return true;
    }
    if (result.openComposer) {
        // An unchanged count means the frame added no entry, so the current entry belongs to some
        // other mission and must not take the composer's values. If the count moved, the flag
        // stays as it is.
        if (store.addCount == addCountBefore) store.entryIsCurrent = false;
        return true;
    }
    return result.openValidationCenter;
}

// [SECTION] Texts

static const char* const kKickerSeparator = "  \xC2\xB7  ";

// Raises ASCII letters only, so UTF-8 bytes pass unchanged, and turns a spaced hyphen into the dot
// separator: "Orbit - low" gives "ORBIT  ·  LOW", while "re-entry" keeps its hyphen. Null gives an
// empty string.
std::string FormatKicker(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == ' ' && p[1] == '-' && p[2] == ' ') {
            out += kKickerSeparator;
            // Skips two characters here and the third in the loop's own step.
            p += 2;
            continue;
        }
        out += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
    }
    return out;
}

std::string WrapKickerWith(const char* text, float width, int32_t& lineCount,
                           float (*measure)(const std::string&)) {
    // Breaks only at separators, and the separator at a break is dropped. With pieces A, B and C
    // where A and B fit together but C does not, the text is "A  ·  B", a newline, then "C", and
    // lineCount is 2. A piece wider than the width stays whole on its own line.
    const std::string kicker = FormatKicker(text);
    const std::string separator = kKickerSeparator;
    std::string out, line;
    lineCount = 1;
    size_t start = 0;
    for (;;) {
        const size_t at = kicker.find(separator, start);
        const std::string piece = kicker.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (line.empty()) {
            line = piece;
        } else if (measure(line + separator + piece) <= width) {
            line += separator + piece;
        } else {
            out += line + "\n";
            lineCount += 1;
            line = piece;
        }
        if (at == std::string::npos) break;
        start = at + separator.size();
    }
    return out + line;
}

// WrapKicker's widths hold only for text drawn in the mono font at size 12.
static float MeasureMono12(const std::string& text) {
    ImVec2 size{};
    ui::MeasureText(size, text.c_str(), ui::GetUiFonts().mono, 12.0f);
    return size.x;
}

std::string WrapKicker(const char* text, float width, int32_t& lineCount) {
    return WrapKickerWith(text, width, lineCount, MeasureMono12);
}

std::string FormatGroupedInt(int32_t value) { return ui::FormatGroupedInteger(value); }

std::string SavedMissionsNote() {
    // Drawn every frame: the folder's name is the one remembered, and the folder is made by a save.
    std::filesystem::path folder;
    const std::string where =
        platform::KnownDocumentsFolder(platform::kScenariosFolder, folder)
            ? engine::core::QuotedForSentence(folder.string())
            : std::string("the \"Tavrin OVL/Scenarios\" folder of your documents folder");
    return "Missions you build are saved in " + where +
           ". Built-in templates start at the current UTC time; the ISS starts on the date of its TLE.";
}

// Also true after a read that failed, for as long as its sentence stands, so an empty list is not
// taken to mean that there are no missions.
bool RecentListNotYetRead() { return ui::SettingsFileBeingRead() || !ui::UnreadSettingsSentence().empty(); }

std::string LauncherBuildLine(const char* version) {
    char build[48];
    std::snprintf(build, sizeof build, "BUILD %s", ui::NonEmptyOr(version, "0.0.0"));
    for (char* p = build; *p; ++p) {
        // Cuts the suffix of a version: "1.4.0-beta+7" becomes "BUILD 1.4.0". The cut ends the
        // string, so the loop has to stop there.
        if (*p == '+' || *p == '-') { *p = 0; break; }
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
    return build;
}

void DrawLauncherPageMenu(void* userData) {
    // Labels are found by page number, so their order must follow the LauncherPage values; a page
    // added without a label would pass null to DrawMenuItem.
    static const char* const kLabels[LauncherPage_Count] = {"Welcome", "Recent Missions", "Scenario Templates",
                                                            "Documentation"};
    LauncherScreenState& screen = *static_cast<LauncherMenuData*>(userData)->screen;
    for (int32_t page = 0; page < LauncherPage_Count; ++page)
        if (ui::DrawMenuItem(kLabels[page], nullptr, screen.currentPage == page, true)) screen.currentPage = page;
}

}  // namespace tavrin::screens
