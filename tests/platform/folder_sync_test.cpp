// A save is on the disk when it says it is done: after the rename that completes it, the folder that
// holds the file is flushed too, by both writers (whole text and stream), through a link as well.
// Seen through the writers' own folder-flush observer, which reports each flush the real save makes
// and can make it fail or be interrupted: a failed flush after the rename is told apart from a file
// not written, and an interrupted one is tried again.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/atomic_stream.h"
#include "platform/atomic_target.h"
#include "tests/platform/file_bytes.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/streamed_save.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using tavrin::platform::testing::SaveStreamed;
using tavrin::platform::testing::ScratchFolder;

namespace {

struct FolderSync {
    std::string folder;
    int error;
    std::string fileThen;  // what the saved file held at the flush: the rename came first
};

std::vector<FolderSync> g_syncs;
std::string g_watched;  // the file whose content is noted at each flush

using tavrin::platform::testing::ReadAll;

// The results the next flushes take in place of their own (in order; none left: their own).
std::vector<int> g_injected;

int NoteSync(const std::string& folder, int error) {
    if (!g_injected.empty()) {
        error = g_injected.front();
        g_injected.erase(g_injected.begin());
    }
    g_syncs.push_back({folder, error, ReadAll(g_watched)});
    return error;
}

// Sets the observer for one scope and takes it away again, whatever the test does.
struct ObservedSyncs {
    explicit ObservedSyncs(std::vector<int> injected = {}) {
        g_syncs.clear();
        g_injected = std::move(injected);
        SetFolderSyncObserver(NoteSync);
    }
    ~ObservedSyncs() { SetFolderSyncObserver(nullptr); }
};

using tavrin::platform::testing::SaveWhole;

}  // namespace

TEST(FolderSync, EverySaveFlushesTheFolderOfTheFileItReplacedAfterTheRename) {
    ScratchFolder scratch("tavrin-folder-sync");
    const fs::path elsewhere = scratch.Path() / "elsewhere";
    fs::create_directory(elsewhere);
    std::ofstream(scratch.Path() / "old.json") << "old";
    fs::create_symlink(elsewhere / "real.json", scratch.Path() / "link.json");
    struct Case {
        const char* name;
        bool (*save)(const std::string&, const std::string&, std::string&);
        fs::path path;       // the path given to the save
        fs::path replaced;   // the file the rename lands on
    };
    const Case kCases[] = {
        {"whole text, new file", SaveWhole, scratch.Path() / "new.json", scratch.Path() / "new.json"},
        {"whole text over an old file", SaveWhole, scratch.Path() / "old.json", scratch.Path() / "old.json"},
        {"whole text through a link", SaveWhole, scratch.Path() / "link.json", elsewhere / "real.json"},
        {"stream, new file", SaveStreamed, scratch.Path() / "stream.csv", scratch.Path() / "stream.csv"},
        {"stream through a link", SaveStreamed, scratch.Path() / "link.json", elsewhere / "real.json"},
    };
    for (const Case& c : kCases) {
        const std::string text = std::string("saved by ") + c.name;
        g_watched = c.replaced.string();
        ObservedSyncs observed;
        std::string reason;
        ASSERT_TRUE(c.save(c.path.string(), text, reason)) << c.name << ": " << reason;
        ASSERT_EQ(g_syncs.size(), 1u) << c.name;
        EXPECT_EQ(g_syncs[0].folder, c.replaced.parent_path().string()) << c.name;
        EXPECT_EQ(g_syncs[0].error, 0) << c.name;
        EXPECT_EQ(g_syncs[0].fileThen, text) << c.name << ": the folder was flushed before the rename";
    }
}

TEST(FolderSync, ASaveThatFailsBeforeItsRenameFlushesNothing) {
    ScratchFolder scratch("tavrin-folder-sync-fail");
    ObservedSyncs observed;
    std::string reason;
    EXPECT_FALSE(SaveWhole((scratch.Path() / "none" / "x.json").string(), "x", reason));
    EXPECT_FALSE(SaveStreamed((scratch.Path() / "none" / "x.csv").string(), "xyz", reason));
    EXPECT_TRUE(g_syncs.empty());
}

