// The cover over a screen while its file chooser is up (platform/file_chooser.h): the chooser is a
// window of its own beside Tavrin's, so the screen that asked draws on, dimmed and saying what is being
// chosen, and takes no input until the chooser answers: nothing the engineer does there may change what
// the answer will land in. The cover says what is waited for (the folder the chooser opens in, the
// chooser's window, the file chosen being looked at) and offers CANCEL, and Esc, at each: the disk may
// never answer. Drawn by BeginUiFrame (ui/ui_frame.h) for the screen that passes its chooser.
#pragma once
#include <string>

#include "platform/file_chooser.h"

namespace tavrin::ui {

// "Choose the file to open in the "Open Scenario" window." (or "...where to save..."), or what the disk
// is doing while the chooser's thread waits on it.
std::string FileChooserCoverSentence(const platform::FileChooser& chooser);

// Before the interface's new frame: the input queued for it is dropped, and what was held is let go.
// True when that input held Esc pressed, or a press on the cover's CANCEL as last drawn.
bool HoldInputFromCoveredScreen();

// After the new frame: the frame's input is the cover's (the shell's camera and keys leave it too), and
// the cover is drawn over everything in the window.
void CoverForFileChooser(const platform::FileChooser& chooser);

}  // namespace tavrin::ui
