// The atomic writers on a real file system: links written through, devices and pipes refused, the
// temporary files of dead saves cleared away (never a live one), and failures that say why.
#include "platform/atomic_file.h"
#include "platform/atomic_stream.h"
#include "platform/atomic_target.h"
#include "platform/file_error_reason.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <dirent.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/platform/another_user.h"
#include "tests/platform/file_bytes.h"
#include "tests/platform/said_in_child.h"
#include "tests/platform/small_disk.h"
#include "tests/platform/streamed_save.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using tavrin::platform::testing::kNobody;
using tavrin::platform::testing::RunOnSmallDisk;
using tavrin::platform::testing::SaidByAnotherUser;
using tavrin::platform::testing::SaveStreamed;
using tavrin::platform::testing::SmallDisk;

namespace {

struct Scratch {
    fs::path path;
    explicit Scratch(const char* name) {
        path = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

using tavrin::platform::testing::ReadAll;

int CountEntries(const fs::path& folder) {
    return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
}

void MakeOld(const fs::path& path) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

TEST(AtomicTarget, LinksAreWrittenThroughAndOddTargetsRefused) {
    Scratch scratch("tavrin-atomic-links");
    const fs::path real = scratch.path / "real.json";
    std::ofstream(real) << "before";
    ::chmod(real.c_str(), 0640);
    fs::create_directories(scratch.path / "links");
    fs::create_symlink("../real.json", scratch.path / "links" / "relative.json");
    fs::create_symlink(scratch.path / "links" / "relative.json", scratch.path / "chain.json");
    fs::create_symlink(scratch.path / "new.json", scratch.path / "dangling.json");
    ::mkfifo((scratch.path / "pipe").c_str(), 0600);
    fs::create_symlink("/dev/null", scratch.path / "to-device");

    struct Case { const char* name; fs::path path; fs::path lands; };
    const Case kWrittenThrough[] = {
        {"relative link", scratch.path / "links" / "relative.json", real},
        {"link to a link", scratch.path / "chain.json", real},
        {"dangling link creates its file", scratch.path / "dangling.json", scratch.path / "new.json"},
    };
    for (const Case& c : kWrittenThrough) {
        char message[160];
        ASSERT_TRUE(WriteFileAtomically(c.path.string(), c.name, message, sizeof message)) << c.name << ": " << message;
        EXPECT_TRUE(fs::is_symlink(c.path)) << c.name << ": the link itself stays";
        EXPECT_EQ(ReadAll(c.lands), c.name) << c.name;
    }
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";

    const fs::path kRefused[] = {"/dev/null", "/dev/full", scratch.path / "pipe", scratch.path / "to-device", scratch.path};
    for (const fs::path& path : kRefused) {
        char message[160];
        EXPECT_FALSE(WriteFileAtomically(path.string(), "x", message, sizeof message)) << path;
        EXPECT_STREQ(message, "The file could not be written. That path is not a regular file.") << path;
        AtomicStream stream{};
        EXPECT_FALSE(OpenAtomicStream(stream, path.string())) << path;
        EXPECT_EQ(stream.reason, "That path is not a regular file.") << path;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_fifo(scratch.path / "pipe"));
    EXPECT_TRUE(fs::is_symlink(scratch.path / "to-device"));
}

TEST(AtomicTarget, StaleTemporariesGoAtTheNextSaveLiveOnesStay) {
    Scratch scratch("tavrin-atomic-stale");
    struct Case { const char* name; bool old; bool locked; bool removed; bool anotherUsers = false; };
    const Case kCases[] = {
        {".scenario.json.tavrin-save-Ab12Cd", true, false, true},     // a save killed an hour ago
        {".runs.json.tavrin-save-zzzzzz", true, true, false},          // another save still writes it
        {".session.json.tavrin-save-QQ99qq", false, false, false},     // made a moment ago
        {"notes.json.tmp-Ab12Cd", true, false, false},                 // someone else's pattern
        {".x.tavrin-save-Ab12C", true, false, false},                  // not six random letters
        {"x.tavrin-save-Ab12Cd", true, false, false},                  // not hidden: not ours
        {".shared.json.tavrin-save-Ot34Hr", true, false, false, true}, // another user's save, in a folder shared
    };
    std::vector<int> locks;
    for (const Case& c : kCases) {
        const fs::path path = scratch.path / c.name;
        std::ofstream(path) << "partial";
        if (c.anotherUsers) {
            ASSERT_EQ(::chown(path.c_str(), tavrin::platform::testing::kNobody, tavrin::platform::testing::kNobody), 0)
                << "another user's file could not be made: the test must run as root, as in CI";
        }
        if (c.old) MakeOld(path);
        if (c.locked) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            locks.push_back(fd);
        }
    }
    char message[160];
    ASSERT_TRUE(WriteFileAtomically((scratch.path / "saved.json").string(), "saved", message, sizeof message)) << message;
    for (const Case& c : kCases) EXPECT_EQ(!fs::exists(scratch.path / c.name), c.removed) << c.name;
    for (const int fd : locks) ::close(fd);
    // The writer's own temporary file is of that pattern and gone once the save is done.
    EXPECT_TRUE(IsAtomicTemporaryName(".saved.json.tavrin-save-a1B2c3"));
    EXPECT_EQ(CountEntries(scratch.path), static_cast<int>(std::size(kCases))) << "all but one left, and saved.json";
}

TEST(AtomicTarget, ReasonsOfFailures) {
    struct Case { int error; const char* reason; };
    const Case kCases[] = {
        {ENOSPC, "The disk is full."},
        {EDQUOT, "The disk is full."},
        {EACCES, "The folder cannot be written to."},
        {EROFS, "The disk is read-only."},
        {ENOENT, "The folder does not exist."},
        {EIO, "The disk reported an error."},
    };
    for (const Case& c : kCases) EXPECT_EQ(FileErrorReason(c.error), c.reason) << c.error;
    EXPECT_EQ(FileErrorReason(EBADF).rfind("The system reported: ", 0), 0u);
}

// "No such file" when a file is made says the folder is missing only when it is: a folder that is there
// but makes no file (a system folder such as /proc) is said as such, with the system's words.
TEST(AtomicTarget, AMissingFolderIsSaidOnlyWhenItIsMissing) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin_making_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "plain") << "a file";
    struct Case { const char* name; int error; std::string folder; const char* reason; };
    const Case kCases[] = {
        {"a missing folder", ENOENT, (folder / "gone").string(), "The folder does not exist."},
        {"a folder that is there", ENOENT, folder.string(),
         "The folder is there, but the system will not make a file in it (\"No such file or directory\")."},
        {"a file in the folder's place", ENOENT, (folder / "plain").string(), "A part of the path is not a folder."},
        {"another reason", ENOSPC, folder.string(), "The disk is full."},
        {"a read-only disk", EROFS, folder.string(), "The disk is read-only."},
    };
    for (const Case& c : kCases) EXPECT_EQ(FileMakingReason(c.error, c.folder), c.reason) << c.name;
    fs::remove_all(folder);

