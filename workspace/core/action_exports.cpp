#include "workspace/core/action_exports.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/text_field.h"
#include "files/telemetry_export.h"
#include "files/text_file.h"
#include "mission/scenario_description.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

namespace {

// An export's outcome on the status line and in the Export Center: a fixed opening ("Export failed: ",
// or none) and a sentence; it is also the fate of the file of `fileKind`.
void Report(ActionTargets& targets, int32_t fileKind, int32_t kind, const char* opening, const char* text) {
    if (targets.uiState == nullptr) return;
    const std::string line = std::string(opening) + (text != nullptr ? text : "");
    SetExportOutcome(*targets.uiState, kind, line.c_str());
    SetExportFate(*targets.uiState, fileKind, kind == StatusKind_Failure ? ExportFate_Failed : ExportFate_Written,
                  line.c_str());
}

// The export asked while another is on its way is refused, said so; true when none is. The files asked
// in turn never meet one (ServeFileAsks): this guards the writes' second halves alone.
bool NoExportOnItsWay(ActionTargets& targets, int32_t fileKind) {
    if (targets.exporter == nullptr) return false;
    if (!platform::ExportOnItsWay(*targets.exporter)) return true;
    Report(targets, fileKind, StatusKind_Failure, "", platform::StillWritingSentence(*targets.exporter).c_str());
    return false;
}

void SayFate(ActionTargets& targets, int32_t fileKind, int32_t stage, const char* text) {
    if (targets.uiState != nullptr) SetExportFate(*targets.uiState, fileKind, stage, text);
}

constexpr const char* kFileWaits = "Waits for the files asked before it.";
constexpr const char* kFileBeingChosen = "Its file is being chosen.";
constexpr const char* kNoFileChosen = "Cancelled: no file was chosen, so none was written.";

// The host still has the file it asked for last (its chooser, or the picture to take).
bool HostHoldsFileAsk(const ActionHostCallbacks& host) {
    return host.fileAskOpen != nullptr && host.fileAskOpen(host.user);
}

// Something is being chosen or written, or the exit prompt asks the engineer: the next file waits.
bool FileAsksBusy(const ActionTargets& targets, const ActionHostCallbacks& host) {
    if (targets.fileAsks->asking >= 0 || HostHoldsFileAsk(host)) return true;
    if (targets.exporter != nullptr && platform::ExportOnItsWay(*targets.exporter)) return true;
    return targets.uiState != nullptr && targets.uiState->exitPromptOpen;
}

// What an export of the recording writes, held by its write beside the frame: never the mission's own.
struct RecordingCopy {
    std::unique_ptr<files::RecordingBuffer> recording;
    files::ExportContext context;
    std::string missionName, version, centreName;
};

// The rings in use and the buffer's own numbers, copied; the rings past them are marked empty.
std::unique_ptr<files::RecordingBuffer> CopyRecording(const files::RecordingBuffer& from) {
    std::unique_ptr<files::RecordingBuffer> copy(new files::RecordingBuffer);  // left unfilled: copied below
    const int32_t used = std::clamp(from.ringCount, 0, files::kMaxRecordingRings);
    for (int32_t r = 0; r < files::kMaxRecordingRings; ++r) {
        if (r < used) {
            copy->rings[r] = from.rings[r];
        } else {
            copy->rings[r].inUse = false;
            copy->rings[r].count = 0;
        }
    }
    copy->ringCount = from.ringCount;
    copy->sampleInterval = from.sampleInterval;
    copy->nextSampleTime = from.nextSampleTime;
    copy->recording = from.recording;
    copy->flight = from.flight;
    std::copy(std::begin(from.flightRunNumbers), std::end(from.flightRunNumbers), std::begin(copy->flightRunNumbers));
    return copy;
}

std::shared_ptr<RecordingCopy> CopyForExport(const ActionTargets& targets, const ActionHostCallbacks& host) {
    auto copy = std::make_shared<RecordingCopy>();
    copy->recording = CopyRecording(*targets.recording);
    copy->context = targets.exportContext;
    if (host.holdExportContext != nullptr) host.holdExportContext(host.user, *copy->recording, copy->context);
    // Its texts held by the copy, the context pointing at them.
    const auto hold = [](const char* text, std::string& held) -> const char* {
        if (text == nullptr) return nullptr;
        held = text;
        return held.c_str();
    };
    copy->context.missionName = hold(targets.exportContext.missionName, copy->missionName);
    copy->context.version = hold(targets.exportContext.version, copy->version);
    copy->context.centreName = hold(targets.exportContext.centreName, copy->centreName);
    return copy;
}

int64_t TotalSamples(const files::RecordingBuffer& recording) {
    int64_t total = 0;
    for (const files::RecordingRing& ring : recording.rings) total += files::RecordingSampleCount(ring);
    return total;
}

engine::ephemeris::CalendarTime UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    return engine::ephemeris::MakeCalendarTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                                               parts.tm_min, static_cast<double>(parts.tm_sec));
}

