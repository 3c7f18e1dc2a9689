#include "app/own_folders_sweep.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/text_field.h"
#include "files/pdf_print.h"
#include "files/whole_file.h"
#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/file_lock.h"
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
// session, "Session=<path>", or "SessionCannotTell=<path>" when its rename had not come back. It stays
// until a save of that session lands or its mission is removed from the list: a start killed or closed
// before its card was shown loses none of it.
constexpr const char* kNotLandedNoteName = "saves_not_landed.txt";
constexpr const char* kNotLandedLine = "Session=";
constexpr const char* kCannotTellLine = "SessionCannotTell=";
constexpr uint64_t kMostNoteBytes = 1u << 20;

// On the sweep's thread: what the end noted goes to the launcher's cards; the note stays.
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
}

// The note's text with a change made: the text to write, or the same text when nothing changes.
using NoteChange = std::function<std::string(const std::string& text)>;

// Several windows of the user end and start against the one note: each change is made under the lock
// the settings' folder's files share (platform/file_lock.h), on the note read again under it, and
// written through a temporary file and a rename. Without the lock nothing is written.
void ChangeNoteUnderLock(const std::string& note, const NoteChange& change) {
    platform::MakeFolderOf(note);
    const platform::ScopedFileLock lock(note, platform::kFileLockWaitSeconds);
    std::string reason = lock.reason;
    std::string text;
    if (lock.held) {
        const files::WholeFileResult read = files::ReadWholeFileNoFollow(note.c_str(), text, kMostNoteBytes);
        // A note that cannot be read whole is never written over: the lines it holds would go.
        if (read == files::WholeFileResult_Missing) text.clear();
        else if (read != files::WholeFileResult_Read) reason = files::WholeFileProblem(read, kMostNoteBytes);
        if (read == files::WholeFileResult_Read || read == files::WholeFileResult_Missing) {
            const std::string changed = change(text);
            if (changed == text) return;
            // Unflushed: the end has no time left for the disk, and a note lost loses only the card's line.
            if (platform::LockStillHolds(lock.lock, note, reason) &&
                platform::ReplaceFileAtomically(note, changed, reason, platform::AtomicFlush_None) !=
                    platform::AtomicWrite_Failed)
                return;
        }
    }
    std::fprintf(stderr, "[Files] The note of the saves that did not land was not changed in %s. %s\n",
                 engine::core::QuotedForSentence(note).c_str(), reason.c_str());
}

// The note's changes of this process, one after another in the order asked: a forgetting asked before
// the end's note never lands after it. Each on a thread of its own, never waited for by the window;
// those finished are freed as the next is asked, and the program's end leaves the rest to their threads.
struct NoteChanges {
    std::shared_future<void> last;
    std::vector<platform::ReadBesideFramePtr<int>> onTheirWay;
};
NoteChanges& Changes() {
    static auto* changes = new NoteChanges();  // never freed: a thread left to the disk may end after it
    return *changes;
}

void FreeFinishedChanges() {
    std::vector<platform::ReadBesideFramePtr<int>>& onTheirWay = Changes().onTheirWay;
    for (size_t i = onTheirWay.size(); i-- > 0;) {
        int done = 0;
        if (!platform::TakeFinishedRead(*onTheirWay[i], done)) continue;
        onTheirWay.erase(onTheirWay.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ChangeNoteBesideFrame(NoteChange change) {
    FreeFinishedChanges();
    // Named here, where the process's home is the one the change is about.
    const std::string note = (platform::AppDataFolder() / kNotLandedNoteName).string();
    auto done = std::make_shared<std::promise<void>>();
    const std::shared_future<void> before = Changes().last;
    Changes().last = done->get_future().share();
    Changes().onTheirWay.push_back(platform::StartReadBesideFrame<int>(
        note, [before, done, change = std::move(change)](const std::string& path) {
            if (before.valid()) before.wait();
            ChangeNoteUnderLock(path, change);
            done->set_value();
            return 0;
        }));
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
    // A save that lands, or a mission removed from the list, forgets its note at the next start too.
    screens::SetRecentSaveNotLandedForgotten(ForgetSaveNotLanded);
    if (Sweep()) return;
    Sweep() = platform::StartReadBesideFrame<int>(std::string(), [](const std::string&) { return SweepOwnFolders(); });
}

void EndOwnFoldersSweep() {
    platform::LeaveRead(Sweep());
    FreeFinishedChanges();
    for (platform::ReadBesideFramePtr<int>& change : Changes().onTheirWay) platform::LeaveRead(change);
    Changes().onTheirWay.clear();
}

void NoteSaveNotLanded(const std::string& sessionPath, bool cannotTell) {
    if (sessionPath.empty() || sessionPath.find('\n') != std::string::npos) return;
    const std::string line = (cannotTell ? kCannotTellLine : kNotLandedLine) + sessionPath + "\n";
    ChangeNoteBesideFrame([line](const std::string& text) {
        if (text.find(line) != std::string::npos) return text;
        return text + line;
    });
}

void ForgetSaveNotLanded(const std::string& sessionPath) {
    if (sessionPath.empty() || sessionPath.find('\n') != std::string::npos) return;
    ChangeNoteBesideFrame([sessionPath](const std::string& text) {
        std::istringstream lines(text);
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (line != kNotLandedLine + sessionPath && line != kCannotTellLine + sessionPath) kept += line + "\n";
        return kept == text ? text : kept;
    });
}

void WaitForSavesNotLandedNote() {
    const std::shared_future<void> last = Changes().last;
    if (last.valid()) last.wait();
    FreeFinishedChanges();
}

}  // namespace tavrin::app
