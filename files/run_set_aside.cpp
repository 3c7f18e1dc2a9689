#include "files/run_set_aside.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "files/run_read.h"
#include "platform/move_without_replacing.h"

namespace tavrin::files {
namespace {

constexpr int kMostDamagedCopies = 1000;

}  // namespace

void SetDamagedFileAside(RunStore& store) {
    if (!store.damagedFile) return;
    const std::string path = (std::filesystem::path(store.runsFolder) / kRunsFileName).string();
    for (int n = 1; n <= kMostDamagedCopies; ++n) {
        const std::string aside = path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (platform::MoveWithoutReplacing(path.c_str(), aside.c_str())) {
            std::fprintf(stderr, "[RealWorld] The runs file %s could not be read whole; it was kept as %s.\n",
                         path.c_str(), aside.c_str());
            store.damagedFile = false;
            return;
        }
        if (errno == ENOENT) {  // gone meanwhile: nothing left to keep
            store.damagedFile = false;
            return;
        }
        if (errno != EEXIST) return;
    }
}

}  // namespace tavrin::files