    // The road: a save into /proc, a folder that is there. Root is refused by the folder ("no such
    // file"); another user by its permissions. Never a missing folder.
    char message[256] = "";
    EXPECT_FALSE(WriteFileAtomically("/proc/tavrin-export.csv", "data", message, sizeof message));
    const std::string said = message;
    EXPECT_TRUE(said == "The file could not be written. The folder is there, but the system will not make a file in "
                        "it (\"No such file or directory\")." ||
                said == "The file could not be written. The folder cannot be written to.")
        << said;
    AtomicStream stream{};
    EXPECT_FALSE(OpenAtomicStream(stream, "/proc/tavrin-export.csv"));
    EXPECT_EQ(stream.reason.find("does not exist"), std::string::npos) << stream.reason;
    EXPECT_FALSE(WriteFileAtomically("/nonexistent-folder/x.json", "data", message, sizeof message));
    EXPECT_STREQ(message, "The file could not be written. The folder does not exist.");
}

TEST(AtomicTarget, FullAndReadOnlyDisksKeepTheFileAndSayWhy) {
    Scratch scratch("tavrin-atomic-full");
    RunOnSmallDisk(scratch.path / "disk", [&](const SmallDisk& disk) {
        const fs::path target = disk.path / "export.csv";
        char message[160];
        ASSERT_TRUE(WriteFileAtomically(target.string(), "kept bytes", message, sizeof message)) << message;
        ASSERT_TRUE(disk.Fill());
        const std::string large(8192, 'x');
        EXPECT_FALSE(WriteFileAtomically(target.string(), large, message, sizeof message));
        EXPECT_STREQ(message, "The file could not be written. The disk is full.");
        AtomicStream stream{};
        if (OpenAtomicStream(stream, target.string())) {  // creating an empty file may still fit
            AppendAtomicStream(stream, large);
            EXPECT_FALSE(CommitAtomicStream(stream));
        }
        EXPECT_EQ(stream.reason, "The disk is full.");
        EXPECT_EQ(ReadAll(target), "kept bytes");
        EXPECT_EQ(CountEntries(disk.path), 2) << "the file and the filler, no temporary file";

        ASSERT_TRUE(disk.MakeReadOnly());
        EXPECT_FALSE(WriteFileAtomically(target.string(), "x", message, sizeof message));
        EXPECT_STREQ(message, "The file could not be written. The disk is read-only.");
        EXPECT_EQ(ReadAll(target), "kept bytes");
    });
}

