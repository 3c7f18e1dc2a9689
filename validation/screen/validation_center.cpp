#include "validation/screen/validation_center.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

// No GL header from GLFW: where several files compile as one unit, epoxy's must be the first.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#undef GLFW_INCLUDE_NONE
#include <imgui.h>

#include "platform/file_chooser.h"
#include "platform/folders.h"
#include "platform/window_thread_mark.h"
#include "ui/close_request.h"
#include "ui/dev_switches.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/screen_frame.h"
#include "ui/ui_frame.h"
#include "validation/screen/benchmark_page.h"
#include "validation/screen/check_case_page.h"
#include "validation/screen/forward_page.h"
#include "validation/screen/result_widgets.h"
#include "validation/screen/start_page.h"
#include "validation/screen/validation_exports.h"
#include "validation/screen/validation_palette.h"

namespace tavrin::validation {

// [SECTION] Page state and pure choices

// A drag term (per Earth radius) that no orbit survives, as a number and as its field of line 1
// (columns 54 to 61).
static constexpr double kDecayingBstar = 0.5;
static constexpr char kDecayingBstarField[] = " 50000-0";
bool ValidationHasResults(const ValidationSession& session) {
    return session.benchmarkOk || session.forwardPredictionOk || session.checkCaseOk;
}

int32_t SelectValidationPage(int32_t page, const ValidationSession& session) {
    bool ready = false;
    switch (page) {
    case ValidationPage_Benchmark:
    case ValidationPage_Playback: ready = session.benchmarkOk; break;
    case ValidationPage_Forward: ready = session.forwardPredictionOk; break;
    case ValidationPage_CheckCase: ready = session.checkCaseOk; break;
    default: ready = false; break;
    }
    if (ready) return page;
    if (session.benchmarkOk) return ValidationPage_Benchmark;
    if (session.forwardPredictionOk) return ValidationPage_Forward;
    return ValidationPage_CheckCase;
}

int32_t MakeValidationBarItems(const ValidationSession& session, int32_t page,
                               ValidationBarItem (&items)[kMaxValidationBarItems]) {
    int32_t count = 0;
    if (ValidationHasResults(session)) {
        const bool loaded = session.importState == ImportState_Loaded;
        items[count++] = {"##vc_bar_start", "ALL CHECKS", "Back to the start page, to run a different check.", 0};
        items[count++] = {"##vc_bar_import", loaded ? "IMPORT ANOTHER TLE\xE2\x80\xA6" : "IMPORT A TLE\xE2\x80\xA6",
                          loaded ? "Start again from a different TLE file." : "Compare a satellite's TLE with SGP4.", 1};
        items[count++] = {"##vc_bar_export", "EXPORT CSV", "Every sample of this run, as a CSV file.", 2};
        if (page == ValidationPage_Forward)
            items[count++] = {"##vc_bar_excluded", "EXPORT LEFT-OUT TLES", "The TLEs set aside as manoeuvres.", 3};
    }
    items[count++] = {"##vc_bar_guide", "HOW TO READ THIS", "Open the Validation Center guide.", 4};
    return count;
}

std::string ValidationContextLine(const ValidationSession& session, int32_t page) {
    if (ValidationHasResults(session) && page == ValidationPage_CheckCase)
        return "NASA check-case 09  \xC2\xB7  Eastward cannonball";
    if (session.importState == ImportState_Loaded && !session.importedTles.empty()) {
        char number[48];
        std::snprintf(number, sizeof number, "  \xC2\xB7  %ld", static_cast<long>(session.importedTles.front().catalogNumber));
        return session.objectName + number;
    }
    return {};
}

std::string ValidationInfoLine(const ValidationSession& session, int32_t page) {
    char line[160];
    if (page == ValidationPage_CheckCase) {
        std::snprintf(line, sizeof line, "NASA/TM-2015-218675   \xC2\xB7   %d SIMULATORS   \xC2\xB7   30 S   \xC2\xB7   0.1 S OUTPUT",
                      static_cast<int>(session.checkCase.referenceCount));
        return line;
    }
    if (session.importedTles.empty()) return {};
    const engine::ephemeris::CalendarTime& epoch = session.importedTles.front().epoch;
    if (page == ValidationPage_Forward) {
        std::snprintf(line, sizeof line, "%zu TLES   \xC2\xB7   FIRST %04d-%02d-%02d   \xC2\xB7   60 S STEP",
                      session.importedTles.size(), epoch.year, epoch.month, epoch.day);
        return line;
    }
    // Seconds truncated: the line names the whole second the epoch falls in.
    const double second = epoch.second;
    const int wholeSecond = (second >= 0.0 && second < 61.0) ? static_cast<int>(second) : 0;
    // The span flown: 72 hours, or where SGP4 stopped the run.
    char span[48] = "72 H";
    const BenchmarkResult& benchmark = session.benchmark;
    if (!benchmark.rows.empty() && !benchmark.error.empty()) {
        std::snprintf(span, sizeof span, "STOPPED AT %.1f H", benchmark.rows.back().time / 3600.0);
    }
    std::snprintf(line, sizeof line,
                  "TLE EPOCH %04d-%02d-%02d %02d:%02d:%02d UTC   \xC2\xB7   %s   \xC2\xB7   60 S STEP   \xC2\xB7   BSTAR %.4e",
                  epoch.year, epoch.month, epoch.day, epoch.hour, epoch.minute, wholeSecond, span, session.benchmark.bstar);
    return line;
}

// [SECTION] Paths, import and commands

const char* IssTlePath() {
    // Rebuilt on every call so the text follows the executable's folder; main thread only.
    static std::string path;
    path = (platform::ExecutableFolder() / "data" / "tle" / "iss_25544.tle").string();
    return path.c_str();
}

std::string TleHistoryPath() {
    return (platform::ExecutableFolder() / "data" / "tle" / "zarya" / "zarya.txt").string();
}

void TakeValidationLinkEnd(ValidationSession& session) {
    std::string sentence;
    if (ui::TakeWebLinkEnd(session.about.link, sentence)) session.linkMessage = sentence;
}

void ClearValidationResults(ValidationSession& session) {
    session.benchmarkOk = false;
    session.forwardPredictionOk = false;
    session.checkCaseOk = false;
    session.exportMessage.clear();
}

void ImportTleWithDialog(GLFWwindow* window, ValidationSession& session) {
    const std::string folder = (platform::ExecutableFolder() / "data" / "tle").string();
    platform::AskFileChooser(
        session.chooser,
        platform::OpenFileRequest(window, "Import TLE", "TLE Files (*.tle, *.txt)", "*.tle;*.txt", folder.c_str()),
        ValidationChooser_Import);
}

bool TakeValidationChooser(ValidationSession& session) {
    platform::FileChooserAnswer answer;
    int32_t purpose = 0;
    if (!platform::TakeFileChooserAnswer(session.chooser, answer, purpose)) return false;
    if (purpose == ValidationChooser_Import && answer.chosen) StartValidationTleImport(session, answer.path);
    if (purpose == ValidationChooser_Import && !answer.notOpened.empty()) {
        // Said as a file that could not be read, in place of what the last import said.
        TleHistoryRead read;
        read.error = answer.notOpened;
        LandTleHistoryRead(answer.path, read, session);
    }
    if (purpose == ValidationChooser_Export && answer.chosen) StartChosenValidationExport(session, answer.path);
    // A chooser that failed is said where its purpose is said, never as a cancel; what was imported stays.
    if (purpose == ValidationChooser_Import && !answer.failed.empty()) {
        session.status = answer.failed;
        session.statusWarns = true;
    }
    if (purpose == ValidationChooser_Export && !answer.failed.empty()) session.exportMessage = answer.failed;
    session.exportWaiting = nullptr;  // a cancelled export's writer and its copy are let go
    return true;
}

void StartValidationTleImport(ValidationSession& session, const std::string& path) {
    platform::LeaveRead(session.importing);
    session.importing = platform::StartReadBesideFrame<TleHistoryRead>(path, ReadTleHistoryFile);
}

bool TakeValidationTleImport(ValidationSession& session) {
    if (!session.importing) return false;
    TleHistoryRead read;
    if (!platform::TakeFinishedRead(*session.importing, read)) return false;
    const std::string path = session.importing->path;
    session.importing.reset();  // finished: its thread is joined at once
    if (LandTleHistoryRead(path, read, session)) ClearValidationResults(session);
    return true;
}

void ApplyValidationDevRoute(const std::string& route, ValidationSession& session) {
    if (route == "validation:nasa") {
        if (StartCheckCase09(session)) session.page = ValidationPage_CheckCase;
    } else if (route == "validation:iss") {
        if (ImportTleFile(IssTlePath(), session)) BenchmarkImportedTle(session);
    } else if (route == "validation:iss:decay") {
        // The station's set with a drag term no orbit survives: SGP4 stops the run long before 72 hours.
        if (ImportTleFile(IssTlePath(), session)) {
            engine::tle::TleRecord& tle = session.importedTles.front();
            tle.bstar = kDecayingBstar;
            std::memcpy(tle.line1 + 53, kDecayingBstarField, 8);  // SGP4 reads the set's own text
            BenchmarkImportedTle(session);
        }
    } else if (route == "validation:forward" || route == "validation:playback") {
        if (ImportTleFile(TleHistoryPath(), session)) {
            PredictFromTleHistory(session);
            session.page = ValidationPage_Forward;
        }
    }
}

// [SECTION] Menus and tabs

// What the Validation Center's menu callbacks are given.
struct ValidationMenuData {
    bool* leave;
    ValidationSession* session;
};

void DrawValidationFileMenu(void* userData) {
    if (ui::DrawMenuItem("Back to Launcher", nullptr, false, true)) *static_cast<ValidationMenuData*>(userData)->leave = true;
}

void DrawValidationHelpMenu(void* userData) {
    if (ui::DrawMenuItem("Guide to the Validation Center", nullptr, false, true))
        OpenValidationGuide(static_cast<ValidationMenuData*>(userData)->session->about.link);
}

bool DrawPageTab(const char* identifier, float x, float y, const char* label, bool selected, bool enabled,
                 float& outWidth) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    ImVec2 labelSize;
    ui::MeasureText(labelSize, label, fonts.mono, 12.0f);
    outWidth = labelSize.x + 28.0f;
    const ImVec2 position = {x, y}, size = {outWidth, 30.0f};
    const bool clicked = ui::PlaceInvisibleButton(identifier, position, size);
    const bool hovered = enabled && ImGui::IsItemHovered();
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    const bool dark = ui::IsDarkTheme();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 end = ui::AddVec2(position, size);
    const ImVec4 idle = dark ? ImVec4(0.22f, 0.32f, 0.38f, 1) : ImVec4(0.753f, 0.78f, 0.80f, 1);
    ImVec4 text;
    if (selected) {
        ui::FillRect(drawList, position, end, dark ? ImVec4(1, 1, 1, 1) : ImVec4(0.031f, 0.031f, 0.031f, 1), 3.0f);
        text = dark ? ImVec4(0.031f, 0.031f, 0.031f, 1) : ImVec4(1, 1, 1, 1);
    } else {
        const ImVec4 hoveredOutline = dark ? ImVec4(0.25f, 0.34f, 0.40f, 1) : ImVec4(0.478f, 0.478f, 0.447f, 1);
        ui::StrokeRect(drawList, position, end, hovered ? hoveredOutline : idle, 3.0f);
        text = enabled ? ui::MutedTextColor() : idle;
    }
    ui::DrawCenteredText(position, size, label, text, fonts.mono, 12.0f);
    return clicked && enabled;
}

