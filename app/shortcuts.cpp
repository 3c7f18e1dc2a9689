#include "app/shortcuts.h"

#include <algorithm>

#include "app/tick_schedule.h"

namespace tavrin::app {

ShortcutActions DecideShortcuts(const ShortcutInput& input, ShortcutLatches& latches) {
    ShortcutActions actions{};

    // Esc acts even while the interface holds the keyboard.
    const bool escapeWentDown = input.down[ShortcutKey_Escape] && !latches.down[ShortcutKey_Escape];
    latches.down[ShortcutKey_Escape] = input.down[ShortcutKey_Escape];

    // The keys down are the cover's or the popup's: the latches take them as they are, so that a key held
    // on from here (the Esc that closed a menu or cancelled a chooser) is not seen going down on the first
    // frame the workspace has the keys again.
    if (input.covered || input.popupOpen) {
        for (int key = ShortcutKey_C; key < ShortcutKey_Count; ++key) latches.down[key] = input.down[key];
        actions.closePopup = escapeWentDown && input.popupOpen && !input.covered;
        return actions;
    }

    if (escapeWentDown) {
        // Esc is the reflex that closes a dialog: on the exit prompt it never quits.
        if (input.exitPromptOpen) actions.cancelExitPrompt = true;
        else if (input.presentationMode) actions.leavePresentation = true;
        else actions.requestClose = true;
    }

    if (input.interfaceWantsKeyboard) {
        for (int key = ShortcutKey_C; key < ShortcutKey_Count; ++key) latches.down[key] = false;
        return actions;
    }

    bool went[ShortcutKey_Count] = {};
    for (int key = ShortcutKey_C; key < ShortcutKey_Count; ++key) {
        went[key] = input.down[key] && !latches.down[key];
        latches.down[key] = input.down[key];
    }
    actions.cycleCamera = went[ShortcutKey_C];
    actions.nextViewTarget = went[ShortcutKey_Tab];
    for (int i = 0; i < 6; ++i)
        if (went[ShortcutKey_1 + i]) actions.fixedCameraMode = 3 + i;  // the last one down wins
    actions.togglePause = went[ShortcutKey_P];
    // Every press acts, also several between two frames.
    actions.warpUps = went[ShortcutKey_Equal] ? std::max(1, input.presses[ShortcutKey_Equal]) : 0;
    actions.warpDowns = went[ShortcutKey_Minus] ? std::max(1, input.presses[ShortcutKey_Minus]) : 0;
    actions.togglePrediction = went[ShortcutKey_V];
    actions.togglePathsFlown = went[ShortcutKey_H];
    actions.toggleJ2 = went[ShortcutKey_J];
    actions.restartRun = went[ShortcutKey_F];
    return actions;
}

double ApplyWarpKeys(double warp, int32_t doublings, int32_t halvings) {
    for (int32_t i = 0; i < doublings; ++i) warp = ClampTimeWarp(warp * 2.0);
    for (int32_t i = 0; i < halvings; ++i) warp = ClampTimeWarp(warp * 0.5);
    return warp;
}

}  // namespace tavrin::app