// The written file landed: the desktop was handed it beside the frame (opened or shown in its folder),
// the host takes its part now, and the status line says so.
void ReportWritten(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind, const std::string& opening,
                   const std::string& path, const platform::ExportWritten& written) {
    char error[kExportErrorBytes] = {};
    const bool done = host.exportDone == nullptr || host.exportDone(host.user, kind, path.c_str(), error, sizeof error);
    const bool shown = written.shown && done;
    const std::string why = !written.shown ? written.whyNotShown : std::string(error);
    if (targets.uiState == nullptr) return;
    SetWrittenStatusLine(*targets.uiState, opening.c_str(), path.c_str(), shown, why.c_str());
    // Written, even when the desktop could not show it (the outcome then names the file and says why not).
    // The file by its name alone: several stand one under another, the whole path is on the status line.
    const std::string named = opening + QuotedForSentence(platform::ExportFileName(path));
    SetExportFate(*targets.uiState, kind, ExportFate_Written, shown ? named.c_str() : targets.uiState->exportOutcome);
}

}  // namespace

// The exports' second halves, once the file is known: each writes from what stands when it is called.
static void WriteTelemetry(ActionTargets& targets, const ActionHostCallbacks& host, const std::string& path);
static void WriteReport(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind, const std::string& path);
static void WriteEphemeris(ActionTargets& targets, const ActionHostCallbacks& host, const std::string& path);

void SetWrittenStatusLine(WorkspaceUiState& ui, const char* opening, const char* path, bool shown,
                          const char* whyNotShown) {
    const std::string written = path != nullptr ? path : "";
    if (shown) {
        SetExportOutcome(ui, StatusKind_Success, (opening + QuotedForSentence(written)).c_str());
        return;
    }
    // The name alone, so that the reason fits the line however deep the folder.
    const size_t slash = written.find_last_of('/');
    const std::string name = slash == std::string::npos ? written : written.substr(slash + 1);
    const std::string line = opening + QuotedForSentence(name) + ". " + (whyNotShown != nullptr ? whyNotShown : "");
    SetExportOutcome(ui, StatusKind_Failure, line.c_str());
}

void StartExportWrite(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind, const char* opening,
                      const std::string& path, platform::ExportWrite write) {
    if (targets.exporter == nullptr) return;
    // The desktop is handed the file on the write's thread: it looks at the file, and starts a helper.
    const auto showWritten = host.showWritten;
    auto writeThenShow = [write = std::move(write), showWritten, kind](const std::string& target,
                                                                       platform::ExportSeen& seen) {
        platform::ExportWritten written = write(target, seen);
        if (!written.written || showWritten == nullptr) return written;
        char why[kExportErrorBytes] = {};
        written.shown = showWritten(kind, target.c_str(), why, sizeof why);
        written.whyNotShown = why;
        return written;
    };
    platform::StartExportBesideFrame(*targets.exporter, path, kind, opening != nullptr ? opening : "",
                                     std::move(writeThenShow));
    if (targets.uiState == nullptr) return;
    SetStandingStatusLine(*targets.uiState, StatusKind_None, platform::WritingSentence(path).c_str());
    SetExportFate(*targets.uiState, kind, ExportFate_Writing, platform::WritingSentence(path).c_str());
}

