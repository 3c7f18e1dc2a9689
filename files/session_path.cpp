#include "files/session_path.h"

#include <cstdint>
#include <cstdio>

#include "engine/core/fnv_hash.h"
#include "platform/folders.h"

namespace tavrin::files {

std::string SessionFileName(const char* missionKey) {
    const std::string_view key = missionKey ? missionKey : "";
    uint32_t hash = engine::core::kFnv1a32Start;
    std::string slug;
    for (const char c : key) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
        const bool keep = (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
        slug += keep ? static_cast<char>(byte) : '-';
        engine::core::AddFnv1a32(hash, &byte, 1);
    }
    if (slug.size() > 48) slug.erase(0, slug.size() - 48);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%08x.session.json", hash);
    return slug + suffix;
}

std::string SessionPath(const char* missionKey) {
    return (platform::DocumentsFolder(platform::kSessionsFolder) / SessionFileName(missionKey)).string();
}

std::string ScenarioPathForSession(std::string_view sessionPath) {
    constexpr std::string_view kEnding = ".session.json";
    std::string path(sessionPath);
    if (path.size() > kEnding.size() && path.compare(path.size() - kEnding.size(), kEnding.size(), kEnding) == 0) {
        path.resize(path.size() - kEnding.size());
    }
    return path + ".scenario.json";
}

}  // namespace tavrin::files
