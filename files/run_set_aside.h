// A runs file that could not be read whole is kept aside before the store writes a new one.
#pragma once
#include <string>

#include "files/run_store.h"

namespace tavrin::files {

// When `store.damagedFile`: gives the bytes of its runs.json the name "runs.json.damaged", else
// "runs.json.damaged-2", "-3", ... (KeepDamagedCopy: a second link or a copy, never over one kept
// earlier, one already holding them named again), with a log line; the file itself stays where it is
// until the write replaces it. The flag clears once it is kept (or gone meanwhile) and stays set when
// no copy could be made: then false with why in `reason` (the file is not to be written over). Once
// kept (or gone), damage a write found in the opening read's place (RunStore::damageUntold) is put in
// `notice`, naming the copy, for the engineer. Called under the runs file's lock.
bool SetDamagedFileAside(RunStore& store, std::string& reason);

}  // namespace tavrin::files