// Whichever step of the replacement fails, the flush to the disk or the rename, the temporary file
// goes and the target keeps its bytes. A pipe's descriptor cannot be flushed (EINVAL); a folder put
// in the target's place after it was resolved refuses the rename (EISDIR).
TEST(AtomicTarget, AFailedFlushOrRenameLeavesNoTemporaryFile) {
    struct Case { const char* name; bool flushFails; };
    const Case kCases[] = {{"flush", true}, {"rename", false}};
    for (const Case& c : kCases) {
        Scratch scratch("tavrin-atomic-replace");
        const fs::path path = scratch.path / "kept.csv";
        std::ofstream(path) << "kept bytes";
        AtomicTarget target{};
        std::string reason;
        ASSERT_TRUE(ResolveAtomicTarget(path.string(), target, reason)) << reason;
        AtomicTemporary temporary;
        const int fd = CreateAtomicTemporary(target, temporary, reason);
        ASSERT_GE(fd, 0) << reason;
        const std::string made = temporary.path;
        ASSERT_EQ(::write(fd, "new", 3), 3);
        int pipeEnds[2] = {-1, -1};
        if (c.flushFails) {
            ASSERT_EQ(::pipe(pipeEnds), 0);
        } else {
            fs::remove(path);
            fs::create_directories(path / "inside");  // a folder with something in it
        }
        EXPECT_EQ(ReplaceWithTemporary(c.flushFails ? pipeEnds[0] : fd, temporary, target, reason), AtomicWrite_Failed)
            << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_FALSE(fs::exists(made)) << c.name << ": " << made;
        EXPECT_EQ(temporary.folder, -1) << c.name << ": the folder is still held";
        EXPECT_EQ(CountEntries(scratch.path), 1) << c.name;
        if (c.flushFails) {
            EXPECT_EQ(ReadAll(path), "kept bytes");
        }
        ::close(fd);
        if (c.flushFails) {
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
    }
}

namespace {

// A tool moves the save's folder away (and may make another in its place) between the temporary file's
// making and its rename: at the rename (the real rename is made after, and finds no file at the path).
std::string g_movedFolder;
bool g_anotherInItsPlace = false;
void MoveTheFolderAway() {
    fs::rename(g_movedFolder, g_movedFolder + "-away");
    if (g_anotherInItsPlace) fs::create_directory(g_movedFolder);
}
int MoveTheFolderAwayAtTheRename(const std::string&) {
    MoveTheFolderAway();
    return 0;
}

// The temporary files of saves anywhere under `folder`.
std::vector<std::string> TemporariesUnder(const fs::path& folder) {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (IsAtomicTemporaryName(entry.path().filename().string())) found.push_back(entry.path().string());
    return found;
}

}  // namespace

// A save whose folder is moved away between its temporary file's making and its rename fails, and
// leaves no temporary file behind, in the folder moved away or in one made in its place: the file is
// removed through the folder it was made in. So for the whole-file writer and the streamed one,
// committed or abandoned.
TEST(AtomicTarget, AFolderMovedAwayBeforeTheRenameKeepsNoTemporaryFile) {
    enum Writer { Writer_Whole, Writer_Stream, Writer_StreamAbandoned };
    struct Case {
        const char* name;
        Writer writer;
        bool anotherInItsPlace;
    };
    const Case kCases[] = {
        {"whole file, folder moved away", Writer_Whole, false},
        {"whole file, another folder made in its place", Writer_Whole, true},
        {"stream, folder moved away", Writer_Stream, false},
        {"stream, another folder made in its place", Writer_Stream, true},
        {"stream abandoned after its folder was moved away", Writer_StreamAbandoned, false},
    };
    for (const Case& c : kCases) {
        Scratch scratch("tavrin-atomic-folder-moved");
        const fs::path folder = scratch.path / "documents";
        fs::create_directories(folder);
        const fs::path path = folder / "kept.json";
        std::ofstream(path) << "kept bytes";
        g_movedFolder = folder.string();
        g_anotherInItsPlace = c.anotherInItsPlace;
        std::string reason;
        bool saved = true;
        SetRenameObserver(MoveTheFolderAwayAtTheRename);
        if (c.writer == Writer_Whole) {
            saved = ReplaceFileAtomically(path.string(), "new bytes", reason) != AtomicWrite_Failed;
        } else {
            AtomicStream stream{};
            ASSERT_TRUE(OpenAtomicStream(stream, path.string())) << c.name << ": " << stream.reason;
            AppendAtomicStream(stream, "new bytes");
            if (c.writer == Writer_Stream) {
                saved = CommitAtomicStream(stream);
            } else {
                MoveTheFolderAway();
                AbandonAtomicStream(stream);
                saved = false;
            }
            reason = stream.reason;
        }
        SetRenameObserver(nullptr);
        EXPECT_FALSE(saved) << c.name;
        if (c.writer != Writer_StreamAbandoned) {
            EXPECT_EQ(reason, FileErrorReason(ENOENT)) << c.name;
        }
        EXPECT_EQ(TemporariesUnder(scratch.path), std::vector<std::string>()) << c.name;
        EXPECT_EQ(ReadAll(scratch.path / "documents-away" / "kept.json"), "kept bytes") << c.name;
        EXPECT_EQ(fs::exists(folder), c.anotherInItsPlace) << c.name;
        if (c.anotherInItsPlace) {
            EXPECT_EQ(CountEntries(folder), 0) << c.name << ": written into the folder made in its place";
        }
    }
}

namespace {

// The saves a folder that may be written but not listed (mode 0300) takes: both writers, each done
// and confirmed. "" when so, else what went otherwise.
std::string SaveInUnlistedFolder(const fs::path& folder) {
    char message[160];
    if (!WriteFileAtomically((folder / "whole.json").string(), "whole", message, sizeof message))
        return std::string("whole file: ") + message;
    AtomicStream stream{};
    if (!OpenAtomicStream(stream, (folder / "streamed.csv").string())) return "stream: " + stream.reason;
    AppendAtomicStream(stream, "streamed");
    if (!CommitAtomicStream(stream)) return "stream: " + stream.reason;
    return std::string();
}

}  // namespace

// A folder that may be written to but not listed takes saves: its flush cannot be asked for (it cannot
// be opened), and that is no unconfirmed save. The saves run as another user than root (root lists
// every folder), whose the folder is.
TEST(AtomicTarget, AFolderThatMayBeWrittenButNotListedTakesConfirmedSaves) {
    Scratch scratch("tavrin-atomic-unlisted");
    const fs::path folder = scratch.path / "drop";
    fs::create_directories(folder);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
    EXPECT_EQ(SaidByAnotherUser([&] {
                  if (DIR* listing = ::opendir(folder.c_str())) {
                      ::closedir(listing);
                      return std::string("the folder can still be listed");
                  }
                  return SaveInUnlistedFolder(folder);
              }),
              "");
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    EXPECT_EQ(ReadAll(folder / "whole.json"), "whole");
    EXPECT_EQ(ReadAll(folder / "streamed.csv"), "streamed");
}

namespace {

// Sets the process's umask for one scope, from the test's own thread before any other starts, and
// puts the previous one back.
struct ScopedUmask {
    mode_t previous;
    explicit ScopedUmask(mode_t mask) : previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;
};

// The umask as it is now: read by setting it and putting it back, on the test's thread alone.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 07777u;
}

}  // namespace

