// A runs file that could not be read whole is kept aside before the store writes a new one.
#pragma once
#include "files/run_store.h"

namespace tavrin::files {

// When `store.damagedFile`: moves its runs.json to "runs.json.damaged", else "runs.json.damaged-2",
// "-3", ..., never replacing one kept earlier, with a log line; the flag clears once it is kept (or
// gone meanwhile) and stays set when it could not be moved. Called under the runs file's lock.
void SetDamagedFileAside(RunStore& store);

}  // namespace tavrin::files
