#include "platform/atomic_file.h"

#include "platform/atomic_target.h"
#include "platform/file_error_reason.h"
#include "platform/message.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace tavrin::platform {
namespace {

std::atomic<WriteSizeObserver> g_writeSizeObserver{nullptr};

}  // namespace

void SetWriteSizeObserver(WriteSizeObserver observer) { g_writeSizeObserver.store(observer); }

bool WriteAll(int fd, std::string_view bytes, std::string& reason) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t wanted = bytes.size() - done;
        if (const WriteSizeObserver observer = g_writeSizeObserver.load()) wanted = std::min(wanted, observer(fd, wanted));
        const ssize_t n = ::write(fd, bytes.data() + done, wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = FileErrorReason(errno);
            return false;
        }
        // A write that takes nothing (a network or FUSE file system out of room) would be asked again
        // for ever: it is a failure, said now.
        if (n == 0) {
            reason = kDiskTookNoBytes;
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

AtomicWriteResult ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string& reason,
                                        AtomicFlush flush, AtomicWriteNote* note) {
    reason.clear();
    AtomicTarget target{};
    if (!ResolveAtomicTarget(path, target, reason)) {
        NoteWriteStep(note, AtomicStep_Failed);
        return AtomicWrite_Failed;
    }
    NoteFileBefore(note, target.exists ? AtomicBefore_Stood : AtomicBefore_Missing);
    NoteWriteStep(note, AtomicStep_Begun);
    AtomicTemporary temporary;
    const int fd = CreateAtomicTemporary(target, temporary, reason);
    if (fd < 0 || !WriteAll(fd, bytes, reason)) {
        if (fd >= 0) {
            RemoveAtomicTemporary(temporary);
            ::close(fd);
        }
        NoteWriteStep(note, AtomicStep_Failed);
        return AtomicWrite_Failed;
    }
    const AtomicWriteResult result = ReplaceWithTemporary(fd, temporary, target, reason, flush, note);
    ::close(fd);
    return result;
}

bool TryWriteFileAtomically(const std::string& path, std::string_view bytes, std::string& reason,
                            AtomicWriteNote* note) {
    return ReplaceFileAtomically(path, bytes, reason, AtomicFlush_Disk, note) == AtomicWrite_Done;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, char* message, size_t messageSize,
                         AtomicWriteNote* note) {
    std::string reason;
    const AtomicWriteResult result = ReplaceFileAtomically(path, bytes, reason, AtomicFlush_Disk, note);
    if (result == AtomicWrite_Done) {
        SetMessage(message, messageSize, "");
        return true;
    }
    SetMessage(message, messageSize,
               (result == AtomicWrite_Unconfirmed ? "The file was written, but the disk did not confirm it is kept. "
                                                  : "The file could not be written. ") +
                   reason);
    return false;
}

}  // namespace tavrin::platform