void LandExport(ActionTargets& targets, const ActionHostCallbacks& host) {
    if (targets.exporter == nullptr) return;
    platform::ExportWritten written;
    std::string path;
    if (!platform::TakeLandedExport(*targets.exporter, written, path)) return;
    if (!written.written) {
        Report(targets, targets.exporter->kind, StatusKind_Failure, "Export failed: ", written.failure.c_str());
        return;
    }
    ReportWritten(targets, host, targets.exporter->kind, targets.exporter->opening, path, written);
}

// The file of `kind` asked for: it waits its turn behind the files asked before it, and is asked at once
// when none is being chosen or written. A round of exports begins when nothing of the last is left: what
// became of its files is then forgotten.
static void AskForFile(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind) {
    if (targets.fileAsks == nullptr || targets.exporter == nullptr || host.chooseFile == nullptr) return;
    FileAsks& asks = *targets.fileAsks;
    if (asks.waiting.empty() && !FileAsksBusy(targets, host) && targets.uiState != nullptr)
        ClearExportFates(*targets.uiState);
    asks.waiting.push_back(kind);
    SayFate(targets, kind, ExportFate_Waiting, kFileWaits);
    ServeFileAsks(targets, host);
}

void ServeFileAsks(ActionTargets& targets, const ActionHostCallbacks& host) {
    if (targets.fileAsks == nullptr) return;
    FileAsks& asks = *targets.fileAsks;
    // The chooser asked for went without handing a file on: cancelled, or ended (the window closed, its
    // CANCEL).
    if (asks.asking >= 0 && !HostHoldsFileAsk(host)) {
        SayFate(targets, asks.asking, ExportFate_Cancelled, kNoFileChosen);
        asks.asking = -1;
    }
    while (!asks.waiting.empty() && !FileAsksBusy(targets, host)) {
        const int32_t kind = asks.waiting.front();
        asks.waiting.pop_front();
        SayFate(targets, kind, ExportFate_Choosing, kFileBeingChosen);
        std::string path;
        if (host.chooseFile(host.user, kind, path)) ExportToChosenFile(targets, host, kind, path);
        else if (HostHoldsFileAsk(host)) asks.asking = kind;  // chosen beside the frame: ActOnChosenFile
        else SayFate(targets, kind, ExportFate_Cancelled, kNoFileChosen);
    }
}

void ExportTelemetry(ActionTargets& targets, const ActionHostCallbacks& host) {
    if (targets.recording == nullptr) return;
    if (TotalSamples(*targets.recording) == 0) {
        Report(targets, ExportFile_TelemetryCsv, StatusKind_Failure, "",
               "No telemetry recorded yet -- click Record first.");
        return;
    }
    AskForFile(targets, host, ExportFile_TelemetryCsv);
}

static void WriteTelemetry(ActionTargets& targets, const ActionHostCallbacks& host, const std::string& path) {
    if (targets.recording == nullptr || !NoExportOnItsWay(targets, ExportFile_TelemetryCsv)) return;
    const int64_t total = TotalSamples(*targets.recording);
    const std::shared_ptr<RecordingCopy> copy = CopyForExport(targets, host);
    StartExportWrite(targets, host, ExportFile_TelemetryCsv, ("Exported " + std::to_string(total) + " rows to ").c_str(), path,
                     [copy](const std::string& target, platform::ExportSeen& seen) {
                         char error[kExportErrorBytes] = {};
                         platform::ExportWritten written;
                         written.written = files::WriteTelemetryCsv(*copy->recording, target.c_str(), error,
                                                                    sizeof error, &copy->context, &seen.file);
                         written.failure = error;
                         return written;
                     });
}

