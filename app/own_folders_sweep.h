// What saves and prints killed mid-way (the program killed, or never back from a disk that hung) left in
// the folders the program writes its own files into: the temporary files of its saves in the texture
// cache, the settings folder, the Sessions and Scenarios folders (and the models folders beside their
// files) and each mission's folder under Runs, and the private folders of its PDF prints in the temporary
// folder (the page, the browser's profile and its print). Each save clears the stale ones of the folder
// it writes in, but a folder the program seldom writes again (a cache entry made once, a session saved
// once) would keep a large one for good. At start the program's own folders are swept beside the frame,
// on the read beside the frame the program has (platform/read_beside_frame.h): a disk that does not answer
// never holds the window. Only the program's own, by their names, and only what the save's rule takes for
// stale is removed (platform/atomic_target.h, platform/private_folder.h: unheld, untouched for a minute),
// never another running window's save or print in progress.
//
// A session whose save did not land is said on its mission's card at the next start: the sweep's finding
// of the temporary file its save left, or the note the window's end left of a save it let go (beside the
// settings, where a home whose documents stopped may still answer), which the sweep takes in. The note's
// line of a session stays until a save of it lands or its mission is removed from the list (the list
// forgets it: screens::ForgetRecentSaveNotLanded), so a start killed or closed before the card was shown
// loses nothing. The note is changed under the lock of the settings' folder, read again under it: two
// windows ending together keep both their lines.
#pragma once
#include <string>

namespace tavrin::app {

// Starts the sweep; the folders are found on its thread. Main thread, once, as the window opens.
void StartOwnFoldersSweep();
// At the program's end: a sweep finished is freed, one still waiting on the disk is left to its thread
// (the program then ends without its teardown). Never waits.
void EndOwnFoldersSweep();
// The window's end let the save of `sessionPath` go unlanded (`cannotTell`: its rename had not come
// back): noted for the next start, on a thread of its own. Main thread; never waits.
void NoteSaveNotLanded(const std::string& sessionPath, bool cannotTell);
// The note's line of `sessionPath` removed, the same way (the list forgot it). Main thread; never waits.
void ForgetSaveNotLanded(const std::string& sessionPath);
// Waits until the note's changes asked so far are made (tests, and callers that may wait).
void WaitForSavesNotLandedNote();

}  // namespace tavrin::app
