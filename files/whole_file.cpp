#include "files/whole_file.h"

#include <cerrno>
#include <cstdio>

namespace tavrin::files {

WholeFileResult ReadWholeFile(const char* path, std::string& bytes) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return path && errno == ENOENT ? WholeFileResult_Missing : WholeFileResult_Unreadable;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? WholeFileResult_Unreadable : WholeFileResult_Read;
}

}  // namespace tavrin::files