void ExportReport(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind) {
    if (host.buildReport != nullptr) AskForFile(targets, host, kind);
}

static void WriteReport(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind, const std::string& path) {
    if (host.buildReport == nullptr || !NoExportOnItsWay(targets, kind)) return;
    std::string text = host.buildReport(host.user, kind);
    // The PDF's browser runs beside the frame with the host's printer, which keeps nothing of the host's.
    const auto printPdf = kind == ExportFile_PdfReport ? host.printPdf : nullptr;
    if (kind == ExportFile_PdfReport && printPdf == nullptr) {
        Report(targets, kind, StatusKind_Failure, "Export failed: ", "PDF export is not available here.");
        return;
    }
    StartExportWrite(targets, host, kind, "Wrote ", path,
                     [printPdf, text = std::move(text)](const std::string& target, platform::ExportSeen& seen) {
        char error[kExportErrorBytes] = {};
        platform::ExportWritten written;
        written.written = printPdf != nullptr
                              ? printPdf(nullptr, text.c_str(), target.c_str(), error, sizeof error, seen)
                              : files::WriteTextFile(target.c_str(), text, error, sizeof error, &seen.file);
        written.failure = error;
        return written;
    });
}

void ExportEphemeris(ActionTargets& targets, const ActionHostCallbacks& host) {
    if (targets.recording == nullptr) return;
    if (!targets.exportContext.hasStartDate) {
        Report(targets, ExportFile_OemEphemeris, StatusKind_Failure, "Export failed: ",
               "An ephemeris file gives a date on every line, so the mission needs a start date.");
        return;
    }
    if (TotalSamples(*targets.recording) == 0) {
        Report(targets, ExportFile_OemEphemeris, StatusKind_Failure, "Export failed: ",
               "No telemetry recorded yet. Record in the Plots window first.");
        return;
    }
    AskForFile(targets, host, ExportFile_OemEphemeris);
}

static void WriteEphemeris(ActionTargets& targets, const ActionHostCallbacks& host, const std::string& path) {
    if (targets.recording == nullptr || !NoExportOnItsWay(targets, ExportFile_OemEphemeris)) return;
    const std::shared_ptr<RecordingCopy> copy = CopyForExport(targets, host);
    const engine::ephemeris::CalendarTime writtenAt = UtcNow();
    StartExportWrite(targets, host, ExportFile_OemEphemeris, "Wrote ", path,
                     [copy, writtenAt](const std::string& target, platform::ExportSeen& seen) {
        char error[kExportErrorBytes] = {};
        platform::ExportWritten written;
        written.written = files::WriteOemEphemeris(*copy->recording, target.c_str(), copy->context, writtenAt, error,
                                                   sizeof error, &seen.file);
        written.failure = error;
        return written;
    });
}

void ExportPicture(ActionTargets& targets, const ActionHostCallbacks& host) {
    if (host.takePicture != nullptr) AskForFile(targets, host, ExportFile_Picture);
}

bool ExportRefusedWhileWriting(ActionTargets& targets) { return !NoExportOnItsWay(targets, ExportFile_Picture); }

void SayExportFailed(ActionTargets& targets, int32_t fileKind, const char* sentence) {
    Report(targets, fileKind, StatusKind_Failure, "Export failed: ", sentence);
}

void SayChooserFailed(ActionTargets& targets, int32_t kind, const char* sentence) {
    if (kind == ExportFile_Scenario) {
        if (targets.uiState != nullptr) SayMissionSaveFailed(*targets.uiState, sentence);
        return;
    }
    if (targets.fileAsks != nullptr && targets.fileAsks->asking == kind) targets.fileAsks->asking = -1;
    Report(targets, kind, StatusKind_Failure, "", sentence);
}