// A new file takes the permissions the user's umask gives any new file, by both writers; a file
// replaced keeps its own, whatever the umask. Neither changes the umask.
TEST(AtomicTarget, ANewFileTakesTheModeTheUmaskGivesAndAReplacedOneKeepsItsOwn) {
    Scratch scratch("tavrin-atomic-mode");
    struct Case { mode_t umask; unsigned made; };
    const Case kCases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const Case& c : kCases) {
        const ScopedUmask scoped(c.umask);
        const std::string name = "umask " + std::to_string(c.umask);
        const fs::path whole = scratch.path / ("whole-" + std::to_string(c.umask) + ".json");
        const fs::path streamed = scratch.path / ("streamed-" + std::to_string(c.umask) + ".csv");
        char message[160];
        ASSERT_TRUE(WriteFileAtomically(whole.string(), "new", message, sizeof message)) << name << ": " << message;
        std::string reason;
        ASSERT_TRUE(SaveStreamed(streamed.string(), "new", reason)) << name << ": " << reason;
        EXPECT_EQ(ModeOf(whole), c.made) << name << ", whole file";
        EXPECT_EQ(ModeOf(streamed), c.made) << name << ", stream";

        ASSERT_EQ(::chmod(whole.c_str(), 0640), 0);
        ASSERT_EQ(::chmod(streamed.c_str(), 0604), 0);
        ASSERT_TRUE(WriteFileAtomically(whole.string(), "again", message, sizeof message)) << name << ": " << message;
        ASSERT_TRUE(SaveStreamed(streamed.string(), "again", reason)) << name << ": " << reason;
        EXPECT_EQ(ModeOf(whole), 0640u) << name << ", whole file replaced";
        EXPECT_EQ(ModeOf(streamed), 0604u) << name << ", stream replaced";
        EXPECT_EQ(ReadAll(streamed), "again") << name;
        EXPECT_EQ(CurrentUmask(), c.umask) << name;
    }
}

