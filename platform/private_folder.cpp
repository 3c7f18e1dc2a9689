#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/folder_listing.h"

namespace tavrin::platform {
namespace {

constexpr size_t kRandomLetters = 6;  // mkdtemp's XXXXXX

bool IsMkdtempLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Removes `name` in the folder open as `parentFd` when it is a folder of this user, untouched for
// `minimumAgeSeconds` and not held by its maker; never through a link. True when removed.
bool RemoveUnheldFolder(int parentFd, const std::string& parent, const char* name, double minimumAgeSeconds,
                        std::time_t now) {
    const int fd = OpenUnheldStaleEntry(parentFd, name, S_IFDIR, minimumAgeSeconds, now);
    if (fd < 0) return false;
    // Held by this sweep while it goes: a maker that opened it meanwhile finds it gone.
    std::error_code ignored;
    const bool removed = std::filesystem::remove_all(parent + "/" + name, ignored) > 0;
    ::close(fd);
    return removed;
}

}  // namespace

std::string TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && base[0] == '/' ? std::string(base) : std::string("/tmp");
}

bool IsPrivateFolderName(std::string_view kind, std::string_view name) {
    if (name.size() != kind.size() + 1 + kRandomLetters || name.substr(0, kind.size()) != kind ||
        name[kind.size()] != '-')
        return false;
    for (size_t i = kind.size() + 1; i < name.size(); ++i)
        if (!IsMkdtempLetter(name[i])) return false;
    return true;
}

bool MakePrivateFolder(std::string_view kind, PrivateFolder& folder) {
    folder = {};
    std::string pattern = TemporaryFolder() + "/" + std::string(kind) + "-" + std::string(kRandomLetters, 'X');
    if (!::mkdtemp(pattern.data())) return false;
    const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Held from here: the sweep leaves a folder a minute old only, which covers the instant before.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) ::close(fd);
        ::rmdir(pattern.c_str());
        return false;
    }
    folder.path = pattern;
    folder.descriptor = fd;
    return true;
}

void RemovePrivateFolder(PrivateFolder& folder) {
    if (!folder.path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder.path, ignored);
    }
    if (folder.descriptor >= 0) ::close(folder.descriptor);
    folder = {};
}

int RemoveStalePrivateFolders(std::string_view kind, double minimumAgeSeconds) {
    const std::string parent = TemporaryFolder();
    return CountFolderEntries(parent, [&](int parentFd, const char* name, std::time_t now) {
        return IsPrivateFolderName(kind, name) && RemoveUnheldFolder(parentFd, parent, name, minimumAgeSeconds, now);
    });
}

}  // namespace tavrin::platform
