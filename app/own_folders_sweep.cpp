#include "app/own_folders_sweep.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/text_field.h"
#include "files/pdf_print.h"
#include "platform/atomic_target.h"
#include "platform/folders.h"
#include "platform/private_folder.h"
#include "platform/read_beside_frame.h"
#include "render/image/texture_loader.h"

namespace tavrin::app {
namespace {

namespace fs = std::filesystem;

platform::ReadBesideFramePtr<int>& Sweep() {
    static platform::ReadBesideFramePtr<int> sweep;
    return sweep;
}

// Every folder of the program's own that its saves write in: the cache and settings folders, the
// Sessions and Scenarios folders with the models folders beside their files, and each mission's folder
// under Runs. Named only: a folder not there holds nothing to sweep, and none is made.
std::vector<fs::path> OwnFolders() {
    std::vector<fs::path> folders = {platform::CacheFolder(), render::TextureCacheFolder(), platform::AppDataFolder()};
    for (const char* documents : {platform::kSessionsFolder, platform::kScenariosFolder}) {
        const fs::path folder = platform::DocumentsFolderName(documents);
        folders.push_back(folder);
        folders.push_back(folder / "models");
    }
    std::error_code error;
    for (fs::directory_iterator runs(platform::DocumentsFolderName(platform::kRunsFolder), error), end;
         !error && runs != end; runs.increment(error)) {
        // A link is no folder of the program's own; the sweep goes nowhere through one.
        if (runs->is_directory(error) && !runs->is_symlink(error)) folders.push_back(runs->path());
    }
    return folders;
}

// On the sweep's thread. The log says what was removed, as a save that sweeps would not.
int SweepOwnFolders() {
    int removed = 0;
    for (const fs::path& folder : OwnFolders()) {
        const int here = platform::RemoveStaleAtomicTemporaries(folder.string(), platform::kStaleTemporarySeconds);
        if (here > 0)
            std::fprintf(stderr, "[Files] Removed %d temporary file%s that an unfinished save left in %s.\n", here,
                         here == 1 ? "" : "s", engine::core::QuotedForSentence(folder.string()).c_str());
        removed += here;
    }
    const int prints = platform::RemoveStalePrivateFolders(files::kPdfPrintFolderKind, platform::kStaleTemporarySeconds);
    if (prints > 0)
        std::fprintf(stderr, "[Files] Removed %d folder%s that an unfinished PDF print left in %s.\n", prints,
                     prints == 1 ? "" : "s", engine::core::QuotedForSentence(platform::TemporaryFolder()).c_str());
    return removed + prints;
}

}  // namespace

void StartOwnFoldersSweep() {
    if (Sweep()) return;
    Sweep() = platform::StartReadBesideFrame<int>(std::string(), [](const std::string&) { return SweepOwnFolders(); });
}

void EndOwnFoldersSweep() { platform::LeaveRead(Sweep()); }

}  // namespace tavrin::app
