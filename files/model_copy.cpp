#include "files/model_copy.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "engine/core/fnv_hash.h"
#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "files/whole_file.h"
#include "mission/composition.h"
#include "platform/atomic_file.h"
#include "platform/file_error_reason.h"

namespace tavrin::files {
namespace {

namespace fs = std::filesystem;

constexpr int kMostNameTries = 100;   // another name only after a hash collision
constexpr size_t kStemBytesKept = 160;

// The model's bytes, read whole through the bounded reader (what claims to be empty and is not
// stops at the limit); false with a sentence when they cannot be.
bool ReadModelBytes(const fs::path& path, std::string& bytes, std::string& reason) {
    const WholeFileResult result = ReadWholeFile(path.c_str(), bytes, mission::kMaxCustomModelFileBytes);
    if (result == WholeFileResult_Read) return true;
    reason = WholeFileProblem(result, mission::kMaxCustomModelFileBytes);
    return false;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Why the file is no model to copy, or empty when it is one.
std::string NotAModelReason(const fs::path& source) {
    if (engine::core::NamesSystemFile(source.c_str())) return "It is a file of the system, not a model.";
    mission::ScenarioBody probe{};
    char refusal[192] = "";
    if (mission::CheckCustomModel(probe, source.c_str(), refusal, sizeof refusal)) return {};
    // The refusal's first sentence says why; the advice after it is for choosing a model, not saving.
    std::string reason = refusal[0] != '\0' ? refusal : "That file could not be read as a 3D model.";
    const size_t advice = reason.find(". ");
    if (advice != std::string::npos) reason.resize(advice + 1);
    return reason;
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
    if (!RegularFileOpensForReading(source.c_str())) {
        std::string bytes;
        ReadModelBytes(source, bytes, reason);
        return ModelCopyResult_SourceUnreadable;
    }
    // Already one of this folder's models: it stays as it is, under its own name, and nothing is copied.
    if (SameFolder(source.parent_path(), modelsFolder)) {
        name = source.filename().string();
        return ModelCopyResult_Ready;
    }
    reason = NotAModelReason(source);
    if (!reason.empty()) return ModelCopyResult_NotAModel;
    std::string bytes;
    if (!ReadModelBytes(source, bytes, reason)) return ModelCopyResult_SourceUnreadable;
    uint64_t hash = engine::core::kFnv1aStart;
    engine::core::AddFnv1a(hash, bytes.data(), bytes.size());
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
            std::string there, unused;
            if (ReadModelBytes(destination, there, unused) && there == bytes) {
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

}  // namespace tavrin::files
