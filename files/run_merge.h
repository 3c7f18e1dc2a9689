// Two windows on one mission share its runs.json: before a window writes it, it takes in what the
// other added since it last read or wrote the file, so neither window's runs or sequence versions are
// lost. Main thread only.
#pragma once
#include "files/run_store.h"

namespace tavrin::files {

// Merges `disk` (runs.json as it is now, read under the lock) into `store`:
// - The versions on disk keep their numbers. A version of the store's with the same steps as one on
//   disk takes that one's number; one whose number is taken on disk by other steps is numbered after
//   the highest there. The store's runs, its current version and its current run follow the new
//   numbers, so every run still names the steps it was flown with.
// - Runs are matched by their identity (RunRecord::identity), never by their figures.
// - The runs on disk stay, except those this window removed (they are in `store.runsOnDisk` but no
//   longer in `store.runs`). The store's runs that are not on disk are added, renumbered after the
//   highest there when their number is taken, except those another window removed (they are in
//   `store.runsOnDisk` but not on disk).
// - The current run is renumbered after the highest archived run when its number is taken.
void MergeRunsOnDisk(RunStore& store, const RunStore& disk);

}  // namespace tavrin::files
