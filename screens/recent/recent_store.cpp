// The registered recent list and the updaters the rest of the program calls
// while a mission runs (opened or saved scenario, report, session, as-left),
// the availability refresh, and the settings handler that stores the list.
#include "screens/recent/recent_missions.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "files/session_file.h"
#include "mission/composition.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "mission/value_table.h"
#include "platform/read_beside_frame.h"

namespace tavrin::screens {

using engine::core::CopyTextField;

// The one store of the process (main thread only): the settings library calls
// back into it through plain function pointers, so it cannot be passed in.
static RecentStore g_recentStore{};

RecentStore& GetRecentStore() { return g_recentStore; }

int64_t CurrentUnixSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void MarkRecentSettingsDirty() {
    if (ImGui::GetCurrentContext() != nullptr) ImGui::MarkIniSettingsDirty();
}

// [SECTION] Settings handler callbacks

static void* OpenRecentCallback(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name) {
    auto* state = static_cast<LauncherState*>(handler->UserData);
    if (state == nullptr || !OpenRecentSection(*state, g_recentStore.continuation, name)) return nullptr;
    return state;
}

static void ReadRecentCallback(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    if (entry != nullptr) ReadRecentLine(*static_cast<LauncherState*>(entry), g_recentStore.continuation, line);
}

// After the whole file was read: entries left with neither a template nor a file (their path was
// refused) name nothing to open and are dropped.
static void ApplyRecentCallback(ImGuiContext*, ImGuiSettingsHandler* handler) {
    if (auto* state = static_cast<LauncherState*>(handler->UserData)) {
        DropEmptyRecentEntries(*state);
        FoldSameRecentMissions(*state);
    }
}

static void WriteRecentCallback(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    const auto* state = static_cast<const LauncherState*>(handler->UserData);
    if (state == nullptr) return;
    std::string text;
    AppendRecentSection(*state, handler->TypeName, text);
    out->append(text.c_str(), text.c_str() + text.size());
}

void RegisterLauncherSettings(LauncherState& state) {
    g_recentStore.registered = &state;
    if (ImGui::GetCurrentContext() == nullptr) return;
    static constexpr const char* kTypeName = kRecentSettingsType;
    ImGuiContext& context = *ImGui::GetCurrentContext();
    // A second registration (a test, a restarted context) updates the handler in place.
    for (ImGuiSettingsHandler& existing : context.SettingsHandlers)
        if (existing.TypeHash == ImHashStr(kTypeName)) {
            existing.UserData = &state;
            return;
        }
    ImGuiSettingsHandler handler;
    handler.TypeName = kTypeName;
    handler.TypeHash = ImHashStr(kTypeName);
    handler.ReadOpenFn = OpenRecentCallback;
    handler.ReadLineFn = ReadRecentCallback;
    handler.WriteAllFn = WriteRecentCallback;
    handler.ApplyAllFn = ApplyRecentCallback;
    handler.UserData = &state;
    ImGui::AddSettingsHandler(&handler);
}

static void ForgetRecentFilesSeen();
static void ForgetSessionRead(const char* sessionPath);

void UnregisterLauncherSettings() {
    g_recentStore = RecentStore{};
    ForgetRecentFilesSeen();
}

// [SECTION] Updaters

void NoteRecentMission(const char* path, const mission::ScenarioDescription& scenario) {
    LauncherState* state = g_recentStore.registered;
    if (state == nullptr) return;
    AddRecentByPath(*state, path, scenario.scenarioName, scenario.scenarioDescription,
                    mission::CountSpacecraft(scenario), CurrentUnixSeconds());
    g_recentStore.addCount += 1;
    g_recentStore.entryIsCurrent = true;
    MarkRecentSettingsDirty();
}

// The newest entry while it is the mission being flown; null otherwise.
static RecentMission* CurrentRecentEntry() {
    LauncherState* state = g_recentStore.registered;
    if (state == nullptr || !g_recentStore.entryIsCurrent || state->entryCount <= 0) return nullptr;
    return &state->entries[0];
}

// True when the path was kept.
static bool SetCurrentEntryPath(char (&field)[kRecentPathBytes], const char* path, const char* what) {
    std::string normal;
    if (!KeepableRecentPath(path, what, normal)) return false;
    CopyTextField(field, sizeof field, normal.c_str());
    MarkRecentSettingsDirty();
    return true;
}

void SetRecentReport(const char* path) {
    if (RecentMission* entry = CurrentRecentEntry()) SetCurrentEntryPath(entry->reportPath, path, "report");
}

void SetRecentState(const char* path, double elapsedSeconds) {
    RecentMission* entry = CurrentRecentEntry();
    if (entry == nullptr || !SetCurrentEntryPath(entry->sessionPath, path, "saved state")) return;
    ForgetRecentSaveNotLanded(entry->sessionPath);
    ForgetSessionRead(entry->sessionPath);
    // The session resumes from its own clock; only the time the launcher names goes unknown.
    std::string sentence;
    const bool fits =
        mission::RecentValueInRange(mission::RecentValue_SavedTime, elapsedSeconds, RecentEntryWhere(*entry), sentence);
    if (!fits) std::fprintf(stderr, "[Launcher] %s It is not kept with the saved state.\n", sentence.c_str());
    entry->stateTimeKnown = fits ? 1 : 0;
    entry->stateElapsedSeconds = fits ? elapsedSeconds : 0.0;
    if (g_recentStore.flightIsSaved) return;
    // The flight flown is now the saved one: the record of an earlier flight no longer tells what
    // CONTINUE opens, and this one is no longer left unsaved.
    g_recentStore.flightIsSaved = true;
    entry->laterFlightLeft = 0;
    entry->asLeftValid = g_recentStore.flightLeftKnown ? 1 : 0;
    entry->asLeft = g_recentStore.flightLeftKnown ? g_recentStore.flightLeft : AsLeftRecord{};
}

void NoteRecentFlightBegun(bool fromSavedState) {
    g_recentStore.flightIsSaved = fromSavedState;
    g_recentStore.flightLeftKnown = false;
}

std::string CurrentRecentScenarioPath() {
    const RecentMission* entry = CurrentRecentEntry();
    return entry != nullptr ? std::string(entry->scenarioPath) : std::string();
}

void SetRecentAsLeft(const AsLeftRecord& record) {
    RecentMission* entry = CurrentRecentEntry();
    if (entry == nullptr) return;
    std::string sentence;
    if (!AsLeftNumbersFit(record, RecentEntryWhere(*entry), sentence)) {
        std::fprintf(stderr, "[Launcher] %s Where the mission was left is not kept.\n", sentence.c_str());
        return;
    }
    g_recentStore.flightLeft = record;
    g_recentStore.flightLeftKnown = true;
    if (entry->sessionPath[0] != 0 && !g_recentStore.flightIsSaved) {
        entry->laterFlightLeft = 1;
        entry->laterFlightDated = record.dated;
        entry->laterFlightStartJulianDate = record.startJulianDate;
        entry->laterFlightElapsedSeconds = record.elapsedSeconds;
    } else {
        entry->asLeftValid = 1;
        entry->asLeft = record;
        entry->laterFlightLeft = 0;
    }
    MarkRecentSettingsDirty();
}

// [SECTION] Availability

// Only these say nothing that opens is there (no such file, a path through something that is no
// folder, a loop of links): any other failure is of the look, not of the file.
static bool SaysNothingThere(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

RecentFileLook LookAtRecentFile(const char* path, int& error) {
    error = 0;
    if (path == nullptr || path[0] == 0) return RecentFileLook_NotThere;
    struct stat info {};
    if (::stat(path, &info) != 0) {
        error = errno;
        if (!SaysNothingThere(error)) return RecentFileLook_CouldNotTell;
        error = 0;
        return RecentFileLook_NotThere;
    }
    if (!S_ISREG(info.st_mode)) return RecentFileLook_NotThere;
    uint64_t size = 0;
    engine::core::RegularFileRefusal refusal = engine::core::RegularFileRefusal_None;
    const int fd = engine::core::OpenRegularFileDescriptor(path, UINT64_MAX, size, refusal);
    if (fd >= 0) {
        ::close(fd);
        return RecentFileLook_There;
    }
    if (refusal == engine::core::RegularFileRefusal_Unreadable && !SaysNothingThere(errno)) {
        error = errno;
        return RecentFileLook_CouldNotTell;
    }
    return RecentFileLook_NotThere;
}

bool RecentFileIsThere(const char* path) {
    int error = 0;
    return LookAtRecentFile(path, error) == RecentFileLook_There;
}

bool RecentSessionIsThere(const RecentMission& entry) { return RecentFileIsThere(entry.sessionPath); }

static bool EndsWithIgnoringCase(const std::string& text, const char* ending) {
    const size_t length = std::strlen(ending);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[text.size() - length + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// An absolute path ending as the reports the program writes end.
static bool NamesAReport(const char* path) {
    if (path == nullptr || !std::filesystem::path(path).is_absolute()) return false;
    const std::string text = path;
    return EndsWithIgnoringCase(text, ".html") || EndsWithIgnoringCase(text, ".htm") ||
           EndsWithIgnoringCase(text, ".pdf");
}

bool RecentReportCanOpen(const char* path) { return NamesAReport(path) && RecentFileIsThere(path); }

// Each path a look asked about, what it found, and the errno of a look that could not tell; of a saved
// state, what its read found, and the file's stamp, so that a look reads again only a file changed since.
struct SeenFile {
    std::string path;
    RecentFileLook look = RecentFileLook_NotYet;
    int error = 0;
    bool session = false;
    RecentSessionRead read = RecentSessionRead_NotYet;
    double seconds = 0.0;
    std::string sentence;
    struct stat stamp {};
};
using RecentFilesSeen = std::vector<SeenFile>;

static SeenFile FreshSeen(const std::string& path) {
    SeenFile file;
    file.path = path;
    return file;
}

// The same file, as unchanged as its stamp can tell.
static bool SameStamp(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// On the look's thread: the time a session found there holds, read again only when its file changed
// since `before` read it. A read that fails makes the look one that could not tell; a file gone
// meanwhile, one that found nothing.
static void ReadSeenSession(SeenFile& file, const RecentFilesSeen& before) {
    if (::stat(file.path.c_str(), &file.stamp) != 0) {
        file.error = errno;
        file.look = SaysNothingThere(file.error) ? RecentFileLook_NotThere : RecentFileLook_CouldNotTell;
        if (file.look == RecentFileLook_NotThere) file.error = 0;
        return;
    }
    for (const SeenFile& seen : before)
        if (seen.path == file.path && seen.read != RecentSessionRead_NotYet && SameStamp(seen.stamp, file.stamp)) {
            file.read = seen.read;
            file.seconds = seen.seconds;
            file.sentence = seen.sentence;
            return;
        }
    const int32_t read = files::ReadSessionTime(file.path.c_str(), file.seconds, file.sentence);
    if (read == files::SessionTime_Read) file.read = RecentSessionRead_Read;
    else if (read == files::SessionTime_Refused) file.read = RecentSessionRead_Refused;
    else if (read == files::SessionTime_Missing) file.look = RecentFileLook_NotThere;
    else {
        file.error = errno != 0 ? errno : EIO;
        file.look = RecentFileLook_CouldNotTell;
    }
}

// The look on its way beside the frame and the last one that landed (window's thread only). At the
// program's end a look still held by the disk is left to its thread, never waited for.
struct RecentFilesLook {
    platform::ReadBesideFramePtr<RecentFilesSeen> onItsWay;
    RecentFilesSeen seen;
    // Counts the saves of a session that landed: a look begun before one read what it replaced.
    uint64_t sessionsSaved = 0;
    uint64_t onItsWaySince = 0;
    ~RecentFilesLook() { platform::LeaveRead(onItsWay); }
};

static RecentFilesLook& FilesLook() {
    static RecentFilesLook look;
    return look;
}

// A look still on its way was started for the list forgotten: it answers nothing for the next one.
static void ForgetRecentFilesSeen() {
    FilesLook().seen.clear();
    platform::LeaveRead(FilesLook().onItsWay);
}

static void TakeInFilesLook() {
    RecentFilesLook& look = FilesLook();
    RecentFilesSeen landed;
    if (!look.onItsWay || !platform::TakeFinishedRead(*look.onItsWay, landed)) return;
    look.onItsWay.reset();  // finished: its thread is joined at once
    // What it read of the sessions may be older than a save that landed since: the next look reads them.
    if (look.onItsWaySince != look.sessionsSaved)
        for (SeenFile& file : landed)
            if (file.session) file = FreshSeen(file.path);
    look.seen = std::move(landed);
}

static void StartFilesLook(const LauncherState& state) {
    std::vector<std::pair<std::string, bool>> paths;  // each path, and whether it is a saved state
    for (int32_t i = 0; i < state.entryCount && i < kMaxRecentMissions; ++i) {
        const RecentMission& entry = state.entries[i];
        if (entry.sessionPath[0] != 0) paths.emplace_back(entry.sessionPath, true);
        for (const char* path : {entry.scenarioPath, entry.reportPath})
            if (path[0] != 0) paths.emplace_back(path, false);
    }
    RecentFilesSeen before;
    for (const SeenFile& file : FilesLook().seen)
        if (file.session && file.read != RecentSessionRead_NotYet) before.push_back(file);
    FilesLook().onItsWaySince = FilesLook().sessionsSaved;
    FilesLook().onItsWay = platform::StartReadBesideFrame<RecentFilesSeen>(
        "the recent missions' files", [paths, before](const std::string&) {
            RecentFilesSeen seen;
            for (const auto& [path, session] : paths) {
                SeenFile file = FreshSeen(path);
                file.session = session;
                file.look = LookAtRecentFile(path.c_str(), file.error);
                if (session && file.look == RecentFileLook_There) ReadSeenSession(file, before);
                seen.push_back(std::move(file));
            }
            return seen;
        });
}

// A save of the session landed: what a look read of it is of the file it replaced.
static void ForgetSessionRead(const char* sessionPath) {
    RecentFilesLook& look = FilesLook();
    look.sessionsSaved += 1;
    for (SeenFile& file : look.seen)
        if (file.session && file.path == sessionPath) file = FreshSeen(file.path);
}

static const SeenFile* LastLookAt(const char* path) {
    if (path == nullptr || path[0] == 0) return nullptr;
    for (const SeenFile& file : FilesLook().seen)
        if (file.path == path) return &file;
    return nullptr;
}

RecentFileLook LookedAtRecentFile(const char* path) {
    const SeenFile* file = LastLookAt(path);
    return file != nullptr ? file->look : RecentFileLook_NotYet;
}

std::string RecentFileLookFailure(const char* path) {
    const SeenFile* file = LastLookAt(path);
    if (file == nullptr || file->look != RecentFileLook_CouldNotTell) return std::string();
    char buffer[128] = "";
    // The GNU strerror_r returns the text, which may or may not be the buffer.
    const char* text = strerror_r(file->error, buffer, sizeof buffer);
    return text != nullptr && text[0] != 0 ? std::string(text) : std::string("an error of the system");
}

bool RecentFileSeen(const char* path) { return LookedAtRecentFile(path) == RecentFileLook_There; }

bool RecentSessionLost(const RecentMission& entry) {
    return LookedAtRecentFile(entry.sessionPath) == RecentFileLook_NotThere;
}

bool RecentSessionUnknown(const RecentMission& entry) {
    return LookedAtRecentFile(entry.sessionPath) == RecentFileLook_CouldNotTell;
}

RecentSessionRead LookedAtRecentSession(const char* sessionPath, double& seconds, std::string& sentence) {
    seconds = 0.0;
    sentence.clear();
    const SeenFile* file = LastLookAt(sessionPath);
    if (file == nullptr || !file->session || file->look != RecentFileLook_There) return RecentSessionRead_NotYet;
    seconds = file->seconds;
    sentence = file->sentence;
    return file->read;
}

RecentFileLook LookedAtRecentReport(const char* path) {
    return NamesAReport(path) ? LookedAtRecentFile(path) : RecentFileLook_NotThere;
}

static void SetAvailability(const LauncherState& state) {
    const size_t templateCount = mission::ScenarioTemplates().size();
    for (int32_t i = 0; i < kMaxRecentMissions; ++i) {
        const RecentMission& entry = state.entries[i];
        // The saved state decides first: no other road is offered in its place while it is unknown, nor
        // while the look at it could not tell (CONTINUE then tries it again: its read says what it meets).
        // A scenario file whose look could not tell is offered too: its own read says why it does not open.
        RecentFileLook look = RecentFileLook_NotThere;
        if (i < state.entryCount) {
            if (entry.sessionPath[0] != 0) look = LookedAtRecentFile(entry.sessionPath);
            if (look == RecentFileLook_NotThere && entry.scenarioPath[0] != 0)
                look = LookedAtRecentFile(entry.scenarioPath);
            else if (look == RecentFileLook_NotThere && entry.key[0] != 0 && FindTemplatePosition(entry.key) < templateCount)
                look = RecentFileLook_There;
        }
        g_recentStore.available[i] = look == RecentFileLook_There || look == RecentFileLook_CouldNotTell;
        g_recentStore.checking[i] = look == RecentFileLook_NotYet;
    }
}

void RefreshRecentAvailabilityAt(const LauncherState& state, bool force, double nowSeconds) {
    TakeInFilesLook();
    const bool due = force || !g_recentStore.refreshedOnce || nowSeconds - g_recentStore.lastRefreshSeconds >= 1.0;
    if (due && !FilesLook().onItsWay) {
        g_recentStore.refreshedOnce = true;
        g_recentStore.lastRefreshSeconds = nowSeconds;
        StartFilesLook(state);
    }
    SetAvailability(state);
}

void RefreshRecentAvailability(const LauncherState& state, bool force) {
    const double now = ImGui::GetCurrentContext() != nullptr ? ImGui::GetTime() : 0.0;
    RefreshRecentAvailabilityAt(state, force, now);
}

void WaitForRecentFilesLook(const LauncherState& state) {
    RecentFilesLook& look = FilesLook();
    if (look.onItsWay) platform::JoinRead(*look.onItsWay);
    TakeInFilesLook();
    StartFilesLook(state);
    platform::JoinRead(*look.onItsWay);
    TakeInFilesLook();
    SetAvailability(state);
}

}  // namespace tavrin::screens
