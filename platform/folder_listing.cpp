/*
 * Walks a folder, counting the entries a callback accepts, and claims entries left behind by their
 * owner. The callback receives the folder descriptor and the time that OpenUnheldStaleEntry takes,
 * so one walk measures ages against one moment.
 */
#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::platform {

int CountFolderEntries(const std::string& folder, const std::function<bool(int folderFd, const char* name, std::time_t now)>& each) {
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return 0;
    DIR* listing = ::fdopendir(folderFd);
    if (!listing) {
        ::close(folderFd);
        return 0;
    }
    const std::time_t now = std::time(nullptr);
    int counted = 0;
    // readdir also yields "." and "..", so the callback meets them too.
    while (const dirent* entry = ::readdir(listing))
        if (each(folderFd, entry->d_name, now)) counted += 1;
    ::closedir(listing);
    return counted;
}

int OpenUnheldStaleEntry(int folderFd, const char* name, mode_t type, double minimumAgeSeconds, std::time_t now) {
    struct stat named {};
    if (::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || (named.st_mode & S_IFMT) != type ||
        named.st_uid != ::geteuid())
        return -1;
    // A modification time in the future gives a negative age: 100 - 160 = -60 fails even a minimum
    // of 0.
    if (static_cast<double>(now - named.st_mtime) < minimumAgeSeconds) return -1;
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (type == S_IFDIR ? O_DIRECTORY : 0);
    const int fd = ::openat(folderFd, name, flags);
    if (fd < 0) return -1;
    struct stat opened {};
    // The name may have been replaced since fstatat, so device and inode must match. The returned
    // descriptor carries the lock; the caller closes it.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    ::close(fd);
    return -1;
}

}  // namespace tavrin::platform
