// The temporary files that saves killed mid-write left in the program's own folders (the texture cache,
// the settings folder): each save clears the stale ones of the folder it writes in, but a folder the
// program seldom writes again (a cache entry made once) would keep a large one for good. At start the
// program's own folders are swept beside the frame, on the read beside the frame the program has
// (platform/read_beside_frame.h): a disk that does not answer never holds the window. Only what the
// save's rule takes for stale is removed (platform/atomic_target.h: unlocked, untouched for a minute),
// never another running window's save in progress.
#pragma once

namespace tavrin::app {

// Starts the sweep; the folders are found on its thread. Main thread, once, as the window opens.
void StartOwnFoldersSweep();
// At the program's end: a sweep finished is freed, one still waiting on the disk is left to its thread
// (the program then ends without its teardown). Never waits.
void EndOwnFoldersSweep();

}  // namespace tavrin::app
