// The Scenario Composer's own interface state: the step shown, the create dialog, the body editor's
// tab, the measured page heights and the messages the forms show. One record for the whole screen,
// so every function that reads or writes it takes it explicitly; the screen flow owns the one the
// program uses and tests make their own.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tle/tle.h"
#include "files/scenario_read_worker.h"
#include "mission/composition.h"
#include "mission/real_world_missions.h"
#include "platform/atomic_target.h"
#include "platform/file_chooser.h"
#include "platform/read_beside_frame.h"
#include "ui/help_about.h"

struct GLFWwindow;

namespace tavrin::screens::composer {

constexpr int32_t kComposerStepCount = 5;
constexpr int32_t kEditorTabCount = 3;

enum ComposerStepIndex : int32_t {
    ComposerStep_Mission = 0,
    ComposerStep_Environment = 1,
    ComposerStep_Vehicles = 2,
    ComposerStep_Models = 3,
    ComposerStep_Review = 4,
};

// The top bar's tabs, in their order.
enum ComposerControl : int32_t {
    ComposerControl_None = -1,
    ComposerControl_Open = 0,
    ComposerControl_Save = 1,
    ComposerControl_Launch = 2,
};

// What waits for the save on its way (screens/composer/composer_save.h) and goes ahead once it lands.
enum ComposerAfterSave : int32_t {
    ComposerAfterSave_None = 0,
    ComposerAfterSave_Leave,   // back to the launcher
    ComposerAfterSave_Close,   // the window closes (within the end's bound)
    ComposerAfterSave_Load,    // another scenario file replaces the draft
    ComposerAfterSave_Create,  // the mission is launched
};

// What the Composer's file chooser was asked for.
enum ComposerChooser : int32_t {
    ComposerChooser_Save = 1,   // SAVE: where the draft is saved
    ComposerChooser_Open,       // OPEN…: a scenario file to replace the draft
    ComposerChooser_Tle,        // IMPORT TLE FILE...: a file of TLEs for a craft's orbit
    ComposerChooser_Model,      // CHOOSE...: a model file for a craft
};

// What the save's thread hands back.
struct ComposerSaveLanded {
    bool saved = false;
    std::string message;     // why not, one sentence
    std::string leftBehind;  // the models the save left where they are, and why
};

// The Composer's save on its way: the scenario as it was saved (the thread writes a copy of its own),
// and the thread writing it.
struct ComposerSave {
    std::string path;
    std::shared_ptr<const mission::ScenarioDescription> scenario;
    // What the thread saw of the file as it wrote it (whether one stood before anything was written, how
    // far its write went): read by a window that ends before the disk finished, to say what the file holds.
    std::shared_ptr<platform::AtomicWriteNote> note = std::make_shared<platform::AtomicWriteNote>();
    std::string savedText;  // the draft's inputs as saved: the draft is clean against it once it lands
    platform::ReadBesideFramePtr<ComposerSaveLanded> job;
};

// The body editor's tabs; tab 1 is BODY for a celestial body and VEHICLE for a vehicle.
enum EditorTabIndex : int32_t {
    EditorTab_Placement = 0,
    EditorTab_Body = 1,
    EditorTab_Model = 2,
};

struct ComposerScreenState {
    int32_t step = 0;                      // 0..4; reset to 0 on every visit
    int32_t lastShownStep = -1;            // step of the previous frame; -1 scrolls the page to its top
    bool createModalOpen = false;          // the create-mission dialog is open
    GLFWwindow* window = nullptr;          // owner of the file dialogs
    float stepHeights[kComposerStepCount] = {};   // content height of each page, previous frame
    int32_t editorTab = EditorTab_Placement;      // survives visits
    float editorTabHeights[kEditorTabCount] = {420.0f, 420.0f, 420.0f};
    char composerMessage[256] = {};        // last refusal to add or copy a craft
    char placementMessage[256] = {};       // last refusal of a placement
    char modelMessage[256] = {};           // last refusal of a model file
    char tleMessage[512] = {};             // outcome of the last TLE import, paste or choice
    char openMessage[640] = {};            // why the last scenario file chosen could not be opened
    char saveMessage[512] = {};            // models the last save left where they are, and why
    // The top bar's control whose last use failed (ComposerControl), said beside it and on the status
    // line until that control, or another, is used again; ComposerControl_None when none.
    int32_t failedControl = -1;
    bool tleMessageIsError = false;
    // A step-attempts number typed that is no number ("nan", "inf"): the draft's whole number cannot
    // hold it and keeps the one before, while the field shows what was typed and why it was not taken.
    // Until a number is typed or the draft is replaced, the Review refuses the draft with that sentence
    // and the save does not write it (RefusedEntryProblem).
    bool stepAttemptsRefused = false;
    double stepAttemptsTyped = 0.0;
    std::vector<engine::tle::NamedTle> tleChoices;  // satellites offered for choice
    int32_t tleChoiceBody = -1;            // the body the choices belong to
    // A TLE file on its way to a craft's orbit (the TLE form's IMPORT TLE FILE...), read beside the
    // frame; null when none. tleImportBody is the craft it is for, kept pointing at it as bodies before
    // it are removed, and -1 once it is removed itself.
    platform::ReadBesideFramePtr<mission::TleFileRead> tleImporting;
    int32_t tleImportBody = -1;
    // A model file on its way to a craft (the 3D MODEL tab's CHOOSE...), measured beside the frame; null
    // when none. modelCheckBody is the craft it is for, kept as tleImportBody is.
    platform::ReadBesideFramePtr<mission::CustomModelMeasure> modelChecking;
    int32_t modelCheckBody = -1;
    // What the launcher's TLE import left out of this draft, shown with the TLE form's note until the
    // draft's bodies change (importNoticeBodies is their fingerprint when it was handed over).
    std::string importNotice;
    uint64_t importNoticeBodies = 0;
    float reviewRowHeight = 52.0f;
    // The question asked before a modified draft would be lost (leaving, or closing the window).
    bool discardPromptOpen = false;
    bool closeAfterDiscard = false;        // the question came from the window's close button
    bool discardClosedAgain = false;       // and the window was closed again on it: the question says it waits
    bool loadAfterDiscard = false;         // the question came from opening another scenario file
    std::string cleanDraftText;            // the draft's scenario text when it was last saved or opened
    bool cleanDraftKnown = false;          // cleanDraftText holds a saved or opened draft
    bool scrollToEnd = false;              // developer captures: the page stays scrolled to its end
    bool scrollEditorToEnd = false;        // developer captures: the page shows the columns from their top,
                                           // the body editor's fields scrolled to their end
    ui::AboutBoxState about{};             // closed on every visit, with the web link last opened
    std::string linkMessage;               // why that link did not open; empty when it did
    files::ScenarioReadWorkerPtr loading;  // a scenario file on its way into the draft; null when none
    // The draft's inputs as they stood when that file was asked for: the engineer's word to replace
    // the draft covers that draft, not what was edited while the file was read.
    std::string loadingOver;
    std::unique_ptr<ComposerSave> saving;  // the draft on its way to a scenario file; null when none
    int32_t afterSave = ComposerAfterSave_None;  // ComposerAfterSave: what waits for it
    std::chrono::steady_clock::time_point closeAsked{};  // the close request it waits with: the end's bound
    double longestFrameSeconds = 0.0;      // the longest frame since then: the end needs a few after the wait
    std::chrono::steady_clock::time_point lastFrame{};
    // The file chooser up beside the frame (its purpose a ComposerChooser); the craft a TLE or model file
    // is chosen for; and what goes ahead once the file chosen to save in is saved (ComposerAfterSave: the
    // discard question's SAVE…).
    platform::FileChooser chooser;
    int32_t chooserBody = -1;
    int32_t afterChosenSave = ComposerAfterSave_None;
    // Why the last chooser was closed for the engineer (what it was asked for went: the draft replaced,
    // the craft removed); shown on the status line until the next chooser answers or the draft changes.
    std::string chooserClosed;
    bool chooserFailed = false;  // `chooserClosed` says a chooser that failed (it never opened, or crashed)
};

// Resets what starts fresh on every visit: the step, the shown step, the dialogs, the form messages
// and the TLE choices.
void ResetComposerVisit(ComposerScreenState& state);

// Empties the form messages, withdraws the TLE choices and lets go of a TLE file and a model file on
// their way (never waiting for them): they are about bodies of one draft.
void ForgetDraftMessages(ComposerScreenState& state);

// Empties a message field.
inline void ClearMessage(char* message) { message[0] = '\0'; }

}  // namespace tavrin::screens::composer
