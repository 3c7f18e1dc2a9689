#include "platform/atomic_stream.h"

#include <cerrno>
#include <unistd.h>

#include "platform/file_error_reason.h"

namespace tavrin::platform {

bool OpenAtomicStream(AtomicStream& stream, const std::string& path) {
    stream = {};
    if (!ResolveAtomicTarget(path, stream.target, stream.reason)) return false;
    const int fd = CreateAtomicTemporary(stream.target, stream.temporary, stream.reason);
    if (fd < 0) return false;
    stream.file = ::fdopen(fd, "wb");
    if (!stream.file) {
        stream.reason = FileErrorReason(errno);
        RemoveAtomicTemporary(stream.temporary);
        ::close(fd);
        return false;
    }
    return true;
}

void AppendAtomicStream(AtomicStream& stream, std::string_view bytes) {
    if (!stream.file || stream.failed || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream.file) != bytes.size()) {
        stream.failed = true;
        stream.reason = FileErrorReason(errno);
    }
}

bool CommitAtomicStream(AtomicStream& stream) {
    if (!stream.file) return false;
    bool ok = !stream.failed;
    if (ok && (std::fflush(stream.file) != 0 || std::ferror(stream.file) != 0)) {
        stream.reason = FileErrorReason(errno);
        ok = false;
    }
    if (ok) {
        ok = ReplaceWithTemporary(::fileno(stream.file), stream.temporary, stream.target, stream.reason) ==
             AtomicWrite_Done;
    } else {
        RemoveAtomicTemporary(stream.temporary);
    }
    std::fclose(stream.file);
    stream.file = nullptr;
    return ok;
}

void AbandonAtomicStream(AtomicStream& stream) {
    if (stream.file) std::fclose(stream.file);
    stream.file = nullptr;
    RemoveAtomicTemporary(stream.temporary);
}

}  // namespace tavrin::platform
