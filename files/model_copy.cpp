#include "files/model_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "engine/core/ascii_text.h"
#include "engine/core/fnv_hash.h"
#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "files/whole_file.h"
#include "mission/composition.h"
#include "platform/atomic_file.h"
#include "platform/file_error_reason.h"
#include "render/model/model_manifest.h"
#include "render/model/mesh_records.h"
#include "render/model/stl_reader.h"

namespace tavrin::files {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr int kMostNameTries = 100;   // another name only after a hash collision
constexpr size_t kStemBytesKept = 160;
constexpr size_t kReadRoomBytes = size_t{1} << 20;  // above the reader's chunk
constexpr const char* kSystemFile = "It is a file of the system, not a model.";

// A model file as it was opened once: its bytes, and whether it was the same file as one already in
// the models folder (it then stays where it is).
struct ReadSource {
    Bytes bytes;
    ModelCopyResult result = ModelCopyResult_Ready;
};

// `source` opened once: a regular file of no file system the kernel makes up, within `limit`; `fd` is
// -1 on any other result (the caller closes it otherwise).
struct OpenedSource {
    int fd = -1;
    uint64_t size = 0;
    ModelCopyResult result = ModelCopyResult_Ready;
};

OpenedSource OpenSourceOnce(const fs::path& source, uint64_t limit, std::string& reason) {
    OpenedSource opened;
    // O_NONBLOCK keeps a FIFO from blocking the open; fstat then refuses it.
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = WholeFileProblem(errno == ENOENT ? WholeFileResult_Missing : WholeFileResult_Unreadable, limit);
        opened.result = ModelCopyResult_SourceUnreadable;
        return opened;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = WholeFileProblem(WholeFileResult_Unreadable, limit);
        opened.result = ModelCopyResult_SourceUnreadable;
    } else if (engine::core::DescriptorIsSystemFile(fd)) {
        reason = kSystemFile;
        opened.result = ModelCopyResult_NotAModel;
    } else if (!S_ISREG(info.st_mode)) {
        reason = WholeFileProblem(WholeFileResult_NotRegular, limit);
        opened.result = ModelCopyResult_SourceUnreadable;
    } else if (static_cast<uint64_t>(info.st_size) > limit) {
        reason = WholeFileProblem(WholeFileResult_TooLarge, limit);
        opened.result = ModelCopyResult_SourceUnreadable;
    }
    if (opened.result != ModelCopyResult_Ready) {
        ::close(fd);
        return opened;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    opened.fd = fd;
    opened.size = static_cast<uint64_t>(info.st_size);
    return opened;
}

// Reads what was opened, never more than `limit` bytes (a file that grew since its fstat is refused),
// and closes it. Every later step (the model check, the copy) works on these bytes, so a path
// swapped to another file after the open changes nothing.
ReadSource ReadOpenedSource(OpenedSource& opened, uint64_t limit, std::string& reason) {
    ReadSource read;
    read.result = opened.result;
    if (opened.fd < 0) return read;
    // Sized once from what fstat said (with room for the chunk that finds the end): grown by doubling,
    // a part of 70 MB would hold twice that for a moment. The read still stops at `limit`.
    if (opened.size <= limit) read.bytes.reserve(static_cast<size_t>(opened.size) + kReadRoomBytes);
    const engine::core::RegularFileRefusal refusal = engine::core::ReadDescriptorUpTo(opened.fd, limit, read.bytes);
    if (refusal == engine::core::RegularFileRefusal_TooLarge) {
        reason = WholeFileProblem(WholeFileResult_TooLarge, limit);
        read.result = ModelCopyResult_SourceUnreadable;
    } else if (refusal != engine::core::RegularFileRefusal_None) {
        reason = WholeFileProblem(WholeFileResult_Unreadable, limit);
        read.result = ModelCopyResult_SourceUnreadable;
    }
    ::close(opened.fd);
    opened.fd = -1;
    if (read.result != ModelCopyResult_Ready) read.bytes.clear();
    return read;
}

// Opens `source` once and reads what was opened, within `limit`.
ReadSource ReadSourceOnce(const fs::path& source, uint64_t limit, std::string& reason) {
    OpenedSource opened = OpenSourceOnce(source, limit, reason);
    return ReadOpenedSource(opened, limit, reason);
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The first sentence of a refusal: the advice after it is for choosing a model, not for saving.
std::string FirstSentence(const char* refusal) {
    std::string reason = refusal[0] != '\0' ? refusal : "That file could not be read as a 3D model.";
    const size_t advice = reason.find(". ");
    if (advice != std::string::npos) reason.resize(advice + 1);
    return reason;
}

bool IsManifest(const fs::path& path) { return engine::core::LowerAscii(path.extension().string()) == ".vqmodel"; }

// What one copy made in the models folder, so that a refused copy takes it away again: a scenario
// saved without its model must not leave half of one (a manifest's first parts) beside it.
struct MadeInFolder {
    bool folder = false;             // the models folder itself was made by this copy
    std::vector<fs::path> files;     // files written by this copy (not those found there already)
};

void TakeAwayMade(const fs::path& modelsFolder, const MadeInFolder& made) {
    for (const fs::path& file : made.files) ::unlink(file.c_str());
    if (made.folder) ::rmdir(modelsFolder.c_str());  // only when empty: another save may have filled it
}

// Writes `bytes` into the models folder under the name their content gives (`named` for its stem and
// extension), or finds them there already; `name` is the file's name in the folder. What it makes is
// added to `made`.
ModelCopyResult WriteIntoFolder(const fs::path& named, std::string_view bytes, const fs::path& modelsFolder,
                                std::string& name, std::string& reason, MadeInFolder& made) {
    uint64_t hash = engine::core::kFnv1aStart;
    engine::core::AddFnv1a(hash, bytes.data(), bytes.size());
    std::error_code error;
    if (fs::create_directories(modelsFolder, error)) made.folder = true;
    if (error) {
        reason = platform::FileErrorReason(error.value());
        return ModelCopyResult_Failed;
    }
    const std::string first = ContentModelName(named, hash);
    for (int n = 1; n <= kMostNameTries; ++n) {
        std::string candidate = first;
        if (n > 1) {
            const fs::path numbered(first);
            candidate = numbered.stem().string() + "-" + std::to_string(n) + numbered.extension().string();
        }
        const fs::path destination = modelsFolder / candidate;
        struct stat info {};
        if (::lstat(destination.c_str(), &info) == 0) {
            std::string there;
            if (S_ISREG(info.st_mode) &&
                ReadWholeFile(destination.c_str(), there, mission::kMaxCustomModelFileBytes) == WholeFileResult_Read &&
                there == bytes) {
                name = candidate;
                return ModelCopyResult_Ready;
            }
            continue;  // other bytes under this name: never replaced
        }
        if (errno != ENOENT) {
            reason = platform::FileErrorReason(errno);
            return ModelCopyResult_Failed;
        }
        if (!platform::TryWriteFileAtomically(destination.string(), bytes, reason)) return ModelCopyResult_Failed;
        made.files.push_back(destination);
        name = candidate;
        return ModelCopyResult_Ready;
    }
    reason = "Too many models of the same name and hash are in the folder.";
    return ModelCopyResult_Failed;
}

std::string_view AsText(const Bytes& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What a manifest's parts may add up to: the model file limit in bytes, and the model budget in
// triangles (a part over it would be read only to be refused when the model is built).
struct PartBudget {
    uint64_t bytes = 0;
    uint64_t triangles = 0;
};

std::string PartSentence(const fs::path& part, const std::string& what) {
    return "Its part " + engine::core::QuotedForSentence(part.filename().string()) + " " + what;
}

// Reads one part of a manifest once, checking what it is before reading it: a binary STL by its name
// and by its header (its size must be that of the triangles the header counts), and within what the
// parts read before it left of the budget. So a manifest naming large files that are no models, or
// more than a model may hold, is refused after a header at most, never after reading them all.
ReadSource ReadManifestPart(const fs::path& part, PartBudget& used, std::string& reason) {
    ReadSource refused;
    refused.result = ModelCopyResult_NotAModel;
    if (engine::core::LowerAscii(part.extension().string()) != ".stl") {
        reason = PartSentence(part, "is not a binary STL file, which every part of a manifest must be.");
        return refused;
    }
    std::string why;
    OpenedSource opened = OpenSourceOnce(part, mission::kMaxCustomModelFileBytes, why);
    if (opened.fd < 0) {
        reason = PartSentence(part, "could not be read. " + why);
        refused.result = opened.result;
        return refused;
    }
    unsigned char header[render::kStlHeaderBytes] = {};
    uint64_t triangles = 0;
    const bool headerRead = opened.size >= sizeof header &&
                            ::pread(opened.fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    std::string refusal;
    if (!headerRead || !render::BinaryStlTriangleCount(header, opened.size, triangles)) {
        refusal = PartSentence(part, "is not a binary STL file: its size is not that of the triangles it counts.");
    } else if (used.triangles + triangles > static_cast<uint64_t>(render::kMaxModelVertices / 3)) {
        refusal = "Its parts hold more than 8 million vertices together; reading stopped at part " +
                  engine::core::QuotedForSentence(part.filename().string()) + ".";
    } else if (used.bytes + opened.size > mission::kMaxCustomModelFileBytes) {
        refusal = "Its parts are larger than 512 MB together; reading stopped at part " +
                  engine::core::QuotedForSentence(part.filename().string()) + ".";
    }
    if (!refusal.empty()) {
        ::close(opened.fd);
        reason = refusal;
        return refused;
    }
    ReadSource read = ReadOpenedSource(opened, opened.size, why);
    if (read.result != ModelCopyResult_Ready) {
        reason = PartSentence(part, "could not be read. " + why);
        return read;
    }
    used.bytes += opened.size;
    used.triangles += triangles;
    return read;
}

// A manifest and its parts: each part is checked and read once, the whole is checked as the model
// chooser checks a manifest, then the parts are copied and a manifest naming the copies is written
// beside them. A part that cannot be read, or a copy that cannot be written, leaves the whole model
// where it is and nothing of it in the models folder.
ModelCopyResult CopyManifestIntoFolder(const fs::path& source, const Bytes& text, const fs::path& modelsFolder,
                                       std::string& name, std::string& reason) {
    render::ModelManifest manifest;
    if (!render::ParseModelManifestText(AsText(text), source.parent_path(), manifest)) {
        reason = "That file could not be read as a 3D model.";
        return ModelCopyResult_NotAModel;
    }
    std::vector<Bytes> parts;
    parts.reserve(manifest.parts.size());
    PartBudget used;
    for (const fs::path& part : manifest.parts) {
        ReadSource read = ReadManifestPart(part, used, reason);
        if (read.result != ModelCopyResult_Ready) return read.result;
        parts.push_back(std::move(read.bytes));
    }
    char refusal[192] = "";
    if (!mission::CheckCustomManifestModel(manifest, parts, refusal, sizeof refusal)) {
        reason = FirstSentence(refusal);
        return ModelCopyResult_NotAModel;
    }
    MadeInFolder made;
    std::string copied = "# Copied beside the scenario with its parts.\n";
    ModelCopyResult result = ModelCopyResult_Ready;
    for (size_t i = 0; i < parts.size() && result == ModelCopyResult_Ready; ++i) {
        std::string partName;
        result = WriteIntoFolder(manifest.parts[i].filename(), AsText(parts[i]), modelsFolder, partName, reason, made);
        if (result != ModelCopyResult_Ready) reason = PartSentence(manifest.parts[i], "could not be copied. " + reason);
        copied += "part " + partName + "\n";
    }
    if (result == ModelCopyResult_Ready) {
        copied += manifest.orientation == render::StlOrientation_ZToLocalX ? "orientation stl_z_to_local_x\n"
                                                                           : "orientation identity\n";
        if (!manifest.center) copied += "center none\n";
        result = WriteIntoFolder(source.filename(), copied, modelsFolder, name, reason, made);
    }
    if (result != ModelCopyResult_Ready) {
        TakeAwayMade(modelsFolder, made);
        name.clear();
    }
    return result;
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
    if (stem.size() >= suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
        stem.resize(stem.size() - suffix.size());
    }
    // No copy's name starts with "-" (a shell command takes it for an option) or "." (a hidden file).
    stem.erase(0, std::min(stem.size(), stem.find_first_not_of("-.")));
    if (stem.empty()) stem = "model";
    return stem + suffix + source.extension().string();
}

ModelCopyResult CopyModelIntoFolder(const fs::path& source, const fs::path& modelsFolder, std::string& name,
                                    std::string& reason) {
    name.clear();
    reason.clear();
    const bool manifest = IsManifest(source);
    const uint64_t limit = manifest ? render::kMaxManifestFileBytes : mission::kMaxCustomModelFileBytes;
    ReadSource read = ReadSourceOnce(source, limit, reason);
    if (read.result != ModelCopyResult_Ready) return read.result;
    // Already one of this folder's models: it stays as it is, under its own name, and nothing is copied.
    if (SameFolder(source.parent_path(), modelsFolder)) {
        name = source.filename().string();
        return ModelCopyResult_Ready;
    }
    if (manifest) return CopyManifestIntoFolder(source, read.bytes, modelsFolder, name, reason);
    char refusal[192] = "";
    if (!mission::CheckCustomModelBytes(read.bytes, source, refusal, sizeof refusal)) {
        reason = FirstSentence(refusal);
        return ModelCopyResult_NotAModel;
    }
    MadeInFolder made;
    const ModelCopyResult result = WriteIntoFolder(source, AsText(read.bytes), modelsFolder, name, reason, made);
    if (result != ModelCopyResult_Ready) TakeAwayMade(modelsFolder, made);
    return result;
}

}  // namespace tavrin::files
