// A save is on the disk when it says it is done: after the rename that completes it, the folder that
// holds the file is flushed too, by both writers (whole text and stream), through a link as well.
// Seen through the writers' own folder-flush observer, which reports each flush the real save makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/atomic_stream.h"
#include "platform/atomic_target.h"
#include "tests/platform/scoped_environment.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using tavrin::platform::testing::ScratchFolder;

namespace {

struct FolderSync {
    std::string folder;
    int error;
    std::string fileThen;  // what the saved file held at the flush: the rename came first
};

std::vector<FolderSync> g_syncs;
std::string g_watched;  // the file whose content is noted at each flush

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void NoteSync(const std::string& folder, int error) { g_syncs.push_back({folder, error, ReadAll(g_watched)}); }

// Sets the observer for one scope and takes it away again, whatever the test does.
struct ObservedSyncs {
    ObservedSyncs() {
        g_syncs.clear();
        SetFolderSyncObserver(NoteSync);
    }
    ~ObservedSyncs() { SetFolderSyncObserver(nullptr); }
};

bool SaveWhole(const std::string& path, const std::string& text, std::string& reason) {
    return TryWriteFileAtomically(path, text, reason);
}

bool SaveStreamed(const std::string& path, const std::string& text, std::string& reason) {
    AtomicStream stream{};
    if (!OpenAtomicStream(stream, path)) {
        reason = stream.reason;
        return false;
    }
    AppendAtomicStream(stream, text.substr(0, 3));
    AppendAtomicStream(stream, text.substr(3));
    const bool done = CommitAtomicStream(stream);
    reason = stream.reason;
    return done;
}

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