// [SECTION] One frame

static void DrawPlaybackPlaceholder(float left, float right, float top, float bottom) {
    const float height = std::min(160.0f, bottom - top);
    if (height <= 0.0f) return;
    ui::FillRect(ImGui::GetWindowDrawList(), {left, top}, {right, top + height},
                 GetValidationColor(ValidationColor_HeaderBand), 3.0f);
    ui::DrawWrappedText({left + 20.0f, top + 20.0f}, right - left - 40.0f,
                        "The playback of the two runs side by side, in 3D and on a map, is not built yet.",
                        ui::MutedTextColor(), ui::GetUiFonts().dense, 14.0f, 1.35f);
}

static void DrawResultTabs(ValidationSession& session, float left, float right, float tabTop, int32_t& page) {
    struct Tab { const char* identifier; const char* label; bool enabled; int32_t page; };
    const Tab tabs[4] = {{"##vc_tab_benchmark", "BENCHMARK VS SGP4", session.benchmarkOk, ValidationPage_Benchmark},
                         {"##vc_tab_forward", "FORWARD PREDICTION", session.forwardPredictionOk, ValidationPage_Forward},
                         {"##vc_tab_playback", "VALIDATION VISUALISATION", session.benchmarkOk, ValidationPage_Playback},
                         {"##vc_tab_checkcase", "NASA CHECK-CASE", true, ValidationPage_CheckCase}};
    float x = left;
    float lastRight = left;
    for (const Tab& tab : tabs) {
        float width = 0.0f;
        if (DrawPageTab(tab.identifier, x, tabTop, tab.label, page == tab.page, tab.enabled, width)) {
            if (tab.page != ValidationPage_CheckCase) page = tab.page;
            else if (session.checkCaseOk || StartCheckCase09(session)) page = tab.page;
        }
        lastRight = x + width;
        x += width + 8.0f;
    }
    const std::string info = ValidationInfoLine(session, page);
    if (info.empty()) return;
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    ImVec2 size;
    ui::MeasureText(size, info.c_str(), fonts.mono, 12.0f);
    const float infoLeft = right - size.x;
    // Left out, never shortened, when it would crowd the tabs.
    if (infoLeft > lastRight + 24.0f)
        ui::DrawTextAt({infoLeft, tabTop + (30.0f - size.y) * 0.5f}, info.c_str(), ui::MutedTextColor(), fonts.mono, 12.0f);
}

