#include "app/own_folders_sweep.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/text_field.h"
#include "platform/atomic_target.h"
#include "platform/folders.h"
#include "platform/read_beside_frame.h"
#include "render/image/texture_loader.h"

namespace tavrin::app {
namespace {

platform::ReadBesideFramePtr<int>& Sweep() {
    static platform::ReadBesideFramePtr<int> sweep;
    return sweep;
}

// On the sweep's thread: every folder of the program's own that its saves write in. The log says what
// was removed, as a save that sweeps would not.
int SweepOwnFolders() {
    int removed = 0;
    const std::filesystem::path folders[] = {platform::CacheFolder(), render::TextureCacheFolder(),
                                             platform::AppDataFolder()};
    for (const std::filesystem::path& folder : folders) {
        const int here = platform::RemoveStaleAtomicTemporaries(folder.string(), platform::kStaleTemporarySeconds);
        if (here > 0)
            std::fprintf(stderr, "[Files] Removed %d temporary file%s that an unfinished save left in %s.\n", here,
                         here == 1 ? "" : "s", engine::core::QuotedForSentence(folder.string()).c_str());
        removed += here;
    }
    return removed;
}

}  // namespace

void StartOwnFoldersSweep() {
    if (Sweep()) return;
    Sweep() = platform::StartReadBesideFrame<int>(std::string(), [](const std::string&) { return SweepOwnFolders(); });
}

void EndOwnFoldersSweep() { platform::LeaveRead(Sweep()); }

}  // namespace tavrin::app