void EndFileAsksWithTheFlight(FileAsks& asks, WorkspaceUiState* ui, const std::string& closed, const char* why) {
    const std::string notAsked = std::string("Its file was not asked for: ") + (why != nullptr ? why : "") + ".";
    if (ui != nullptr && asks.asking >= 0)
        SetExportFate(*ui, asks.asking, ExportFate_Cancelled, closed.empty() ? notAsked.c_str() : closed.c_str());
    if (ui != nullptr)
        for (const int32_t kind : asks.waiting) SetExportFate(*ui, kind, ExportFate_Cancelled, notAsked.c_str());
    asks.asking = -1;
    asks.waiting.clear();
}

int32_t ExportFileKindOfAction(int32_t action) {
    switch (action) {
    case ActionId_ExportTelemetry: return ExportFile_TelemetryCsv;
    case ActionId_ExportMissionReport: return ExportFile_HtmlReport;
    case ActionId_ExportConjunctionReport: return ExportFile_ClosestApproachCsv;
    case ActionId_ExportMissionReportPdf: return ExportFile_PdfReport;
    case ActionId_ExportEphemeris: return ExportFile_OemEphemeris;
    case ActionId_ExportPicture: return ExportFile_Picture;
    default: return -1;
    }
}

void ExportToChosenFile(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind, const std::string& path) {
    // The file asked for is chosen: the host has handed it on.
    if (targets.fileAsks != nullptr && targets.fileAsks->asking == kind) targets.fileAsks->asking = -1;
    switch (kind) {
    case ExportFile_TelemetryCsv: WriteTelemetry(targets, host, path); break;
    case ExportFile_HtmlReport:
    case ExportFile_ClosestApproachCsv:
    case ExportFile_PdfReport: WriteReport(targets, host, kind, path); break;
    case ExportFile_OemEphemeris: WriteEphemeris(targets, host, path); break;
    case ExportFile_Picture:
        if (host.takePicture != nullptr) host.takePicture(host.user, path.c_str());
        break;
    default: break;
    }
}

void SayScenarioSaved(WorkspaceUiState& ui, const char* path) {
    ui.saved = true;
    SetWorkspaceMessage(ui.saveMessage, ("Saved to " + QuotedForSentence(path ? path : "")).c_str());
}

void SayMissionSaveFailed(WorkspaceUiState& ui, const char* sentence) {
    ui.saved = false;
    SetWorkspaceMessage(ui.saveMessage, sentence);
    SetStatusLine(ui, StatusKind_Failure, (std::string("Save failed: ") + sentence).c_str());
    ui.exitPromptOpen = true;
}

// The scenario file is chosen when the mission has bodies; the host then saves it and the mission with
// its state beside the frame.
bool SaveBeforeLeaving(ActionTargets& targets, const ActionHostCallbacks& host) {
    std::string path;
    const bool withScenario = targets.scenario != nullptr && !targets.scenario->bodies.empty();
    // A cancelled dialog simply keeps the workspace open. A scenario not written never lets the
    // mission close as if it had been: the host writes it first and leaves only once all landed.
    if (withScenario && (host.chooseFile == nullptr || !host.chooseFile(host.user, ExportFile_Scenario, path)))
        return false;
    return LeaveWithScenario(targets, host, path);
}

bool LeaveWithScenario(ActionTargets& targets, const ActionHostCallbacks& host, const std::string& path) {
    const bool withScenario = !path.empty();
    if (host.leave == nullptr) return false;
    char error[kExportErrorBytes] = {};
    if (host.leave(host.user, withScenario ? path.c_str() : nullptr, error, sizeof error)) return true;
    if (targets.uiState != nullptr) SayMissionSaveFailed(*targets.uiState, error);
    return false;
}

}  // namespace tavrin::workspace
