// The window's end once the engineer closed it on a screen (the launcher, the Composer, the Validation
// Center) or quit a mission: one bound (ui::ExitSaveSeconds) from the engineer's click, whichever road
// led there (ui/window_end_wait.h). A write still on its way that the screen behind did not wait for (the
// Validation Center's export, kept across its visits) is waited for within that bound as a mission's
// export is, the window drawing on, its box saying what it waits for; at the bound it is let go (the
// child it runs ended) and said as its writer saw its file, in the log and in the box for the frames the
// bound leaves to it. Nothing is waited for once the engineer quit without waiting.
#pragma once

struct GLFWwindow;

namespace tavrin::platform {
struct ExportBesideFrame;
}

namespace tavrin::app {

// Begins the window's end at the click when no road began it (the click came in the latest frame of the
// screen that closed), then waits for `exporter` as above. Main thread, with the window and the
// interface still up; returns at once when nothing is on its way.
void WaitForWritesAtWindowEnd(GLFWwindow* window, platform::ExportBesideFrame& exporter);

}  // namespace tavrin::app
