// Coefficient file reading and the per-path cache.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "engine/gravity/gravity_field.h"

namespace tavrin::engine::gravity {

constexpr size_t kLineBufferBytes = 256;  // 255 characters and the terminator

double FieldNormalisation(int32_t n, int32_t m) {
    // (n - m)! / (n + m)! as the reciprocal of the product (n - m + 1) ... (n + m).
    double product = 1.0;
    for (int32_t k = n - m + 1; k <= n + m; ++k) product *= k;
    const double kFactor = m == 0 ? 1.0 : 2.0;
    return std::sqrt((2.0 * n + 1.0) * kFactor / product);
}

// Reads one whole integer token; false for anything else or a value out of range.
static bool ReadInteger(const char*& cursor, int32_t& value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(cursor, &end, 10);
    if (end == cursor || errno == ERANGE || parsed < -1000000 || parsed > 1000000) return false;
    value = static_cast<int32_t>(parsed);
    cursor = end;
    return true;
}

static bool ReadFiniteNumber(const char*& cursor, double& value) {
    char* end = nullptr;
    value = std::strtod(cursor, &end);
    if (end == cursor || !std::isfinite(value)) return false;
    cursor = end;
    return true;
}

// One data line "n m Cbar Sbar ..."; false for comments, headings, blank lines, degrees outside
// 2..70, orders outside 0..n and values that are not finite (one NaN would poison every
// acceleration that uses the field).
static bool ParseCoefficientLine(const char* line, int32_t& n, int32_t& m, double& c, double& s) {
    if (line[0] == '#') return false;
    const char* cursor = line;
    if (!ReadInteger(cursor, n) || !ReadInteger(cursor, m)) return false;
    if (!ReadFiniteNumber(cursor, c) || !ReadFiniteNumber(cursor, s)) return false;
    return n >= 2 && n <= kMaxFieldDegree && m >= 0 && m <= n;
}

bool ReadGravityFieldFile(const char* path, double referenceRadiusMetres, GravityField& field) {
    std::string text;
    if (!core::ReadRegularFileText(path, kMaxGravityFieldFileBytes, text)) return false;
    std::memset(&field, 0, sizeof field);
    field.maxDegree = kMaxFieldDegree;
    field.referenceRadius = referenceRadiusMetres;
    int32_t largestDegree = 0;
    char line[kLineBufferBytes];
    for (size_t cursor = 0; core::NextTextLine(text, cursor, line, sizeof line);) {
        int32_t n = 0, m = 0;
        double c = 0.0, s = 0.0;
        if (!ParseCoefficientLine(line, n, m, c, s)) continue;
        const double normalisation = FieldNormalisation(n, m);
        const double cStored = normalisation * c, sStored = normalisation * s;
        if (!std::isfinite(cStored) || !std::isfinite(sStored)) continue;  // overflowed un-normalising
        field.c[FieldIndex(n, m)] = cStored;
        field.s[FieldIndex(n, m)] = sStored;
        if (n > largestDegree) largestDegree = n;
    }
    if (largestDegree < 2) return false;
    field.maxDegree = largestDegree;
    return true;
}

GravityFieldCache& ProcessGravityFieldCache() {
    static GravityFieldCache cache;
    return cache;
}

const GravityField* LoadGravityField(GravityFieldCache& cache, std::string_view path, double referenceRadiusMetres) {
    if (path.empty()) return nullptr;
    std::lock_guard<std::mutex> hold(cache.lock);
    const auto found = cache.byPath.find(path);
    if (found != cache.byPath.end()) return found->second.get();
    const std::string pathText(path);
    auto field = std::make_unique<GravityField>();
    if (!ReadGravityFieldFile(pathText.c_str(), referenceRadiusMetres, *field)) {
        std::fprintf(stderr, "[GravityField] Could not read %s\n", engine::core::QuotedForSentence(pathText).c_str());
        field.reset();
    }
    const GravityField* result = field.get();
    cache.byPath.emplace(pathText, std::move(field));
    return result;
}

const GravityField* LoadGravityField(std::string_view path, double referenceRadiusMetres) {
    return LoadGravityField(ProcessGravityFieldCache(), path, referenceRadiusMetres);
}

}  // namespace tavrin::engine::gravity
