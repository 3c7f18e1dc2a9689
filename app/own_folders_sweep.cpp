#include "app/own_folders_sweep.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/text_field.h"
#include "files/pdf_print.h"
#include "files/whole_file.h"
#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/folders.h"
#include "platform/private_folder.h"
#include "platform/read_beside_frame.h"
#include "render/image/texture_loader.h"
#include "screens/recent/recent_missions.h"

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

// The note the window's end leaves of the sessions it let go unwritten, beside the settings: one line a
// session, "Session=<path>", or "SessionCannotTell=<path>" when its rename had not come back.
constexpr const char* kNotLandedNoteName = "saves_not_landed.txt";
constexpr const char* kNotLandedLine = "Session=";
constexpr const char* kCannotTellLine = "SessionCannotTell=";
constexpr uint64_t kMostNoteBytes = 1u << 20;

// On the sweep's thread: what the end noted goes to the launcher's cards, and the note goes (said once).
void TakeInNotLandedNote() {
    const std::string note = (platform::AppDataFolder() / kNotLandedNoteName).string();
    std::string text;
    if (files::ReadWholeFileNoFollow(note.c_str(), text, kMostNoteBytes) != files::WholeFileResult_Read) return;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const bool cannotTell = line.rfind(kCannotTellLine, 0) == 0;
        if (cannotTell) screens::NoteRecentSaveNotLanded(line.substr(std::strlen(kCannotTellLine)), true);
        else if (line.rfind(kNotLandedLine, 0) == 0)
            screens::NoteRecentSaveNotLanded(line.substr(std::strlen(kNotLandedLine)), false);
    }
    std::error_code error;
    fs::remove(note, error);
}

// On the sweep's thread. The log says what was removed, as a save that sweeps would not; a session's
// temporary is a save of it that did not land, which the launcher says on its mission's card.
int SweepOwnFolders() {
    TakeInNotLandedNote();
    const fs::path sessions = platform::DocumentsFolderName(platform::kSessionsFolder);
    int removed = 0;
    for (const fs::path& folder : OwnFolders()) {
        std::vector<std::string> targets;
        const int here = platform::RemoveStaleAtomicTemporaries(folder.string(), platform::kStaleTemporarySeconds, targets);
        if (folder == sessions)
            for (const std::string& session : targets) screens::NoteRecentSaveNotLanded(session, false);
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

void NoteSaveNotLanded(const std::string& sessionPath, bool cannotTell) {
    if (sessionPath.empty() || sessionPath.find('\n') != std::string::npos) return;
    const std::string line = (cannotTell ? kCannotTellLine : kNotLandedLine) + sessionPath + "\n";
    // Named here, where the process's home is the one the end is about; written on a thread of its own,
    // never waited for: the window ends whether or not its folder answers.
    platform::ReadBesideFramePtr<int> write = platform::StartReadBesideFrame<int>(
        (platform::AppDataFolder() / kNotLandedNoteName).string(), [line](const std::string& note) {
            std::string text;
            if (files::ReadWholeFileNoFollow(note.c_str(), text, kMostNoteBytes) != files::WholeFileResult_Read)
                text.clear();
            if (text.find(line) != std::string::npos) return 0;
            platform::MakeFolderOf(note);
            std::string reason;
            // Unflushed: the end has no time left for the disk, and a note lost loses only the card's line.
            const platform::AtomicWriteResult written =
                platform::ReplaceFileAtomically(note, text + line, reason, platform::AtomicFlush_None);
            if (written == platform::AtomicWrite_Failed)
                std::fprintf(stderr, "[Files] The note of a save that did not land was not written to %s. %s\n",
                             engine::core::QuotedForSentence(note).c_str(), reason.c_str());
            return 0;
        });
    platform::LeaveRead(write);
}

}  // namespace tavrin::app
