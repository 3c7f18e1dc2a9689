/*
 * Turns errno values into sentences to show. A switch holds the fixed wordings, and the system's
 * own text covers the rest. FileMakingReason looks at the folder only for ENOENT and otherwise
 * hands over to that switch; SentenceWithReason puts a lead before the result.
 */
#include "platform/file_error_reason.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tavrin::platform {

std::string FileErrorReason(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT: return "The disk is full.";
    case EACCES:
    case EPERM: return "The folder cannot be written to.";
    case EROFS: return "The disk is read-only.";
    case EFBIG: return "The file is larger than the disk or the system allows.";
    case ENOENT: return "The folder does not exist.";
    case ENOTDIR: return "A part of the path is not a folder.";
    case EISDIR: return "The path names a folder.";
    case ENAMETOOLONG: return "The path is too long.";
    case ELOOP: return "The path has too many symbolic links.";
    case EIO: return "The disk reported an error.";
    case EMFILE:
    case ENFILE: return "Too many files are open.";
    case ENOMEM: return "There is not enough memory.";
    case EXDEV: return "The file and its folder are on different disks.";
    default: break;
    }
    char buffer[128] = "";
    // The GNU strerror_r returns the text, which may or may not be the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    return std::string("The system reported: ") + (text && *text ? text : "an unknown error") + ".";
}

std::string FileMakingReason(int errorNumber, const std::string& folder) {
    if (errorNumber != ENOENT) return FileErrorReason(errorNumber);
    struct stat info {};
    // An empty folder is examined as the current one. When stat itself fails, its errno gives the
    // reason, not the one passed in: EACCES on a parent is not said as a missing folder.
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return FileErrorReason(errno);
    if (!S_ISDIR(info.st_mode)) return FileErrorReason(ENOTDIR);
    char buffer[128] = "";
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    return std::string("The folder is there, but the system will not make a file in it (\"") +
           (text && *text ? text : "an unknown error") + "\").";
}

std::string SentenceWithReason(const std::string& lead, int errorNumber) {
    // 0 is no error; without this check the lead would be followed by the system's text for
    // success.
    if (errorNumber == 0) return lead;
    return lead + " " + FileErrorReason(errorNumber);
}

}  // namespace tavrin::platform
