// Test helper: a real, tiny file system to fill up. RunOnSmallDisk runs a test's checks in a child
// process with a mount namespace of its own (and, without root, a user namespace of its own, as
// `unshare -rm` makes), where a 64 KiB tmpfs is mounted on a fresh folder; the mount goes with the
// child. So the full-disk checks run for any user and never skip: a machine that cannot make the
// namespace fails the test with the reason.
//
//   RunOnSmallDisk(folder, [&](const SmallDisk& disk) { ... disk.Fill(); EXPECT_...; });
#pragma once
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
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

inline bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Moves this (single-threaded) process into a mount namespace of its own, whose mounts nobody else
// sees. Root may do that directly; anyone else first makes a user namespace in which it keeps its
// own user and group ids and holds the right to mount.
inline bool EnterOwnMountNamespace(std::string& why) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = std::string("no mount namespace can be made here (") + std::strerror(errno) + ")";
            return false;
        }
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
            !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n")) {
            why = std::string("the user namespace's ids could not be mapped (") + std::strerror(errno) + ")";
            return false;
        }
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("the mounts could not be made private (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

// Runs `body(disk)` in a child process on a small disk mounted at `at`, and fails the test when the
// child's checks failed (gtest prints each failure as it happens, in the child) or the disk could
// not be made. Everything the parent set up before the call is there in the child.
template <typename Body>
void RunOnSmallDisk(const std::filesystem::path& at, Body&& body, const char* options = "size=64k,mode=0755") {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork failed: " << std::strerror(errno);
    if (child == 0) {
        std::string why;
        if (EnterOwnMountNamespace(why)) {
            SmallDisk disk(at, options);
            if (disk.mounted) {
                body(static_cast<const SmallDisk&>(disk));
                std::fflush(stdout);
                ::_exit(::testing::Test::HasFailure() ? 1 : 0);
            }
            why = disk.why;
        }
        std::fprintf(stderr, "%s\n", why.c_str());
        std::fflush(stderr);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::rmdir(at.c_str());  // the mount point, empty again out here
    ASSERT_TRUE(WIFEXITED(status)) << "the child on the small disk ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 2)
        ADD_FAILURE() << "the small disk could not be made (the reason is printed above)";
    else
        EXPECT_EQ(WEXITSTATUS(status), 0) << "checks on the small disk failed (printed above)";
}

}  // namespace tavrin::platform::testing
