// Turning what the engineer points at into the frame's result: a recent entry
// (resume its session, open its scenario, or start its template), a scenario
// file chosen in the open dialog, or a file of TLEs that becomes a new mission.
// Scenarios read from files and TLE missions go to the Composer as its draft; a scenario file and a
// file of TLEs are read beside the frames and land in the frame after their read is done.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/text_field.h"
#include "engine/tle/tle.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/real_world_missions.h"
#include "mission/templates.h"
#include "platform/file_chooser.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "screens/launcher/launcher.h"
#include "ui/web_links.h"

namespace tavrin::screens {

// A scenario read from a file enters the recent list as the mission about to be flown.
static void NoteOpenedScenario(const char* path, const mission::ScenarioDescription& description) {
    RecentStore& store = GetRecentStore();
    if (store.registered == nullptr) return;
    AddRecentByPath(*store.registered, path, description.scenarioName, description.scenarioDescription,
                    mission::CountSpacecraft(description), CurrentUnixSeconds());
    store.entryIsCurrent = true;
    store.addCount += 1;
    MarkRecentSettingsDirty();
}

// The saved session read beside the frame, one at a time: a click on another mission's lets this one go.
static void StartSessionRead(LauncherScreenState& screen, const RecentMission& entry) {
    if (screen.resuming && screen.resuming->path == entry.sessionPath) return;
    platform::LeaveRead(screen.resuming);
    screen.resuming = files::StartSavedMissionRead(entry.sessionPath);
    screen.resumingTitle = RecentTitle(entry);
}

void OpenRecentMission(LauncherScreenState& screen, const RecentMission& entry, LauncherResult& result) {
    BeginLauncherAction(screen);
    // The newest click is the one wanted: a click held before it, and a file still on its way, are let go
    // (the status line then names what is opened now).
    screen.continueHeld.reset();
    platform::LeaveRead(screen.opening);
    if (entry.sessionPath[0] != 0) {
        const RecentFileLook look = LookedAtRecentFile(entry.sessionPath);
        if (look == RecentFileLook_NotYet) {
            // Whether the mission continues or starts afresh hangs on a look not landed yet.
            screen.continueHeld = std::make_unique<RecentMission>(entry);
            return;
        }
        // A look that could not tell is tried again by the read itself, which says what it meets: the
        // saved state may be whole, and nothing is started in its place.
        if (look == RecentFileLook_There || look == RecentFileLook_CouldNotTell) {
            StartSessionRead(screen, entry);
            return;
        }
        // Gone: the card said so, and its button offered what follows in its place.
    }
    if (entry.scenarioPath[0] != 0) {
        StartScenarioOpen(screen, entry.scenarioPath);
        return;
    }
    const size_t position = FindTemplatePosition(entry.key);
    if (position < mission::ScenarioTemplates().size()) {
        result.startTemplate = true;
        result.templateIndex = position;
    }
}

// A file, an entry or a report that did not open: said on the Recent Missions page and, as the newest
// news, on the status line.
static void SayNotOpened(LauncherScreenState& screen, std::string sentence) {
    screen.notice = std::move(sentence);
    screen.statusNotice = LauncherStatusNotice_NotOpened;
}

void OpenRecentReport(LauncherScreenState& screen, const char* reportPath) {
    BeginLauncherAction(screen);
    platform::LeaveRead(screen.reportOpening);
    screen.reportOpener.reset();
    screen.reportOpened.clear();
    const char* path = reportPath != nullptr ? reportPath : "";
    // A report no look has seen yet goes on: the hand-off below looks at it itself.
    if (LookedAtRecentReport(path) == RecentFileLook_NotThere) {
        const char* reason = RecentFileSeen(path) ? "It is not a report this program writes."
                                                  : "The file is not there any more.";
        SayNotOpened(screen, "The report " + FileNotOpenedSentence(path, reason));
        return;
    }
    // The desktop's hand-off looks at the file again: beside the frame, said once it lands.
    screen.reportOpened = path;
    screen.reportOpening = platform::StartReadBesideFrame<ReportHandOff>(path, [](const std::string& report) {
        ReportHandOff handOff;
        handOff.started = platform::OpenWithShell(report, handOff.reason, sizeof handOff.reason, handOff.opener);
        return handOff;
    });
}

// The hand-off, once it landed: its opener watched, or why it did not start said. False while it is on
// its way.
static bool TakeReportHandOff(LauncherScreenState& screen) {
    ReportHandOff landed;
    if (!screen.reportOpening || !platform::TakeFinishedRead(*screen.reportOpening, landed)) return false;
    screen.reportOpening.reset();  // finished: its thread is joined at once
    if (landed.started) {
        screen.reportOpener = std::move(landed.opener);
        return false;
    }
    SayNotOpened(screen, "The report " + FileNotOpenedSentence(screen.reportOpened.c_str(), landed.reason));
    screen.reportOpened.clear();
    return true;
}

bool TakeReportOpenerEnd(LauncherScreenState& screen) {
    if (screen.reportOpening) return TakeReportHandOff(screen);
    platform::ChildProcessResult ending{};
    if (!platform::DetachedChildEnded(screen.reportOpener.get(), ending)) return false;
    screen.reportOpener.reset();
    const std::string reason = platform::DesktopOpenerEndSentence(ending, platform::DesktopOpened_File);
    // The desktop found no program for the report, or the one it started failed: the click did nothing
    // the engineer can see, so the notice says so.
    if (!reason.empty())
        SayNotOpened(screen, "The report " + FileNotOpenedSentence(screen.reportOpened.c_str(), reason.c_str()));
    screen.reportOpened.clear();
    return true;
}

bool TakeLauncherLinkEnd(LauncherScreenState& screen) {
    std::string sentence, link;
    bool settled = false;
    // The Help menu closes on its click: its page is said on the status line, the launcher's own line.
    if (ui::TakeWebLinkEnd(screen.about.link, sentence, link)) {
        settled = true;
        if (!sentence.empty()) {
            screen.menuLinkNotice = {sentence, link, false};
            screen.statusNotice = LauncherStatusNotice_LinkNotOpened;
        }
    }
    // A link of the Documentation page is said there, above its guides, and nowhere else.
    if (ui::TakeWebLinkEnd(screen.docsLink, sentence, link)) {
        settled = true;
        if (!sentence.empty()) screen.docsLinkNotice = {sentence, link, false};
    }
    return settled;
}

bool OpenScenarioDialog(GLFWwindow* window, LauncherScreenState& screen) {
    if (screen.opening || platform::FileChooserUp(screen.chooser)) return false;  // one file at a time
    BeginLauncherAction(screen);
    platform::FileDialogRequest request =
        platform::OpenFileRequest(window, "Open Scenario", "Scenario Files (*.json)", "*.json", nullptr);
    request.documentsFolder = platform::kScenariosFolder;
    return platform::AskFileChooser(screen.chooser, request, LauncherChooser_OpenScenario);
}

bool TakeLauncherChooser(LauncherScreenState& screen) {
    platform::FileChooserAnswer answer;
    int32_t purpose = 0;
    if (!platform::TakeFileChooserAnswer(screen.chooser, answer, purpose)) return false;
    // A file the chooser found no file (a device, a folder) is said as one that could not be opened.
    if (!answer.notOpened.empty()) SayNotOpened(screen, FileNotOpenedSentence(answer.path.c_str(), answer.notOpened.c_str()));
    // A chooser lost (its keeper was killed), or one that failed (never opened, or crashed), is said as
    // that, never taken for the engineer's cancel.
    if (!answer.dropped.empty()) SayNotOpened(screen, answer.dropped);
    if (!answer.failed.empty()) SayNotOpened(screen, answer.failed);
    if (!answer.chosen) return true;  // cancelled: nothing more
    if (purpose == LauncherChooser_OpenScenario) StartScenarioOpen(screen, answer.path);
    if (purpose == LauncherChooser_ImportTle) StartTleImport(screen, answer.path);
    return true;
}

void StartScenarioOpen(LauncherScreenState& screen, const std::string& path) {
    if (screen.opening) return;
    BeginLauncherAction(screen);
    LeaveRecentMissionOpen(screen);  // a saved mission on its way is not taken up in the file's place
    screen.opening = files::StartScenarioRead(path);
}

static bool ResultLeavesLauncher(const LauncherResult& result) {
    return result.startTemplate || result.openComposer || result.openValidationCenter || result.resume;
}

void LeaveRecentMissionOpen(LauncherScreenState& screen) {
    screen.continueHeld.reset();
    platform::LeaveRead(screen.resuming);
}

int32_t ContinueStageOf(const LauncherScreenState& screen, const RecentMission& entry) {
    if (entry.sessionPath[0] == 0) return ContinueStage_None;
    if (screen.resuming && screen.resuming->path == entry.sessionPath) return ContinueStage_Opening;
    if (screen.continueHeld && IsSameRecentMission(*screen.continueHeld, entry)) return ContinueStage_Checking;
    return ContinueStage_None;
}

static bool ListNamesSession(const LauncherState& state, const char* sessionPath) {
    for (int32_t i = 0; i < state.entryCount && i < kMaxRecentMissions; ++i)
        if (std::strcmp(state.entries[i].sessionPath, sessionPath) == 0) return true;
    return false;
}

// The held click, once the look at its saved state has landed: the read started, or why not said.
static bool TakeHeldContinue(LauncherScreenState& screen, const LauncherState& state) {
    const RecentMission& held = *screen.continueHeld;
    const std::string title = engine::core::QuotedForSentence(RecentTitle(held));
    if (!ListNamesSession(state, held.sessionPath)) {
        // Taken off the list meanwhile, or given another saved state by another window: no look will
        // name the one clicked again, and another is not taken up in its place.
        SayNotOpened(screen, title + " was not continued: your recent missions changed meanwhile. Choose it again.");
        screen.continueHeld.reset();
        return true;
    }
    const RecentFileLook look = LookedAtRecentFile(held.sessionPath);
    if (look == RecentFileLook_NotYet) return false;
    const std::unique_ptr<RecentMission> taken = std::move(screen.continueHeld);
    if (look == RecentFileLook_There || look == RecentFileLook_CouldNotTell) {
        StartSessionRead(screen, *taken);
        return true;
    }
    // The engineer asked to continue it: nothing else is opened in its place.
    SayNotOpened(screen, title + " was not continued: its saved state " +
                             engine::core::QuotedForSentence(PathFileName(taken->sessionPath)) +
                             " cannot be opened. Nothing was opened; its card now offers to start it afresh.");
    return true;
}

// A session read that landed: the resume with what was read, or why not, said on Recent Missions.
static bool TakeSessionRead(LauncherScreenState& screen, LauncherResult& result) {
    auto read = std::make_unique<files::SavedMissionRead>();
    if (!platform::TakeFinishedRead(*screen.resuming, *read)) return false;
    const std::string path = screen.resuming->path;
    screen.resuming.reset();  // finished: its thread is joined at once
    if (!read->read) {
        SayNotOpened(screen, read->message);
        screen.currentPage = LauncherPage_Recent;
        return true;
    }
    result.resume = true;
    result.sessionPath = path;
    result.saved = std::move(read);
    return true;
}

bool TakeRecentMissionOpen(LauncherScreenState& screen, const LauncherState& state, LauncherResult& result) {
    if (!screen.continueHeld && !screen.resuming) return false;
    if (ResultLeavesLauncher(result)) {
        // The engineer chose something else meanwhile: that choice holds, and the saved mission is not
        // taken up (a read the disk still holds is left to its thread).
        LeaveRecentMissionOpen(screen);
        return false;
    }
    bool landed = false;
    if (screen.continueHeld) {
        RefreshRecentAvailability(state, false);  // takes in a look that landed; starts the next when due
        landed = TakeHeldContinue(screen, state);
    }
    if (screen.resuming) landed = TakeSessionRead(screen, result) || landed;
    return landed;
}

void FinishRecentMissionOpen(LauncherScreenState& screen, const LauncherState& state, LauncherResult& result) {
    if (screen.continueHeld) WaitForRecentFilesLook(state);
    TakeRecentMissionOpen(screen, state, result);
    if (!screen.resuming) return;
    platform::JoinRead(*screen.resuming);
    TakeRecentMissionOpen(screen, state, result);
}

bool TakeScenarioOpen(LauncherScreenState& screen, LauncherResult& result) {
    if (!screen.opening) return false;
    if (ResultLeavesLauncher(result)) {
        // The engineer chose something else meanwhile: that choice holds, and the file is not news. A
        // read the disk still holds is left to its thread, never waited for.
        platform::LeaveRead(screen.opening);
        return false;
    }
    files::ScenarioFileRead read;
    if (!platform::TakeFinishedRead(*screen.opening, read)) return false;
    const std::string path = screen.opening->path;
    screen.opening.reset();
    LandScenarioRead(screen, path, read, result);
    return true;
}

void FinishScenarioOpen(LauncherScreenState& screen, LauncherResult& result) {
    if (!screen.opening) return;
    platform::JoinRead(*screen.opening);
    TakeScenarioOpen(screen, result);
}

void LandScenarioRead(LauncherScreenState& screen, const std::string& path, files::ScenarioFileRead& read,
                      LauncherResult& result) {
    if (!read.read) {
        // The engineer chose this file: doing nothing would leave them guessing why.
        SayNotOpened(screen, FileNotOpenedSentence(path.c_str(), read.message.c_str()));
        return;
    }
    screen.notice.clear();
    NoteOpenedScenario(path.c_str(), read.description);
    result.openComposer = true;
    mission::MoveScenarioDescription(result.draft, std::move(read.description));
}

// Sets a TLE import names one by one, each with its placement's sentence. Any further ones are
// counted: a history file of thousands of sets would otherwise leave a note of hundreds of kilobytes,
// wrapped again on every frame of the satellite card.
constexpr int32_t kMostTleSetsNamed = 32;

// The import's note: what the reader could not read, then every set that could not be placed.
static std::string TleImportNote(const std::string& readerMessage, const std::vector<std::string>& refusals) {
    std::string note = readerMessage;
    const auto add = [&note](const std::string& sentence) { note += (note.empty() ? "" : " ") + sentence; };
    for (size_t i = 0; i < refusals.size() && i < static_cast<size_t>(kMostTleSetsNamed); ++i) add(refusals[i]);
    const size_t unnamed = refusals.size() > static_cast<size_t>(kMostTleSetsNamed)
                               ? refusals.size() - static_cast<size_t>(kMostTleSetsNamed)
                               : 0;
    if (unnamed == 1) add("One more element set of the file could not be placed either.");
    if (unnamed > 1) add(std::to_string(unnamed) + " more element sets of the file could not be placed either.");
    return note;
}

// The satellite as the Composer's list of choices names it: its name from the file, its catalogue number.
static std::string SatelliteInSentence(const engine::tle::NamedTle& set) {
    const std::string number = "NORAD " + std::to_string(set.tle.catalogNumber);
    const std::string_view name(set.name, engine::core::TextFieldLength(set.name, sizeof set.name));
    if (name.empty()) return number;
    return engine::core::QuotedForSentence(name) + " (" + number + ")";
}

// The satellites the spacecraft limit left out, counted whole and named in the file's order (the first
// kMostTleSetsNamed; any more counted).
static std::string LeftOutByLimitSentence(const std::vector<engine::tle::NamedTle>& sets,
                                          const std::vector<engine::tle::SatelliteSets>& satellites, size_t firstLeft) {
    const size_t count = satellites.size() - firstLeft;
    std::vector<std::string> named;
    for (size_t i = firstLeft; i < satellites.size() && named.size() < static_cast<size_t>(kMostTleSetsNamed); ++i)
        named.push_back(SatelliteInSentence(sets[satellites[i].newest]));
    if (count > named.size()) named.push_back(std::to_string(count - named.size()) + " more");
    std::string list;
    for (size_t i = 0; i < named.size(); ++i)
        list += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i];
    const std::string howMany =
        count == 1 ? std::string("one satellite of the file was") : std::to_string(count) + " satellites of the file were";
    return "A mission holds up to " + std::to_string(mission::kMaxSpacecraft) + " spacecraft, so " + howMany +
           " left out: " + list + ".";
}

