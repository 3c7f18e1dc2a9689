#include "render/image/texture_cache.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/fnv_hash.h"
#include "platform/atomic_file.h"
#include "platform/file_error_reason.h"

namespace tavrin::render {

namespace fs = std::filesystem;

namespace {

std::atomic<TextureCacheOpenObserver> g_openObserver{nullptr};  // tests only; null in the program

// 0, or the error the test's observer gives the entry's opening.
int ObservedOpening(const fs::path& entry) {
    const TextureCacheOpenObserver observer = g_openObserver.load();
    return observer ? observer(entry.string()) : 0;
}

struct SourceIdentity {
    std::string absolutePath;
    uint64_t size;
    int64_t time;
};

// The layout's mark: an entry of another layout (one made before its pixels were summed) is made again.
constexpr char kMagic[8] = {'T', 'A', 'V', 'T', 'E', 'X', '2', '\0'};

struct EntryHeader {
    char magic[8];
    uint32_t width;
    uint32_t height;
    uint32_t channels;  // 3 or 4
    int32_t limit;
    uint64_t sourceSize;
    int64_t sourceTime;  // the source's modification time in its clock's ticks
    // The sum of the pixel bytes as stored (PixelSum). Entries are not flushed: a power cut can keep the header and
    // the length and lose the pixels (zeros, or another file's blocks), and only their sum tells.
    uint64_t pixelSum;
};
static_assert(sizeof(EntryHeader) == 48);

// FNV-1a's fold taken eight bytes at a time (the bytes read as a little-endian word, whatever the
// machine's order), the last few one by one: an entry of a large map is tens of megabytes, read at every
// start, and a fold per byte would add a tenth of a second to it.
uint64_t PixelSum(const unsigned char* bytes, size_t count) {
    constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t sum = engine::core::kFnv1aStart;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word = 0;
        for (int b = 7; b >= 0; --b) word = (word << 8) | bytes[i + static_cast<size_t>(b)];
        sum = (sum ^ word) * kPrime;
    }
    engine::core::AddFnv1a(sum, bytes + i, count - i);
    return sum;
}

// Whether the header is one this build wrote for the source as it is now, in a file of its length.
bool HeaderFits(const EntryHeader& header, const SourceIdentity& identity, int32_t limit, uintmax_t fileSize) {
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.limit != limit ||
        header.sourceSize != identity.size || header.sourceTime != identity.time)
        return false;
    if ((header.channels != 3 && header.channels != 4) || header.width < 1 || header.height < 1 || header.width > 16384 ||
        header.height > 16384 || int64_t{header.width} * header.height > kMaxImagePixels)
        return false;
    return fileSize == sizeof header + uint64_t{header.width} * header.height * header.channels;
}

bool IdentifySource(const char* sourcePath, SourceIdentity& identity) {
    if (sourcePath == nullptr || sourcePath[0] == '\0') return false;
    std::error_code error;
    const fs::path absolute = fs::weakly_canonical(fs::absolute(sourcePath, error), error);
    if (error || !fs::is_regular_file(absolute, error)) return false;
    const uintmax_t size = fs::file_size(absolute, error);
    if (error) return false;
    const fs::file_time_type time = fs::last_write_time(absolute, error);
    if (error) return false;
    identity = {absolute.string(), static_cast<uint64_t>(size), static_cast<int64_t>(time.time_since_epoch().count())};
    return true;
}

// FNV-1a over the source's absolute path and the limit: the entry's file name.
uint64_t EntryHash(const std::string& absolutePath, int32_t limit) {
    uint64_t hash = engine::core::kFnv1aStart;
    engine::core::AddFnv1a(hash, absolutePath.data(), absolutePath.size());
    engine::core::AddFnv1a(hash, "|", 1);
    unsigned char limitBytes[4];  // low byte first, whatever the machine's order
    for (int i = 0; i < 4; ++i) limitBytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(limit) >> (8 * i));
    engine::core::AddFnv1a(hash, limitBytes, sizeof limitBytes);
    return hash;
}

fs::path EntryPath(const fs::path& folder, const SourceIdentity& identity, int32_t limit) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.tex", static_cast<unsigned long long>(EntryHash(identity.absolutePath, limit)));
    return folder / name;
}

}  // namespace

