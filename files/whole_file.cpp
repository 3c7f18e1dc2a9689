#include "files/whole_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "platform/file_error_reason.h"

namespace tavrin::files {
namespace {

// Tests only (SetWholeFileReadObserver); null in the program.
std::atomic<WholeFileReadObserver> g_readObserver{nullptr};

WholeFileResult ReadWhole(const char* path, std::string& bytes, uint64_t maxBytes, bool followLink,
                          engine::core::RegularFileStamp* stamp = nullptr) {
    std::string read;
    engine::core::RegularFileStamp ignored;
    const engine::core::RegularFileRefusal refusal =
        followLink ? engine::core::ReadRegularFile(path, maxBytes, read, stamp ? *stamp : ignored)
                   : engine::core::ReadRegularFileNoFollow(path, maxBytes, read);
    switch (refusal) {
    case engine::core::RegularFileRefusal_None: break;
    case engine::core::RegularFileRefusal_Missing: return WholeFileResult_Missing;
    case engine::core::RegularFileRefusal_NotRegular: return WholeFileResult_NotRegular;
    case engine::core::RegularFileRefusal_TooLarge: return WholeFileResult_TooLarge;
    case engine::core::RegularFileRefusal_Unreadable: return WholeFileResult_Unreadable;
    }
    if (const WholeFileReadObserver observer = g_readObserver.load()) {
        if (const int error = observer(path)) {
            if (stamp) *stamp = engine::core::RegularFileStamp{};
            errno = error;
            return WholeFileResult_Unreadable;
        }
    }
    if (bytes.empty()) bytes.swap(read);
    else bytes += read;
    return WholeFileResult_Read;
}

}  // namespace

WholeFileResult ReadWholeFile(const char* path, std::string& bytes, uint64_t maxBytes) {
    return ReadWhole(path, bytes, maxBytes, true);
}

WholeFileResult ReadWholeFile(const char* path, std::string& bytes, uint64_t maxBytes,
                              engine::core::RegularFileStamp& stamp) {
    stamp = engine::core::RegularFileStamp{};
    return ReadWhole(path, bytes, maxBytes, true, &stamp);
}

WholeFileResult ReadWholeFileNoFollow(const char* path, std::string& bytes, uint64_t maxBytes) {
    return ReadWhole(path, bytes, maxBytes, false);
}

bool RegularFileOpensForReading(const char* path) {
    uint64_t size = 0;
    const int fd = engine::core::OpenRegularFileDescriptor(path, UINT64_MAX, size);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void SetWholeFileReadObserver(WholeFileReadObserver observer) { g_readObserver.store(observer); }

std::string SymbolicLinkSaid(const char* path) {
    struct stat entry {};
    if (::lstat(path, &entry) != 0 || !S_ISLNK(entry.st_mode)) return std::string();
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path, target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return "It is a symbolic link";
    return "It is a symbolic link to " +
           engine::core::QuotedForSentence(std::string_view(target, static_cast<size_t>(length)));
}

std::string WholeFileProblem(WholeFileResult result, uint64_t maxBytes) {
    switch (result) {
    case WholeFileResult_Read: return "";
    case WholeFileResult_Missing: return "There is no such file.";
    case WholeFileResult_NotRegular: return "It is not a regular file.";
    case WholeFileResult_TooLarge:
        return "It is larger than " + std::to_string(maxBytes >> 20) + " MB, more than such a file ever holds.";
    case WholeFileResult_Unreadable: break;
    }
    if (errno == EACCES || errno == EPERM) return "It cannot be read with your permissions.";
    return platform::FileErrorReason(errno);
}

}  // namespace tavrin::files
