// Test and benchmark fixture: ".vqmodel" manifests naming thirty large parts, made as sparse files so
// that they take no room on the disk however large they say they are, and the bytes this process has
// read so far as the kernel counts them (/proc/self/io), a count the code under test does not keep.
#pragma once
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tavrin::files::testing {

constexpr int kManifestParts = 30;

// A file of `bytes` bytes, zero but for `head` at its start; false when it could not be made.
inline bool WriteSparseFile(const std::filesystem::path& path, uint64_t bytes, const std::string& head) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool made = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                      ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
    ::close(fd);
    return made;
}

// The 84 bytes that open a binary STL of `triangles` triangles.
inline std::string StlHeader(uint32_t triangles) {
    std::string header(80, '\0');
    header.append(reinterpret_cast<const char*>(&triangles), 4);
    return header;
}

// Writes `folder`/"ship.vqmodel" naming thirty parts "p01<extension>" ... "p30<extension>" beside it,
// each `bytes` long and starting with `head`. False when a file could not be made.
inline bool WriteThirtyPartManifest(const std::filesystem::path& folder, const char* extension, uint64_t bytes,
                                    const std::string& head) {
    std::ofstream manifest(folder / "ship.vqmodel");
    for (int i = 1; i <= kManifestParts; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%02d%s", i, extension);
        if (!WriteSparseFile(folder / name, bytes, head)) return false;
        manifest << "part " << name << "\n";
    }
    return static_cast<bool>(manifest.flush());
}

// What the kernel counts as read by this process so far ("rchar" of /proc/self/io), or -1.
inline int64_t BytesReadByThisProcess() {
    std::FILE* io = std::fopen("/proc/self/io", "r");
    if (!io) return -1;
    long long read = -1;
    if (std::fscanf(io, "rchar: %lld", &read) != 1) read = -1;
    std::fclose(io);
    return read;
}

}  // namespace tavrin::files::testing
