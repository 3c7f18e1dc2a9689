/*
 * Picks the font files to load and reads from a file the ratio its sizes are scaled by.
 * ReadFontMetrics walks the table directory at the front of the file, visiting "head" and "hhea"
 * as it meets them; ChooseFontFile only tests whether a candidate opens. Neither keeps state
 * between calls.
 */
#include "ui/font_metrics.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tavrin::ui {

const char* const kRegularFontCandidates[3] = {"assets/fonts/d-din/D-DIN.otf", "assets/fonts/d-din/D-DIN-Bold.otf",
                                               "assets/fonts/Karla-Regular.ttf"};
const char* const kBoldFontCandidates[3] = {"assets/fonts/d-din/D-DIN-Bold.otf", "assets/fonts/d-din/D-DIN.otf",
                                            "assets/fonts/Karla-Regular.ttf"};
const char* const kMonoFontCandidates[3] = {"assets/fonts/IBM-Plex-Mono/IBMPlexMono-Regular.ttf",
                                            "assets/fonts/Cousine-Regular.ttf",
                                            "../assets/fonts/IBM-Plex-Mono/IBMPlexMono-Regular.ttf"};
const char* const kIconFontCandidates[2] = {"assets/fonts/fa-solid-900.ttf", "../assets/fonts/fa-solid-900.ttf"};

// Font files store numbers with the high byte first; building them by shifts works on any host
// byte order.
static uint32_t BigEndian16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }
static uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

float ReadFontMetrics(const char* path) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return 1.0f;
    unsigned char header[12];
    if (std::fread(header, 1, 12, file) != 12) {
        std::fclose(file);
        return 1.0f;
    }
    const uint32_t tableCount = BigEndian16(header + 4);
    uint32_t unitsPerEm = 0;
    int32_t ascender = 0, descender = 0;
    for (uint32_t i = 0; i < tableCount; ++i) {
        unsigned char record[16];
        if (std::fread(record, 1, 16, file) != 16) break;
        const bool head = std::memcmp(record, "head", 4) == 0;
        const bool hhea = std::memcmp(record, "hhea", 4) == 0;
        if (!head && !hhea) continue;
        // Reading a table loses the place in the directory, so the position just after this record
        // is kept and restored below.
        const long back = std::ftell(file);
        if (std::fseek(file, static_cast<long>(BigEndian32(record + 8)), SEEK_SET) != 0) break;
        unsigned char table[20];
        const size_t want = head ? 20 : 10;
        if (std::fread(table, 1, want, file) == want) {
            if (head) {
                unitsPerEm = BigEndian16(table + 18);
            } else {
                // The cast restores the sign, as descenders are usually negative: 0xFF38 becomes
                // -200.
                ascender = static_cast<int16_t>(BigEndian16(table + 4));
                descender = static_cast<int16_t>(BigEndian16(table + 6));
            }
        }
        if (std::fseek(file, back, SEEK_SET) != 0) break;
    }
    std::fclose(file);
    // A table not found or not read leaves zeros, which end here as 1. With 1000 units, 950 up and
    // -250 down, the result is 1.2.
    if (unitsPerEm == 0 || ascender <= descender) return 1.0f;
    return static_cast<float>(ascender - descender) / static_cast<float>(unitsPerEm);
}

std::string ChooseFontFile(const char* const* candidates, int count) {
    for (int i = 0; i < count; ++i) {
        if (std::FILE* file = std::fopen(candidates[i], "rb")) {
            std::fclose(file);
            return candidates[i];
        }
    }
    // This path did not open either; ReadFontMetrics answers 1 for it and LoadFontFile falls back
    // to the built-in font.
    return count > 0 ? candidates[0] : "";
}

}  // namespace tavrin::ui
