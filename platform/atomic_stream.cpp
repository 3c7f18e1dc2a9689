#include "platform/atomic_stream.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::platform {

bool OpenAtomicStream(AtomicStream& stream, const std::string& path) {
    stream = {};
    if (path.empty()) return false;
    std::string pattern = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    // mkstemp makes the file 0600; a saved document gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    stream.file = ::fdopen(fd, "wb");
    if (!stream.file) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    stream.temporaryPath = std::move(pattern);
    stream.targetPath = path;
    return true;
}

void AppendAtomicStream(AtomicStream& stream, std::string_view bytes) {
    if (!stream.file || stream.failed || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream.file) != bytes.size()) stream.failed = true;
}

bool CommitAtomicStream(AtomicStream& stream) {
    if (!stream.file) return false;
    bool ok = !stream.failed && std::fflush(stream.file) == 0 && std::ferror(stream.file) == 0 &&
              ::fsync(::fileno(stream.file)) == 0;
    ok = std::fclose(stream.file) == 0 && ok;
    stream.file = nullptr;
    if (ok) ok = std::rename(stream.temporaryPath.c_str(), stream.targetPath.c_str()) == 0;
    if (!ok) ::unlink(stream.temporaryPath.c_str());
    return ok;
}

void AbandonAtomicStream(AtomicStream& stream) {
    if (stream.file) std::fclose(stream.file);
    stream.file = nullptr;
    if (!stream.temporaryPath.empty()) ::unlink(stream.temporaryPath.c_str());
}

}  // namespace tavrin::platform
