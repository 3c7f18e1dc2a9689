#include "files/run_set_aside.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "files/damaged_copy.h"
#include "files/run_read.h"

namespace tavrin::files {

bool SetDamagedFileAside(RunStore& store, std::string& reason) {
    if (!store.damagedFile) return true;
    const std::string path = RunsFileIn(store.runsFolder);
    std::string aside;
    const DamagedCopyResult kept = KeepDamagedCopy(path, aside);
    const int error = errno;
    if (kept == DamagedCopy_Kept) {
        std::fprintf(stderr, "[RealWorld] The runs file %s could not be read whole; it was kept as %s.\n",
                     path.c_str(), aside.c_str());
    }
    if (kept != DamagedCopy_NotKept) {
        store.damagedFile = false;  // kept, or gone meanwhile: nothing left to keep
        return true;
    }
    // Damaged, not unreadable: it was read, and what it held past its damage would be lost.
    reason = "The runs file there could not be read whole, and it was not written over since no copy of it could be "
             "kept aside. " + WhyNoDamagedCopy(error);
    return false;
}

}  // namespace tavrin::files
