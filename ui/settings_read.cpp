#include "ui/settings_read.h"

#include <cerrno>
#include <sys/stat.h>

namespace tavrin::ui {
namespace {

// What stands at `path` when it is no regular file, for a sentence ("a FIFO"); from the entry itself
// when `followLink` is false.
const char* KindOfEntry(const std::string& path, bool followLink) {
    struct stat info {};
    if ((followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return "nothing that can be read";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    return "not a regular file";
}

// Why the read of the settings file did not read it, right after the read (its errno is the cause),
// with what to do where a link leads nowhere useful. What stands there is looked at again only to be
// named: the read itself checked what it opened.
std::string UnreadProblem(const std::string& path, files::WholeFileResult result) {
    const int cause = errno;
    const std::string link = files::SymbolicLinkSaid(path.c_str());
    if (link.empty()) {
        if (result != files::WholeFileResult_NotRegular) {
            errno = cause;
            return files::WholeFileProblem(result, files::kMaxSettingsFileBytes);
        }
        return std::string("It is ") + KindOfEntry(path, false) + ", not a regular file.";
    }
    if (result == files::WholeFileResult_Missing)
        return link + ", where there is no file: put the settings file there, or point the link at it.";
    if (result == files::WholeFileResult_NotRegular)
        return link + ", which leads to " + KindOfEntry(path, true) +
               ", not a regular file: point the link at the settings file.";
    errno = cause;
    return link + ". " + files::WholeFileProblem(result, files::kMaxSettingsFileBytes);
}

}  // namespace

// A link there is followed (a dotfile manager keeps the file elsewhere); the one open is what is
// checked and read.
SettingsRead ReadSettingsFile(const std::string& path) {
    SettingsRead read;
    engine::core::RegularFileStamp file;
    read.result = files::ReadWholeFile(path.c_str(), read.text, files::kMaxSettingsFileBytes, file);
    if (read.result == files::WholeFileResult_Read) {
        read.stamp.sizeBytes = file.sizeBytes;
        read.stamp.modifiedNanoseconds = file.modifiedNanoseconds;
        read.stamp.changedNanoseconds = file.changedNanoseconds;
        return read;
    }
    if (read.result == files::WholeFileResult_Missing) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return read;
        read.problem = UnreadProblem(path, read.result);
        read.result = files::WholeFileResult_Unreadable;
        return read;
    }
    if (read.result == files::WholeFileResult_TooLarge)
        read.problem = files::WholeFileProblem(read.result, files::kMaxSettingsFileBytes);
    else
        read.problem = UnreadProblem(path, read.result);
    return read;
}

bool SameSettingsFileStamp(const SettingsFileStamp& a, const SettingsFileStamp& b) {
    return a.sizeBytes >= 0 && a.sizeBytes == b.sizeBytes && a.modifiedNanoseconds == b.modifiedNanoseconds &&
           a.changedNanoseconds == b.changedNanoseconds;
}

bool DidNotRead(files::WholeFileResult result) {
    return result == files::WholeFileResult_Unreadable || result == files::WholeFileResult_NotRegular;
}

}  // namespace tavrin::ui