bool BuildTleMission(const std::string& text, mission::ScenarioDescription& draft, std::string& message) {
    std::vector<engine::tle::NamedTle> sets;
    std::string readerMessage;
    if (!engine::tle::ImportTleText(text, sets, readerMessage) || sets.empty()) {
        message = readerMessage.empty() ? "No TLE was found in that file." : readerMessage;
        return false;
    }
    const mission::CatalogEntry* earth = mission::FindCatalogEntry("earth");
    const mission::CatalogEntry* satellite = mission::FindCatalogEntry("small-satellite");
    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    char sentence[256] = {};
    if (earth == nullptr || satellite == nullptr || mission::AddCraft(description, *earth, sentence, sizeof sentence) < 0) {
        message = "The mission could not be set up.";
        return false;
    }
    // One craft per satellite, from its newest set: a file of one satellite's history is that satellite
    // where it was last seen, never copies of it at its older places.
    const std::vector<engine::tle::SatelliteSets> satellites = engine::tle::NewestSetPerSatellite(sets);
    int32_t firstPlaced = -1;
    std::vector<std::string> refusals;  // the sets after the first placed that could not be placed
    size_t next = 0;
    for (; next < satellites.size(); ++next) {
        const engine::tle::NamedTle& set = sets[satellites[next].newest];
        const int32_t index = mission::AddCraft(description, *satellite, sentence, sizeof sentence);
        if (index < 0) break;  // the description's spacecraft limit
        if (mission::PlaceCraftFromTle(description, index, set, sentence, sizeof sentence)) {
            if (firstPlaced < 0) firstPlaced = index;
            continue;
        }
        description.bodies.erase(description.bodies.begin() + index);
        if (firstPlaced < 0) {
            message = sentence;
            return false;
        }
        refusals.emplace_back(sentence);  // a set left out is said, never dropped without a word
    }
    if (firstPlaced < 0) {
        message = "The mission could not be set up.";
        return false;
    }
    description.selectedBody = firstPlaced;
    const char* craftName = description.bodies[static_cast<size_t>(firstPlaced)].name;
    engine::core::CopyTextField(description.scenarioName, sizeof description.scenarioName,
                                craftName[0] ? craftName : "Imported satellite");
    mission::MoveScenarioDescription(draft, std::move(description));
    message = TleImportNote(readerMessage, refusals);
    if (next < satellites.size())
        message += (message.empty() ? "" : " ") + LeftOutByLimitSentence(sets, satellites, next);
    return true;
}