// Once the rename has landed the file holds the new bytes, whatever the flush of its folder says: a
// flush the disk fails (EIO) is told apart from a file not written, by every writer; one a signal
// interrupts (EINTR) is made again and the save is done.
TEST(FolderSync, AFlushAfterTheRenameThatFailsIsToldApartAndAnInterruptedOneIsTriedAgain) {
    ScratchFolder scratch("tavrin-folder-sync-fault");
    const fs::path path = scratch.Path() / "saved.json";
    g_watched = path.string();
    struct Case {
        const char* name;
        std::vector<int> injected;
        AtomicWriteResult result;
        size_t flushes;
    };
    const Case kCases[] = {
        {"the disk fails the flush", {EIO}, AtomicWrite_Unconfirmed, 1},
        {"interrupted once", {EINTR}, AtomicWrite_Done, 2},
        {"interrupted twice, then failed", {EINTR, EINTR, EIO}, AtomicWrite_Unconfirmed, 3},
        {"a file system that flushes no folder", {EINVAL}, AtomicWrite_Done, 1},
    };
    for (const Case& c : kCases) {
        const std::string text = std::string("saved when ") + c.name;
        {
            ObservedSyncs observed(c.injected);
            std::string reason;
            EXPECT_EQ(ReplaceFileAtomically(path.string(), text, reason), c.result) << c.name;
            EXPECT_EQ(g_syncs.size(), c.flushes) << c.name;
            EXPECT_EQ(reason.empty(), c.result == AtomicWrite_Done) << c.name << ": " << reason;
            for (const FolderSync& sync : g_syncs) EXPECT_EQ(sync.fileThen, text) << c.name << ": after the rename";
        }
        EXPECT_EQ(ReadAll(path), text) << c.name << ": the new file is in place";

        // The writers that answer yes or no count only a confirmed save as done, and say which it was.
        const std::string again = text + " again";
        ObservedSyncs observed(c.injected);
        char message[200] = "";
        EXPECT_EQ(WriteFileAtomically(path.string(), again, message, sizeof message), c.result == AtomicWrite_Done)
            << c.name;
        EXPECT_STREQ(message, c.result == AtomicWrite_Done
                                  ? ""
                                  : "The file was written, but the disk did not confirm it is kept. The disk reported "
                                    "an error.")
            << c.name;
        EXPECT_EQ(ReadAll(path), again) << c.name;
        g_injected = c.injected;
        std::string reason;
        EXPECT_EQ(SaveStreamed(path.string(), text + " streamed", reason), c.result == AtomicWrite_Done) << c.name;
        EXPECT_EQ(ReadAll(path), text + " streamed") << c.name;
    }
}

// A rename the file system refuses replaces nothing and flushes nothing.
TEST(FolderSync, ARefusedRenameLeavesTheFileAndNoTemporary) {
    ScratchFolder scratch("tavrin-folder-sync-rename");
    const fs::path path = scratch.Path() / "kept.json";
    std::ofstream(path) << "kept";
    g_watched = path.string();
    ObservedSyncs observed;
    SetRenameObserver([](const std::string&) { return EIO; });
    std::string reason;
    const AtomicWriteResult result = ReplaceFileAtomically(path.string(), "lost", reason);
    SetRenameObserver(nullptr);
    EXPECT_EQ(result, AtomicWrite_Failed);
    EXPECT_EQ(reason, "The disk reported an error.");
    EXPECT_EQ(ReadAll(path), "kept");
    EXPECT_TRUE(g_syncs.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator{}), 1);
}

namespace {

// The results the next flushes of a save's own bytes take in place of their own, and how many were made.
std::vector<int> g_fileInjected;
int g_fileFlushes = 0;

int NoteFileSync(const std::string&, int error) {
    g_fileFlushes += 1;
    if (g_fileInjected.empty()) return error;
    error = g_fileInjected.front();
    g_fileInjected.erase(g_fileInjected.begin());
    return error;
}

}  // namespace

