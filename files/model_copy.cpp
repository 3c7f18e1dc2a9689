#include "files/model_copy.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/fnv_hash.h"
#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "mission/composition.h"
#include "platform/atomic_stream.h"
#include "platform/file_error_reason.h"

namespace tavrin::files {
namespace {

namespace fs = std::filesystem;

constexpr size_t kChunkBytes = 1 << 16;
constexpr int kMostNameTries = 100;   // another name only after a hash collision
constexpr size_t kStemBytesKept = 160;

// An open model file: a regular file of a size a model may have.
struct ModelFile {
    int fd = -1;
    uint64_t size = 0;
    ~ModelFile() {
        if (fd >= 0) ::close(fd);
    }
};

bool OpenModel(const fs::path& path, ModelFile& file) {
    file.fd = engine::core::OpenRegularFileDescriptor(path.c_str(), mission::kMaxCustomModelFileBytes, file.size);
    return file.fd >= 0;
}

// Reads the next chunk; false at the end or on an error (errno is 0 at the end).
bool ReadChunk(int fd, std::string& chunk) {
    chunk.resize(kChunkBytes);
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = 0;
            chunk.clear();
            return false;
        }
        chunk.resize(static_cast<size_t>(n));
        return true;
    }
}

bool HashModel(int fd, uint64_t& hash) {
    hash = engine::core::kFnv1aStart;
    std::string chunk;
    while (ReadChunk(fd, chunk)) engine::core::AddFnv1a(hash, chunk.data(), chunk.size());
    return errno == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
}

bool SameBytes(int fd, const fs::path& other) {
    ModelFile copy;
    if (!OpenModel(other, copy)) return false;
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    std::string a, b;
    for (;;) {
        const bool moreA = ReadChunk(fd, a);
        const bool moreB = ReadChunk(copy.fd, b);
        if (moreA != moreB) return false;
        if (!moreA) return errno == 0;
        // Chunks of a regular file come whole except at its end, so equal files give equal chunks.
        if (a != b) return false;
    }
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool CopyInto(int fd, const fs::path& destination, std::string& reason) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        reason = platform::FileErrorReason(errno);
        return false;
    }
    platform::AtomicStream stream{};
    if (!platform::OpenAtomicStream(stream, destination.string())) {
        reason = stream.reason;
        return false;
    }
    std::string chunk;
    while (ReadChunk(fd, chunk)) platform::AppendAtomicStream(stream, chunk);
    if (errno != 0) {
        reason = platform::FileErrorReason(errno);
        platform::AbandonAtomicStream(stream);
        return false;
    }
    if (!platform::CommitAtomicStream(stream)) {
        reason = stream.reason;
        return false;
    }
    return true;
}

}  // namespace

std::string ContentModelName(const fs::path& source, uint64_t contentHash) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(contentHash));
    std::string stem = source.stem().string();
    // Short enough that "models/" and the whole name fit a body's 260-byte model path.
    stem.resize(engine::core::Utf8CutLength(stem, kStemBytesKept));
    // A model taken from another scenario's folder already carries this hash: it is not added twice.
    const std::string suffix = std::string("-") + hex;
    if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
        stem.resize(stem.size() - suffix.size());
    }
    return stem + suffix + source.extension().string();
}

ModelCopyResult CopyModelIntoFolder(const fs::path& source, const fs::path& modelsFolder, std::string& name,
                                    std::string& reason) {
    name.clear();
    reason.clear();
    ModelFile model;
    if (!OpenModel(source, model)) return ModelCopyResult_SourceUnreadable;
    // Already one of this folder's models: it stays as it is, under its own name.
    if (SameFolder(source.parent_path(), modelsFolder)) {
        name = source.filename().string();
        return ModelCopyResult_Ready;
    }
    uint64_t hash = 0;
    if (!HashModel(model.fd, hash)) return ModelCopyResult_SourceUnreadable;
    std::error_code error;
    fs::create_directories(modelsFolder, error);
    if (error) {
        reason = platform::FileErrorReason(error.value());
        return ModelCopyResult_Failed;
    }
    const std::string first = ContentModelName(source, hash);
    for (int n = 1; n <= kMostNameTries; ++n) {
        std::string candidate = first;
        if (n > 1) {
            const fs::path named(first);
            candidate = named.stem().string() + "-" + std::to_string(n) + named.extension().string();
        }
        const fs::path destination = modelsFolder / candidate;
        struct stat info {};
        if (::lstat(destination.c_str(), &info) == 0) {
            if (SameBytes(model.fd, destination)) {
                name = candidate;
                return ModelCopyResult_Ready;
            }
            continue;  // other bytes under this name: never replaced
        }
        if (errno != ENOENT) {
            reason = platform::FileErrorReason(errno);
            return ModelCopyResult_Failed;
        }
        if (!CopyInto(model.fd, destination, reason)) return ModelCopyResult_Failed;
        name = candidate;
        return ModelCopyResult_Ready;
    }
    reason = "Too many models of the same name and hash are in the folder.";
    return ModelCopyResult_Failed;
}

}  // namespace tavrin::files
