// Test helper: a real, tiny file system to fill up. A 64 KiB tmpfs is mounted on a fresh folder where
// this process may mount (root, or a user namespace), and unmounted at the end; where it may not,
// `mounted` is false and `why` says so, for the test to skip with.
#pragma once
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace tavrin::platform::testing {

struct SmallDisk {
    std::filesystem::path path;
    bool mounted = false;
    std::string why;

    SmallDisk(const std::filesystem::path& at, const char* options = "size=64k,mode=0755") : path(at) {
        std::error_code ignored;
        std::filesystem::create_directories(at, ignored);
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0) {
            mounted = true;
        } else {
            why = std::string("a 64 KiB tmpfs cannot be mounted here (") + std::strerror(errno) +
                  "); the full-disk checks need one";
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (mounted && ::umount2(path.c_str(), MNT_DETACH) == 0) ::rmdir(path.c_str());  // the empty mount point
    }

    // Fills what is left with a file named "filler", so the next write of any size fails with ENOSPC.
    bool Fill() const {
        const std::string filler = (path / "filler").string();
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return errno == ENOSPC;
        char block[4096] = {};
        size_t size = sizeof block;
        int cause = 0;
        while (size > 0) {
            if (::write(fd, block, size) < 0) {
                cause = errno;
                if (cause != ENOSPC) break;
                size /= 2;  // the last part of a page
            }
        }
        ::close(fd);
        return cause == ENOSPC;
    }

    // Remounts read-only (the folder then refuses every write with EROFS).
    bool MakeReadOnly() const {
        return mounted && ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                                  nullptr) == 0;
    }
};

}  // namespace tavrin::platform::testing
