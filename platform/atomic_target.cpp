#include "platform/atomic_target.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/text_field.h"
#include "platform/file_error_reason.h"
#include "platform/folder_listing.h"

namespace tavrin::platform {
namespace {

constexpr std::string_view kTemporaryMark = ".tavrin-save-";
constexpr size_t kRandomLetters = 6;   // as mkstemp's XXXXXX
constexpr int kMostNameTries = 100;    // names found taken before a temporary file is given up
constexpr size_t kNameBytesKept = 64;  // of the target's name, so the temporary name stays short
constexpr int kMostLinks = 40;         // as the kernel allows in one path

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Tests only (SetFolderSyncObserver, SetFileSyncObserver, SetRenameObserver); null in the program.
std::atomic<FolderSyncObserver> g_folderSyncObserver{nullptr};
std::atomic<FileSyncObserver> g_fileSyncObserver{nullptr};
std::atomic<RenameObserver> g_renameObserver{nullptr};

// Flushes the folder's entries (the rename just made) to the disk; 0 or the errno value. A file
// system that cannot flush a folder (EINVAL) keeps its entries as its files: nothing is lost there.
int SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written to but not listed (mode 0300): it cannot be opened to flush.
    if (fd < 0) return errno == EACCES ? 0 : errno;
    int error = 0;
    for (;;) {
        error = ::fsync(fd) == 0 ? 0 : errno;
        if (const FolderSyncObserver observer = g_folderSyncObserver.load()) error = observer(folder, error);
        if (error != EINTR) break;
    }
    ::close(fd);
    return error == EINVAL || error == EROFS ? 0 : error;
}

// Flushes the bytes of the file that will replace `target` to the disk, again when a signal
// interrupts it; 0 or the errno value.
int SyncFile(int descriptor, const std::string& target) {
    for (;;) {
        int error = ::fsync(descriptor) == 0 ? 0 : errno;
        if (const FileSyncObserver observer = g_fileSyncObserver.load()) error = observer(target, error);
        if (error != EINTR) return error;
    }
}

int Rename(const std::string& from, const std::string& to) {
    if (const RenameObserver observer = g_renameObserver.load()) {
        if (const int error = observer(to)) return error;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool IsRandomLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Replaces the last kRandomLetters characters of `name` with letters from the system's random source
// (or, where it gives none, from the clock, the process and a count, which still differ per try).
void PutRandomLetters(std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<uint64_t> tries{0};
    unsigned char bytes[kRandomLetters];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                         (tries.fetch_add(1) * 0x9E3779B97F4A7C15ull);
        for (unsigned char& byte : bytes) {
            mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<unsigned char>(mixed >> 56);
        }
    }
    for (size_t i = 0; i < kRandomLetters; ++i)
        name[name.size() - kRandomLetters + i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
}

// Removes `name` from the folder open as `folderFd` when it is a regular file of this user, untouched
// for `minimumAgeSeconds` and not held by a writer (a writer that still has it open holds its flock).
// Never through a link. True when removed.
bool RemoveUnheldTemporary(int folderFd, const char* name, double minimumAgeSeconds, std::time_t now) {
    const int fd = OpenUnheldStaleEntry(folderFd, name, S_IFREG, minimumAgeSeconds, now);
    if (fd < 0) return false;
    const bool removed = ::unlinkat(folderFd, name, 0) == 0;
    ::close(fd);
    return removed;
}

// RemoveUnheldTemporary for each entry of `folder` whose name `chosen` picks; the number removed.
template <typename Chosen>
int RemoveUnheldTemporaries(const std::string& folder, double minimumAgeSeconds, Chosen chosen) {
    return CountFolderEntries(folder, [&](int folderFd, const char* name, std::time_t now) {
        return chosen(std::string_view(name)) && RemoveUnheldTemporary(folderFd, name, minimumAgeSeconds, now);
    });
}

}  // namespace

bool ResolveAtomicTarget(const std::string& path, AtomicTarget& target, std::string& reason) {
    target = {};
    if (path.empty()) {
        reason = "No file was named.";
        return false;
    }
    std::string current = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                reason = FileErrorReason(errno);
                return false;
            }
            target = {current, false, 0};
            return true;
        }
        if (S_ISLNK(info.st_mode)) {
            // Saving through a link keeps the link and replaces what it points at.
            char link[PATH_MAX];
            const ssize_t length = ::readlink(current.c_str(), link, sizeof link);
            if (length <= 0 || static_cast<size_t>(length) >= sizeof link) {
                reason = FileErrorReason(length < 0 ? errno : ENAMETOOLONG);
                return false;
            }
            const std::string next(link, static_cast<size_t>(length));
            current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
            continue;
        }
        if (!S_ISREG(info.st_mode)) {
            // Renaming over a device, a pipe or a folder would not write to it but replace it.
            reason = "That path is not a regular file.";
            return false;
        }
        target = {current, true, static_cast<unsigned>(info.st_mode & 07777)};
        return true;
    }
    reason = FileErrorReason(ELOOP);
    return false;
}

