#include "files/run_set_aside.h"

#include <cstdio>
#include <string>

#include "files/damaged_copy.h"
#include "files/run_read.h"

namespace tavrin::files {

void SetDamagedFileAside(RunStore& store) {
    if (!store.damagedFile) return;
    const std::string path = RunsFileIn(store.runsFolder);
    std::string aside;
    const DamagedCopyResult kept = KeepDamagedCopy(path, aside);
    if (kept == DamagedCopy_Kept) {
        std::fprintf(stderr, "[RealWorld] The runs file %s could not be read whole; it was kept as %s.\n",
                     path.c_str(), aside.c_str());
    }
    if (kept != DamagedCopy_NotKept) store.damagedFile = false;  // kept, or gone meanwhile: nothing left to keep
}

}  // namespace tavrin::files