void ImportTleMission(GLFWwindow* window, LauncherScreenState& screen) {
    if (platform::FileChooserUp(screen.chooser)) return;  // one chooser at a time
    // The import is the news now: what was said of an earlier action would stand in its place.
    BeginLauncherAction(screen);
    platform::AskFileChooser(
        screen.chooser,
        platform::OpenFileRequest(window, "Import a TLE", "TLE files (*.tle, *.txt)", "*.tle;*.txt", nullptr),
        LauncherChooser_ImportTle);
}

void StartTleImport(LauncherScreenState& screen, const std::string& path) {
    platform::LeaveRead(screen.tleImporting);
    screen.tleImporting = platform::StartReadBesideFrame<mission::TleFileRead>(path, mission::ReadTleFile);
}

// What a finished read of the file gives: the mission for the Composer, or the notice saying why not.
static void LandTleImport(LauncherScreenState& screen, const mission::TleFileRead& read, LauncherResult& result) {
    std::string& notice = screen.tleImportNotice;
    mission::ScenarioDescription draft;
    notice = read.message;
    if (!read.read || !BuildTleMission(read.text, draft, notice)) {
        screen.tleImportFailed = true;
        screen.statusNotice = LauncherStatusNotice_NotImported;
    } else {
        result.openComposer = true;
        mission::MoveScenarioDescription(result.draft, std::move(draft));
        // The launcher is left at once: the Composer says what was left out, or the engineer would only
        // read it on coming back here.
        result.importNotice = notice;
    }
    // The notice is said on the Welcome page's satellite card.
    if (!notice.empty()) screen.currentPage = LauncherPage_Welcome;
}

bool TakeTleImport(LauncherScreenState& screen, LauncherResult& result) {
    if (!screen.tleImporting) return false;
    if (ResultLeavesLauncher(result)) {
        // The engineer chose something else meanwhile: that choice holds, and the file is not news.
        platform::LeaveRead(screen.tleImporting);
        return false;
    }
    mission::TleFileRead read;
    if (!platform::TakeFinishedRead(*screen.tleImporting, read)) return false;
    screen.tleImporting.reset();  // finished: its thread is joined at once
    LandTleImport(screen, read, result);
    return true;
}

void FinishTleImport(LauncherScreenState& screen, LauncherResult& result) {
    if (!screen.tleImporting) return;
    platform::JoinRead(*screen.tleImporting);
    TakeTleImport(screen, result);
}

}  // namespace tavrin::screens