bool FolderTakesNewFiles(const std::string& path, std::string& reason) {
    const std::string folder = FolderOf(path);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        reason = FileErrorReason(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        reason = FileErrorReason(ENOTDIR);
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        reason = FileErrorReason(errno);
        return false;
    }
    return true;
}

bool IsAtomicTemporaryName(std::string_view name) {
    const size_t tail = kTemporaryMark.size() + kRandomLetters;
    if (name.size() < 1 + tail || name[0] != '.') return false;
    if (name.substr(name.size() - tail, kTemporaryMark.size()) != kTemporaryMark) return false;
    for (size_t i = name.size() - kRandomLetters; i < name.size(); ++i) {
        if (!IsRandomLetter(name[i])) return false;
    }
    return true;
}

int RemoveStaleAtomicTemporaries(const std::string& folder, double minimumAgeSeconds) {
    return RemoveUnheldTemporaries(folder, minimumAgeSeconds, IsAtomicTemporaryName);
}

int RemoveStaleAtomicTemporaries(const std::string& folder, double minimumAgeSeconds, std::vector<std::string>& targets) {
    return CountFolderEntries(folder, [&](int folderFd, const char* name, std::time_t now) {
        const std::string_view entry(name);
        if (!IsAtomicTemporaryName(entry) || !RemoveUnheldTemporary(folderFd, name, minimumAgeSeconds, now)) return false;
        const size_t tail = kTemporaryMark.size() + kRandomLetters;
        targets.push_back((folder == "/" ? folder : folder + "/") + std::string(entry.substr(1, entry.size() - 1 - tail)));
        return true;
    });
}