// The kernel refuses every change of a file's mode from here on (EPERM), as some network and FUSE
// file systems do: a file keeps the mode it was made with. For a child of its own (said_in_child.h).
bool RefuseModeChanges() {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmodat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The temporary file a save makes is private from its making when the file it replaces is: until the
// replaced file's mode is copied to it (or for good, where the file system refuses that), it must not
// be readable by others. A new file's is made as any new file, with the mode the umask gives. Seen
// where no mode can be changed after the making.
TEST(AtomicTarget, ATemporaryFileIsMadePrivateWhenTheFileItReplacesIs) {
    Scratch scratch("tavrin-atomic-temporary-mode");
    const fs::path privateFile = scratch.path / "private.ini";
    std::ofstream(privateFile) << "before";
    ASSERT_EQ(::chmod(privateFile.c_str(), 0600), 0);
    struct Case { const char* name; fs::path path; const char* made; };
    const Case kCases[] = {
        {"a private file replaced", privateFile, "600"},
        {"a new file", scratch.path / "new.ini", "644"},
    };
    for (const Case& c : kCases) {
        const std::string said = tavrin::platform::testing::SaidInChild(
            [] {
                ::umask(022);  // the child's own
                return RefuseModeChanges();
            },
            [&c] {
                AtomicTarget target{};
                AtomicTemporary temporary;
                std::string reason;
                if (!ResolveAtomicTarget(c.path.string(), target, reason)) return "not resolved: " + reason;
                const int fd = CreateAtomicTemporary(target, temporary, reason);
                if (fd < 0) return "not made: " + reason;
                if (target.exists && ::fchmod(fd, 0644) == 0) return std::string("the mode could still be changed");
                struct stat made {};
                const int statted = ::fstat(fd, &made);
                ::close(fd);
                RemoveAtomicTemporary(temporary);
                char mode[8];
                std::snprintf(mode, sizeof mode, "%o", statted == 0 ? made.st_mode & 0777u : 07777u);
                return std::string(mode);
            });
        EXPECT_EQ(said, c.made) << c.name;
    }
    EXPECT_EQ(CountEntries(scratch.path), 1) << "no temporary file left";
}

// Threads saving new files (as the settings save and the runs writer do, each on its own) beside a
// thread that makes files of its own: every file, theirs and its, takes the mode the umask gives it,
// and the umask is the same after. A save that set the umask to read it left it at 000 for a moment
// (or for good, when two did so at once), and the other thread's files came out writable by all.
TEST(AtomicTarget, SavesOnThreadsNeverChangeTheUmaskOtherThreadsMakeFilesWith) {
    Scratch scratch("tavrin-atomic-umask-threads");
    const ScopedUmask scoped(022);
    constexpr int kSavers = 6;
    constexpr int kSavesEach = 150;
    std::atomic<int> saversLeft{kSavers};
    std::atomic<int> savedAmiss{0};
    std::atomic<int> notSaved{0};
    int made = 0, madeAmiss = 0;
    std::thread maker([&] {
        // Goes on until every saver is done, so every save has files made beside it.
        const fs::path path = scratch.path / "made-by-another-thread";
        while (saversLeft.load() > 0) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            struct stat info {};
            if (::fstat(fd, &info) != 0 || (info.st_mode & 0777) != 0644) madeAmiss += 1;
            made += 1;
            ::close(fd);
            ::unlink(path.c_str());
        }
    });
    std::vector<std::thread> savers;
    for (int s = 0; s < kSavers; ++s) {
        savers.emplace_back([&, s] {
            for (int i = 0; i < kSavesEach; ++i) {
                const fs::path path = scratch.path / ("saved-" + std::to_string(s) + ".json");
                std::string reason;
                const bool saved = i % 2 == 0 ? TryWriteFileAtomically(path.string(), "saved", reason)
                                              : SaveStreamed(path.string(), "saved", reason);
                if (!saved) notSaved += 1;
                else if (ModeOf(path) != 0644) savedAmiss += 1;
                fs::remove(path);  // the next save makes a new file again
            }
            saversLeft -= 1;
        });
    }
    for (std::thread& saver : savers) saver.join();
    maker.join();
    EXPECT_EQ(notSaved.load(), 0);
    EXPECT_EQ(savedAmiss.load(), 0) << "of " << kSavers * kSavesEach << " files saved";
    EXPECT_EQ(madeAmiss, 0) << "of " << made << " files made by the other thread";
    EXPECT_GT(made, 0);
    EXPECT_EQ(CurrentUmask(), 022u);
}
