// The workspace's fixed keyboard shortcuts, decided as a pure function of this
// frame's key downs and the previous frame's latches: a key acts once, on the
// frame it goes down. The frame loop carries out the returned actions. A key that
// a cover or a popup took is spent: held on after it, it does nothing until it is
// released and pressed again.
#pragma once
#include <cstdint>

namespace tavrin::app {

enum ShortcutKey : int32_t {
    ShortcutKey_Escape = 0,
    ShortcutKey_C,        // cycle camera mode
    ShortcutKey_Tab,      // next view target
    ShortcutKey_1, ShortcutKey_2, ShortcutKey_3, ShortcutKey_4, ShortcutKey_5, ShortcutKey_6,  // fixed views
    ShortcutKey_P,        // pause
    ShortcutKey_Equal,    // warp x2
    ShortcutKey_Minus,    // warp x0.5
    ShortcutKey_V,        // prediction on/off
    ShortcutKey_H,        // paths flown on/off
    ShortcutKey_J,        // J2 on/off, then restart
    ShortcutKey_F,        // restart the run
    ShortcutKey_Count
};

// Each key's down state of the previous frame; cleared at mission start.
struct ShortcutLatches { bool down[ShortcutKey_Count]; };

struct ShortcutInput {
    bool down[ShortcutKey_Count];  // this frame
    int32_t presses[ShortcutKey_Count];  // presses queued since the last frame (a key down anew counts one)
    bool interfaceWantsKeyboard;   // a text field or window takes keys
    bool presentationMode;         // Esc leaves presentation instead of closing
    bool exitPromptOpen;           // Esc closes the exit prompt (its Cancel) instead of closing
    bool covered;                  // a file chooser stands over the workspace, or it is being left: no key acts
    bool popupOpen;                // a popup (a menu, a list, a box) is open, or was as the frame began: the keys
                                   // are its, and Esc going down closes it and does nothing more
};

struct ShortcutActions {
    bool closePopup;               // Esc on an open popup: its top level closes
    bool requestClose;             // Esc outside presentation mode, with no exit prompt open
    bool cancelExitPrompt;         // Esc on the open exit prompt: quitting takes the prompt's own answer
    bool leavePresentation;        // Esc in presentation mode
    bool cycleCamera;
    bool nextViewTarget;
    int32_t fixedCameraMode;       // 3..8 for keys 1..6, 0 for none
    bool togglePause;
    int32_t warpUps;               // presses of =: each doubles the warp
    int32_t warpDowns;             // presses of -: each halves it (applied after =)
    bool togglePrediction;
    bool togglePathsFlown;
    bool toggleJ2;
    bool restartRun;
};

ShortcutActions DecideShortcuts(const ShortcutInput& input, ShortcutLatches& latches);

// The warp after so many presses of = and of -: each step is clamped to [0.125, 32768] on its own.
double ApplyWarpKeys(double warp, int32_t doublings, int32_t halvings);

}  // namespace tavrin::app