int CreateAtomicTemporary(const AtomicTarget& target, AtomicTemporary& temporary, std::string& reason) {
    temporary = {};
    const std::string folder = FolderOf(target.path);
    RemoveStaleAtomicTemporaries(folder, kStaleTemporarySeconds);
    // Made through the folder opened first, so the file is where the folder held open is, and is
    // removed through it wherever that folder goes. O_PATH: a folder that may be written to but not
    // listed still opens so.
    const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        reason = FileMakingReason(errno, folder);
        return -1;
    }
    const std::string name = NameOf(target.path);
    std::string made = "." + name.substr(0, engine::core::Utf8CutLength(name, kNameBytesKept)) +
                       std::string(kTemporaryMark) + std::string(kRandomLetters, 'X');
    // A new file is asked for as any new document is (0666), so the kernel takes off what the umask (or
    // the folder's default ACL) says, as it makes it: reading the umask would mean setting it, for the
    // whole process, from whichever thread saves. A file that replaces another is made private until
    // it takes that file's permissions.
    const mode_t asked = target.exists ? 0600 : 0666;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < kMostNameTries; ++tries) {
        PutRandomLetters(made);
        fd = ::openat(folderFd, made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, asked);
        if (fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (fd < 0) {
        reason = FileMakingReason(errno, folder);
        ::close(folderFd);
        return -1;
    }
    // A file system without flock only loses the protection from another save's clean-up.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (target.exists) ::fchmod(fd, static_cast<mode_t>(target.mode));
    temporary.path = (folder == "/" ? folder : folder + "/") + made;
    temporary.folder = folderFd;
    return fd;
}

void RemoveAtomicTemporary(AtomicTemporary& temporary) {
    if (temporary.folder >= 0) ::unlinkat(temporary.folder, NameOf(temporary.path).c_str(), 0);
    ReleaseAtomicTemporary(temporary);
}

void ReleaseAtomicTemporary(AtomicTemporary& temporary) {
    if (temporary.folder >= 0) ::close(temporary.folder);
    temporary = {};
}

AtomicWriteResult ReplaceWithTemporary(int descriptor, AtomicTemporary& temporary, const AtomicTarget& target,
                                       std::string& reason, AtomicFlush flush, AtomicWriteNote* note) {
    const bool flushed = flush == AtomicFlush_Disk;
    // Renamed while still open and locked, so no clean-up can take it in between.
    int error = flushed ? SyncFile(descriptor, target.path) : 0;
    if (error == 0) {
        NoteWriteStep(note, AtomicStep_Renaming);
        error = Rename(temporary.path, target.path);
    }
    if (error != 0) {
        reason = FileErrorReason(error);
        RemoveAtomicTemporary(temporary);
        NoteWriteStep(note, AtomicStep_Failed);
        return AtomicWrite_Failed;
    }
    ReleaseAtomicTemporary(temporary);
    NoteWriteStep(note, flushed ? AtomicStep_Replaced : AtomicStep_Kept);
    if (!flushed) return AtomicWrite_Done;
    // From here the target holds the new bytes whatever the disk says of its folder.
    error = SyncFolder(FolderOf(target.path));
    if (error != 0) {
        reason = FileErrorReason(error);
        return AtomicWrite_Unconfirmed;
    }
    NoteWriteStep(note, AtomicStep_Kept);
    return AtomicWrite_Done;
}

void NoteFileBefore(AtomicWriteNote* note, int32_t before) {
    if (note == nullptr) return;
    const int32_t word = note->word.load();
    if ((word & 0xF) == AtomicBefore_Unknown) note->word.store((word & ~0xF) | before);
}

void NoteFileBeforeWrite(AtomicWriteNote* note, const std::string& path) {
    if (note == nullptr || path.empty()) return;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return NoteFileBefore(note, AtomicBefore_Stood);
    if (errno == ENOENT || errno == ENOTDIR) NoteFileBefore(note, AtomicBefore_Missing);
}

void NoteWriteStep(AtomicWriteNote* note, int32_t step) {
    if (note != nullptr) note->word.store((step << 4) | (note->word.load() & 0xF));
}

void ForgetWriteNote(AtomicWriteNote* note) {
    if (note != nullptr) note->word.store(0);
}

AtomicWriteSeen ReadWriteNote(const AtomicWriteNote& note) {
    const int32_t word = note.word.load();
    return {word & 0xF, word >> 4};
}

void SetFolderSyncObserver(FolderSyncObserver observer) { g_folderSyncObserver.store(observer); }

void SetFileSyncObserver(FileSyncObserver observer) { g_fileSyncObserver.store(observer); }

void SetRenameObserver(RenameObserver observer) { g_renameObserver.store(observer); }

// The temporary files of one target, removed by the holder of its lock.
int RemoveLeftTemporariesOf(const std::string& targetPath) {
    // Named as CreateAtomicTemporary names them, exactly: a longer or shorter name is another file's.
    const std::string name = NameOf(targetPath);
    const std::string start =
        "." + name.substr(0, engine::core::Utf8CutLength(name, kNameBytesKept)) + std::string(kTemporaryMark);
    const auto ofTheTarget = [&start](std::string_view entry) {
        return entry.size() == start.size() + kRandomLetters && entry.substr(0, start.size()) == start &&
               IsAtomicTemporaryName(entry);
    };
    // The lock's holder has no other writer of the target beside it: no age is waited for.
    return RemoveUnheldTemporaries(FolderOf(targetPath), 0.0, ofTheTarget);
}

}  // namespace tavrin::platform
