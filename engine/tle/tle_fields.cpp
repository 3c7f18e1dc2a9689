// The field readers of the element-set format, its checksum, and message formatting.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/ascii_text.h"
#include "engine/core/c_locale.h"
#include "engine/core/text_field.h"
#include "engine/tle/tle.h"

namespace tavrin::engine::tle {
namespace {

const char* SkipBlanks(const char* p) {
    while (*p != '\0' && core::IsAsciiSpace(*p)) ++p;
    return p;
}

bool OnlyBlanks(const char* p) { return *SkipBlanks(p) == '\0'; }

// End of a plain decimal number starting at p (sign, digits, optional point and fraction, optional
// exponent), or nullptr when there is none. Leaves out what strtod also reads: hexadecimal,
// infinities and NaN.
const char* ScanDecimal(const char* p) {
    if (*p == '+' || *p == '-') ++p;
    int32_t digits = 0;
    while (core::IsAsciiDigit(*p)) { ++p; ++digits; }
    if (*p == '.') {
        ++p;
        while (core::IsAsciiDigit(*p)) { ++p; ++digits; }
    }
    if (digits == 0) return nullptr;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (core::IsAsciiDigit(*q)) {
            while (core::IsAsciiDigit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

// Reads a text that ScanDecimal accepted, correctly rounded and with the point as decimal separator
// whatever the process locale (from_chars never consults it).
double ReadDecimalText(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);  // from_chars takes no plus sign
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out of range ("1e999"): the infinity or zero that strtod gives, read in the "C" locale; the
    // callers' range tests refuse it where it matters.
    if (result.ec == std::errc::result_out_of_range) {
        const std::string copy(text);
        core::ScopedCLocale cLocale;
        value = std::strtod(copy.c_str(), nullptr);
    }
    return value;
}

}  // namespace

int32_t TleLineChecksum(const char* line) {
    if (line == nullptr) return -1;
    int32_t sum = 0;
    for (int32_t i = 0; i < 68; ++i) {
        const char c = line[i];
        if (c == '\0') return -1;
        if (core::IsAsciiDigit(c)) sum += c - '0';
        if (c == '-') sum += 1;
    }
    return sum % 10;
}

bool ParseTleDecimal(const char* field, double& value) {
    const char* start = SkipBlanks(field);
    if (*start == '\0') return false;
    const char* end = ScanDecimal(start);
    if (end == nullptr || !OnlyBlanks(end)) return false;
    value = ReadDecimalText(std::string_view(start, static_cast<size_t>(end - start)));
    return true;
}

bool ParseTleInteger(const char* field, int32_t& value) {
    const char* p = SkipBlanks(field);
    if (*p == '\0') {
        value = 0;
        return true;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!core::IsAsciiDigit(*p)) return false;
    int64_t magnitude = 0;
    while (core::IsAsciiDigit(*p)) {
        magnitude = magnitude * 10 + (*p++ - '0');
        if (magnitude > static_cast<int64_t>(INT32_MAX) + 1) return false;
    }
    if (!OnlyBlanks(p)) return false;
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

bool ParseTleExponentField(const char* field, double& value) {
    if (OnlyBlanks(field)) {
        value = 0.0;
        return true;
    }
    // Blanks may stand anywhere ("-12345 -3"); only the first 15 other characters count.
    char packed[16] = {};
    int32_t length = 0;
    for (const char* p = field; *p != '\0' && length < 15; ++p)
        if (!core::IsAsciiSpace(*p)) packed[length++] = *p;
    if (length < 2) return false;

    const int32_t exponentAt = length - 1;
    if (!core::IsAsciiDigit(packed[exponentAt])) return false;
    int32_t mantissaStart = 0;
    bool negative = false;
    if (packed[0] == '-' || packed[0] == '+') {
        negative = packed[0] == '-';
        mantissaStart = 1;
    }
    int32_t mantissaEnd = exponentAt;
    int32_t exponent = packed[exponentAt] - '0';
    const int32_t signAt = exponentAt - 1;
    if (signAt >= mantissaStart && (packed[signAt] == '-' || packed[signAt] == '+')) {
        if (packed[signAt] == '-') exponent = -exponent;
        mantissaEnd = signAt;
    }
    const int32_t digitCount = mantissaEnd - mantissaStart;
    if (digitCount < 1) return false;
    for (int32_t i = mantissaStart; i < mantissaEnd; ++i)
        if (!core::IsAsciiDigit(packed[i])) return false;

    // The digits stand behind an assumed decimal point: read "<digits>e<exponent - count>" so the
    // value is the correctly rounded one.
    std::string text(negative ? "-" : "");
    text.append(packed + mantissaStart, packed + mantissaEnd);
    text += 'e';
    text += std::to_string(exponent - digitCount);
    value = ReadDecimalText(text);
    return true;
}

void FormatTleMessage(char* buffer, int32_t bufferSize, const char* format, ...) {
    if (buffer == nullptr || bufferSize <= 0) return;
    va_list args;
    va_start(args, format);
    va_list lengthArgs;
    va_copy(lengthArgs, args);
    const int length = std::vsnprintf(nullptr, 0, format, lengthArgs);
    va_end(lengthArgs);
    if (length < 0) {
        va_end(args);
        buffer[0] = '\0';
        return;
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(length));
    core::CopyTextField(buffer, static_cast<size_t>(bufferSize), text);
}

}  // namespace tavrin::engine::tle
