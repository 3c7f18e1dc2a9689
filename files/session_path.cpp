#include "files/session_path.h"

#include <cstdint>
#include <cstdio>

#include "engine/core/fnv_hash.h"
#include "engine/core/sha256.h"
#include "platform/folders.h"

namespace tavrin::files {
namespace {

constexpr std::string_view kSessionEnding = ".session.json";

// ASCII letters (lower-cased) and digits as they are, every other byte "-", its last 48 characters:
// the slug as the versions before this one made it, which starts with "-" for an absolute path.
std::string DashedKeySlug(std::string_view key) {
    std::string slug;
    for (const char c : key) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        const bool digit = byte >= '0' && byte <= '9';
        slug += letter ? static_cast<char>(byte | 0x20) : (digit ? c : '-');
    }
    if (slug.size() > 48) slug.erase(0, slug.size() - 48);
    return slug;
}

// The slug names are made with: the dashed one without its leading "-", "mission" when nothing is left,
// so that no name the program makes starts with "-" (a shell command would take it for an option).
std::string KeySlug(std::string_view key) {
    const std::string dashed = DashedKeySlug(key);
    const size_t first = dashed.find_first_not_of('-');
    return first == std::string::npos ? std::string("mission") : dashed.substr(first);
}

std::string_view KeyOf(const char* missionKey) { return missionKey ? missionKey : ""; }

}  // namespace

std::string SessionFileName(const char* missionKey) {
    const std::string_view key = KeyOf(missionKey);
    return KeySlug(key) + "-" + engine::core::Sha256Hex(key, kKeyDigestHexDigits) + std::string(kSessionEnding);
}

std::string PreviousSessionFileName(const char* missionKey) {
    const std::string_view key = KeyOf(missionKey);
    return DashedKeySlug(key) + "-" + engine::core::Sha256Hex(key, kKeyDigestHexDigits) + std::string(kSessionEnding);
}

std::string EarlierSessionFileName(const char* missionKey) {
    const std::string_view key = KeyOf(missionKey);
    uint32_t hash = engine::core::kFnv1a32Start;
    for (const char c : key) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
        engine::core::AddFnv1a32(hash, &byte, 1);
    }
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%08x.session.json", hash);
    return DashedKeySlug(key) + suffix;
}

std::string SessionPath(const char* missionKey) {
    return (platform::DocumentsFolder(platform::kSessionsFolder) / SessionFileName(missionKey)).string();
}

std::string SessionStem(std::string_view sessionFileName) {
    std::string stem(sessionFileName);
    if (stem.size() > kSessionEnding.size() &&
        stem.compare(stem.size() - kSessionEnding.size(), kSessionEnding.size(), kSessionEnding) == 0) {
        stem.resize(stem.size() - kSessionEnding.size());
    }
    return stem;
}

std::string ScenarioPathForSession(std::string_view sessionPath) {
    return SessionStem(sessionPath) + ".scenario.json";
}

}  // namespace tavrin::files
