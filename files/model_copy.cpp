#include "files/model_copy.h"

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
#include "render/model/stl_reader.h"

namespace tavrin::files {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr int kMostNameTries = 100;   // another name only after a hash collision
constexpr size_t kStemBytesKept = 160;
constexpr const char* kSystemFile = "It is a file of the system, not a model.";

// A model file as it was opened once: its bytes, and whether it was the same file as one already in
// the models folder (it then stays where it is).
struct ReadSource {
    Bytes bytes;
    ModelCopyResult result = ModelCopyResult_Ready;
};

// Opens `source` once and reads what was opened: a regular file, of no file system the kernel makes
// up, within `limit`. Every later step (the model check, the copy) works on these bytes, so a path
// swapped to another file after the open changes nothing.
ReadSource ReadSourceOnce(const fs::path& source, uint64_t limit, std::string& reason) {
    ReadSource read;
    // O_NONBLOCK keeps a FIFO from blocking the open; fstat then refuses it.
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = WholeFileProblem(errno == ENOENT ? WholeFileResult_Missing : WholeFileResult_Unreadable, limit);
        read.result = ModelCopyResult_SourceUnreadable;
        return read;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = WholeFileProblem(WholeFileResult_Unreadable, limit);
        read.result = ModelCopyResult_SourceUnreadable;
    } else if (engine::core::DescriptorIsSystemFile(fd)) {
        reason = kSystemFile;
        read.result = ModelCopyResult_NotAModel;
    } else if (!S_ISREG(info.st_mode)) {
        reason = WholeFileProblem(WholeFileResult_NotRegular, limit);
        read.result = ModelCopyResult_SourceUnreadable;
    } else if (static_cast<uint64_t>(info.st_size) > limit) {
        reason = WholeFileProblem(WholeFileResult_TooLarge, limit);
        read.result = ModelCopyResult_SourceUnreadable;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        const engine::core::RegularFileRefusal refusal = engine::core::ReadDescriptorUpTo(fd, limit, read.bytes);
        if (refusal == engine::core::RegularFileRefusal_TooLarge) {
            reason = WholeFileProblem(WholeFileResult_TooLarge, limit);
            read.result = ModelCopyResult_SourceUnreadable;
        } else if (refusal != engine::core::RegularFileRefusal_None) {
            reason = WholeFileProblem(WholeFileResult_Unreadable, limit);
            read.result = ModelCopyResult_SourceUnreadable;
        }
    }
    ::close(fd);
    if (read.result != ModelCopyResult_Ready) read.bytes.clear();
    return read;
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

// Writes `bytes` into the models folder under the name their content gives (`named` for its stem and
// extension), or finds them there already; `name` is the file's name in the folder.
ModelCopyResult WriteIntoFolder(const fs::path& named, std::string_view bytes, const fs::path& modelsFolder,
                                std::string& name, std::string& reason) {
    uint64_t hash = engine::core::kFnv1aStart;
    engine::core::AddFnv1a(hash, bytes.data(), bytes.size());
    std::error_code error;
    fs::create_directories(modelsFolder, error);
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
        name = candidate;
        return ModelCopyResult_Ready;
    }
    reason = "Too many models of the same name and hash are in the folder.";
    return ModelCopyResult_Failed;
}

std::string_view AsText(const Bytes& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A manifest and its parts: each part is read once as a model file is, the whole is checked as the
// model chooser checks a manifest, then the parts are copied and a manifest naming the copies is
// written beside them. A part that cannot be read leaves the whole model where it is.
ModelCopyResult CopyManifestIntoFolder(const fs::path& source, const Bytes& text, const fs::path& modelsFolder,
                                       std::string& name, std::string& reason) {
    render::ModelManifest manifest;
    if (!render::ParseModelManifestText(AsText(text), source.parent_path(), manifest)) {
        reason = "That file could not be read as a 3D model.";
        return ModelCopyResult_NotAModel;
    }
    std::vector<Bytes> parts;
    parts.reserve(manifest.parts.size());
    for (const fs::path& part : manifest.parts) {
        std::string why;
        ReadSource read = ReadSourceOnce(part, mission::kMaxCustomModelFileBytes, why);
        if (read.result != ModelCopyResult_Ready) {
            reason = "Its part \"" + part.filename().string() + "\" could not be read. " + why;
            return read.result;
        }
        parts.push_back(std::move(read.bytes));
    }
    char refusal[192] = "";
    if (!mission::CheckCustomManifestModel(manifest, parts, refusal, sizeof refusal)) {
        reason = FirstSentence(refusal);
        return ModelCopyResult_NotAModel;
    }
    std::string copied = "# Copied beside the scenario with its parts.\n";
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string partName;
        const ModelCopyResult result =
            WriteIntoFolder(manifest.parts[i].filename(), AsText(parts[i]), modelsFolder, partName, reason);
        if (result != ModelCopyResult_Ready) return result;
        copied += "part " + partName + "\n";
    }
    copied += manifest.orientation == render::StlOrientation_ZToLocalX ? "orientation stl_z_to_local_x\n"
                                                                       : "orientation identity\n";
    if (!manifest.center) copied += "center none\n";
    return WriteIntoFolder(source.filename(), copied, modelsFolder, name, reason);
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
    return WriteIntoFolder(source, AsText(read.bytes), modelsFolder, name, reason);
}

}  // namespace tavrin::files