bool DrawValidationPage(GLFWwindow* window, ValidationSession& session) {
    bool leave = false;
    ValidationMenuData menuData{&leave, &session};
    ui::AppMenuSet menus{};
    menus.menus[ui::AppMenu_File] = DrawValidationFileMenu;
    menus.menus[ui::AppMenu_Help] = DrawValidationHelpMenu;
    menus.userData = &menuData;
    menus.hideUnavailableMenus = false;
    menus.about = &session.about;

    TakeValidationChooser(session);    // the chooser's answer, once it has come, starts its file's read or write
    TakeValidationTleImport(session);  // a TLE file read beside the frames lands once its read is done
    int32_t& page = session.page;
    const bool hasResults = ValidationHasResults(session);
    if (hasResults) page = SelectValidationPage(page, session);

    ValidationBarItem items[kMaxValidationBarItems];
    const int32_t itemCount = MakeValidationBarItems(session, page, items);
    ui::TopBarTab bar[kMaxValidationBarItems];
    for (int32_t i = 0; i < itemCount; ++i) bar[i] = {items[i].identifier, items[i].label, false, true, items[i].tooltip};
    const std::string context = ValidationContextLine(session, page);
    // A guide that did not open is said beside HOW TO READ THIS and on the status line.
    TakeValidationLinkEnd(session);
    LandValidationExport(session);
    const bool linkFailed = !session.linkMessage.empty();
    // While a TLE file is on its way, the status line names it; else a guide that did not open.
    const std::string importing =
        session.importing ? std::filesystem::path(session.importing->path).filename().string() : std::string();
    const char* statusLabel = session.importing ? "IMPORTING" : linkFailed ? "NOT OPENED" : "VALIDATION";
    const char* statusText = session.importing ? importing.c_str()
                             : linkFailed      ? session.linkMessage.c_str()
                                               : "Compare Tavrin against SGP4 and against NASA.";
    const ui::TopBarResult top = ui::DrawScreenFrame("VALIDATION CENTER", context.c_str(), nullptr, bar, itemCount,
                                                     statusLabel, statusText, menus, session.linkMessage.c_str());
    if (top.backRequested) leave = true;
    if (top.tabClicked >= 0 && top.tabClicked < itemCount) {
        switch (items[top.tabClicked].code) {
        case 0: ClearValidationResults(session); break;
        case 1: ImportTleWithDialog(window, session); break;
        case 2: ExportPageCsv(window, session, page); break;
        case 3: ExportVettingCsv(window, session); break;
        default: OpenValidationGuide(session.about.link); break;
        }
    }

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float width = viewport ? viewport->WorkSize.x : ImGui::GetIO().DisplaySize.x;
    const float contentTop = ui::ScreenContentTop();
    const float contentBottom = ui::ScreenContentBottom();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    ui::BeginOverlayWindow("##tavrin_validation_page", {0.0f, contentTop}, {width, contentBottom - contentTop}, 0.0f,
                           false);
    const float left = 32.0f, right = width - 32.0f;
    // What the frame's commands changed shows from here on: a tab that ran the check case draws it now.
    if (!ValidationHasResults(session)) {
        DrawValidationStartPage(window, session, left, right, contentTop, contentBottom, page);
    } else {
        const float tabTop = contentTop + 20.0f;
        DrawResultTabs(session, left, right, tabTop, page);
        const float pageTop = tabTop + 46.0f, pageBottom = contentBottom - 16.0f;
        bool guideAsked = false;
        switch (page) {
        case ValidationPage_Forward: guideAsked = DrawForwardPrediction(session, left, right, pageTop, pageBottom); break;
        case ValidationPage_Playback: DrawPlaybackPlaceholder(left, right, pageTop, pageBottom); break;
        case ValidationPage_CheckCase: guideAsked = DrawCheckCaseResult(session, left, right, pageTop, pageBottom); break;
        default: guideAsked = DrawBenchmarkResult(session, left, right, pageTop, pageBottom); break;
        }
        if (guideAsked) OpenValidationGuide(session.about.link);
    }
    ui::EndOverlayWindow();
    ImGui::PopStyleVar(2);
    return leave;
}

// [SECTION] The loop

bool RunValidationCenter(GLFWwindow* window, ValidationSession& session) {
    const platform::OwnCodeOnWindowThread mark;
    ClearValidationResults(session);
    session.about = {};  // a link of an earlier visit is no news on this one
    session.linkMessage.clear();
    if (ui::DevCaptureEnabled()) ApplyValidationDevRoute(ui::DevScreen(), session);
    bool leave = false;
    // Nothing the Center holds is work a close would lose: from any of its boxes it closes the window.
    while (!leave && ui::AnswerCloseRequest(window, ui::CloseBox_None, false) != ui::CloseMeaning_Close) {
        ui::BeginUiFrame(&session.chooser);
        leave = DrawValidationPage(window, session);
        ui::EndUiFrame(window, "validation");
    }
    // The Center is left, or the window is closing: a chooser still up is ended, a TLE file still on its
    // way is no longer wanted, and the disk is never waited for.
    platform::EndFileChooser(session.chooser);
    session.exportWaiting = nullptr;
    platform::LeaveRead(session.importing);
    return leave;
}

}  // namespace tavrin::validation