fs::path TextureCacheEntry(const fs::path& folder, const char* sourcePath, int32_t limit) {
    SourceIdentity identity;
    if (!IdentifySource(sourcePath, identity)) return {};
    return EntryPath(folder, identity, limit);
}

bool ReadCachedTexture(const fs::path& folder, const char* sourcePath, int32_t limit, RgbaImage& image) {
    SourceIdentity identity;
    if (!IdentifySource(sourcePath, identity)) return false;
    const fs::path path = EntryPath(folder, identity, limit);
    if (ObservedOpening(path) != 0) return false;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    const uintmax_t fileSize = fs::file_size(path, error);
    if (error || fileSize < sizeof(EntryHeader)) return false;
    std::ifstream in(path, std::ios::binary);
    EntryHeader header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
    if (!HeaderFits(header, identity, limit, fileSize)) return false;
    const uint64_t pixels = uint64_t{header.width} * header.height;
    RgbaImage read;
    read.width = static_cast<int32_t>(header.width);
    read.height = static_cast<int32_t>(header.height);
    read.pixels.resize(pixels * 4);
    if (header.channels == 4) {
        if (!in.read(reinterpret_cast<char*>(read.pixels.data()), static_cast<std::streamsize>(pixels * 4)) ||
            PixelSum(read.pixels.data(), pixels * 4) != header.pixelSum)
            return false;
    } else {
        // Read into the back of the buffer, then spread forwards: no second buffer of this size.
        unsigned char* rgba = read.pixels.data();
        unsigned char* rgb = rgba + pixels;
        if (!in.read(reinterpret_cast<char*>(rgb), static_cast<std::streamsize>(pixels * 3)) ||
            PixelSum(rgb, pixels * 3) != header.pixelSum)
            return false;
        for (uint64_t i = 0; i < pixels; ++i) {
            rgba[i * 4 + 0] = rgb[i * 3 + 0];
            rgba[i * 4 + 1] = rgb[i * 3 + 1];
            rgba[i * 4 + 2] = rgb[i * 3 + 2];
            rgba[i * 4 + 3] = 255;
        }
    }
    image = std::move(read);
    return true;
}

bool WriteCachedTexture(const fs::path& folder, const char* sourcePath, int32_t limit, const RgbaImage& image, std::string& message) {
    SourceIdentity identity;
    if (!IdentifySource(sourcePath, identity)) {
        message = "The texture's source file cannot be found.";
        return false;
    }
    const uint64_t pixels = uint64_t(image.width > 0 ? image.width : 0) * uint64_t(image.height > 0 ? image.height : 0);
    if (pixels == 0 || image.pixels.size() != pixels * 4) {
        message = "The texture has no pixels.";
        return false;
    }
    bool opaque = true;
    for (uint64_t i = 0; i < pixels && opaque; ++i) opaque = image.pixels[i * 4 + 3] == 255;
    const uint32_t channels = opaque ? 3 : 4;
    EntryHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.width = static_cast<uint32_t>(image.width);
    header.height = static_cast<uint32_t>(image.height);
    header.channels = channels;
    header.limit = limit;
    header.sourceSize = identity.size;
    header.sourceTime = identity.time;
    std::string bytes(sizeof header + pixels * channels, '\0');
    unsigned char* out = reinterpret_cast<unsigned char*>(bytes.data()) + sizeof header;
    if (channels == 4) {
        std::memcpy(out, image.pixels.data(), pixels * 4);
    } else {
        for (uint64_t i = 0; i < pixels; ++i) std::memcpy(out + i * 3, &image.pixels[i * 4], 3);
    }
    header.pixelSum = PixelSum(out, pixels * channels);
    std::memcpy(bytes.data(), &header, sizeof header);
    const fs::path entry = EntryPath(folder, identity, limit);
    if (const int opening = ObservedOpening(entry)) {
        message = "The file could not be written. " + platform::FileErrorReason(opening);
        return false;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    std::string reason;
    if (platform::ReplaceFileAtomically(entry.string(), bytes, reason, platform::AtomicFlush_None) != platform::AtomicWrite_Done) {
        message = "The file could not be written. " + reason;
        return false;
    }
    return true;
}

void SetTextureCacheOpenObserver(TextureCacheOpenObserver observer) { g_openObserver.store(observer); }

}  // namespace tavrin::render
