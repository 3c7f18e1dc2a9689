#include "files/named_runs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tavrin::files {

std::string NamedRunsKey(const char* scenarioName) {
    return std::string("custom-") + (scenarioName ? scenarioName : "");
}

bool AdoptNamedRuns(const std::string& namedFolder, const std::string& ownFolder) {
    if (namedFolder.empty() || ownFolder.empty()) return false;
    const std::string from = (std::filesystem::path(namedFolder) / "runs.json").string();
    const std::string to = (std::filesystem::path(ownFolder) / "runs.json").string();
    if (from == to) return false;
    struct stat info {};
    // The mission's own history wins; so does anything else standing there.
    if (lstat(to.c_str(), &info) == 0 || errno != ENOENT) return false;
    if (lstat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::error_code ignored;
    std::filesystem::create_directories(ownFolder, ignored);
    // A hard link never replaces a file: of two windows taking the runs up at once, one gets them.
    if (link(from.c_str(), to.c_str()) != 0) {
        if (errno != EEXIST)
            std::fprintf(stderr, "[Files] The runs kept under the mission's name (%s) could not be moved to %s: %s\n",
                         from.c_str(), ownFolder.c_str(), std::strerror(errno));
        return false;
    }
    if (unlink(from.c_str()) != 0)
        std::fprintf(stderr, "[Files] %s stays beside its new place %s: %s\n", from.c_str(), to.c_str(),
                     std::strerror(errno));
    std::fprintf(stderr, "[Files] The runs kept under the mission's name now belong to its file: %s\n", to.c_str());
    return true;
}

}  // namespace tavrin::files