// The bytes of a save are flushed before its rename: a flush a signal interrupts (EINTR) is made again
// and the save is done, by both writers; one the disk fails after an interruption replaces nothing and
// leaves no temporary file.
TEST(FolderSync, AnInterruptedFlushOfTheSavedBytesIsTriedAgain) {
    ScratchFolder scratch("tavrin-file-sync-interrupted");
    const fs::path path = scratch.Path() / "saved.json";
    struct Case {
        const char* name;
        std::vector<int> injected;
        bool saved;
        int flushes;
    };
    const Case kCases[] = {
        {"interrupted once", {EINTR}, true, 2},
        {"interrupted three times", {EINTR, EINTR, EINTR}, true, 4},
        {"interrupted, then failed", {EINTR, EIO}, false, 2},
    };
    struct Writer { const char* name; bool (*save)(const std::string&, const std::string&, std::string&); };
    const Writer kWriters[] = {{"whole text", SaveWhole}, {"stream", SaveStreamed}};
    for (const Case& c : kCases) {
        for (const Writer& w : kWriters) {
            const std::string name = std::string(c.name) + ", " + w.name;
            std::ofstream(path, std::ios::trunc) << "kept";
            g_fileInjected = c.injected;
            g_fileFlushes = 0;
            SetFileSyncObserver(NoteFileSync);
            std::string reason;
            const bool saved = w.save(path.string(), "new bytes", reason);
            SetFileSyncObserver(nullptr);
            EXPECT_EQ(saved, c.saved) << name << ": " << reason;
            EXPECT_EQ(g_fileFlushes, c.flushes) << name;
            EXPECT_EQ(ReadAll(path), c.saved ? "new bytes" : "kept") << name;
            if (!c.saved) {
                EXPECT_EQ(reason, "The disk reported an error.") << name;
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator{}), 1) << name;
        }
    }
}

namespace {
std::vector<std::string> g_fileSyncs;
int RefuseFileSync(const std::string& target, int) {
    g_fileSyncs.push_back(target);
    return EIO;
}
}  // namespace

// A file the program makes again when it is missing (a texture cache entry) is written with no flush:
// a disk that never finishes one does not hold it. Every flush refused here: had the save asked for
// one, it would have failed. It replaces what was there, whole, and leaves no temporary file.
TEST(FolderSync, ASaveThatNeedsNoFlushFlushesNothingAndLandsWhole) {
    ScratchFolder scratch("tavrin-no-flush");
    struct Case {
        const char* name;
        bool before;  // a file is there to replace
    };
    const Case kCases[] = {{"new file", false}, {"replaced file", true}};
    for (const Case& c : kCases) {
        const fs::path path = scratch.Path() / (std::string(c.name) + ".tex");
        if (c.before) std::ofstream(path) << "old";
        g_watched = path.string();
        g_fileSyncs.clear();
        ObservedSyncs syncs({EIO});
        SetFileSyncObserver(RefuseFileSync);
        std::string reason;
        const AtomicWriteResult result = ReplaceFileAtomically(path.string(), "new bytes", reason, AtomicFlush_None);
        SetFileSyncObserver(nullptr);
        EXPECT_EQ(result, AtomicWrite_Done) << c.name << ": " << reason;
        EXPECT_TRUE(g_fileSyncs.empty()) << c.name << ": the file's bytes were flushed";
        EXPECT_TRUE(g_syncs.empty()) << c.name << ": the folder was flushed";
        EXPECT_EQ(ReadAll(path), "new bytes") << c.name;
        for (const fs::directory_entry& entry : fs::directory_iterator(scratch.Path()))
            EXPECT_FALSE(IsAtomicTemporaryName(entry.path().filename().string())) << c.name << ": " << entry.path();
    }
}
