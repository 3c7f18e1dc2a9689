// A number's text: its end, its value, and why the strict reader refuses it.
#include "files/json_number.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/core/ascii_text.h"

namespace tavrin::files {
namespace {

using engine::core::IsAsciiDigit;

// What may follow a number in a JSON text: white space or the end of a member, an element or a list.
bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ']' || c == '}'; }

const char* SkipDigits(const char* p, const char* end) {
    while (p < end && IsAsciiDigit(*p)) ++p;
    return p;
}

// Length of the longest prefix of [begin, end) that is a decimal number as the lenient reader takes
// it: sign, digits with at most one point and at least one digit, then an optional exponent with at
// least one digit.
size_t LenientNumberLength(const char* begin, const char* end) {
    const char* p = begin;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* digitsBegin = p;
    p = SkipDigits(p, end);
    size_t digits = static_cast<size_t>(p - digitsBegin);
    if (p < end && *p == '.') {
        const char* fraction = p + 1;
        p = SkipDigits(fraction, end);
        digits += static_cast<size_t>(p - fraction);
    }
    if (digits == 0) return 0;
    const char* mantissaEnd = p;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-')) ++q;
        const char* exponentEnd = SkipDigits(q, end);
        if (exponentEnd > q) return static_cast<size_t>(exponentEnd - begin);
    }
    return static_cast<size_t>(mantissaEnd - begin);
}

// JSON's own grammar; `length` is where the number ends, or where it went wrong.
JsonNumberProblem StrictNumberLength(const char* begin, const char* end, size_t& length) {
    const char* p = begin;
    length = 0;
    if (p < end && *p == '+') return JsonNumber_LeadingPlus;
    if (p < end && *p == '-') ++p;
    if (p == end || !IsAsciiDigit(*p)) {
        const bool fractionOnly = p < end && *p == '.' && p + 1 < end && IsAsciiDigit(p[1]);
        return fractionOnly ? JsonNumber_NoDigitBeforePoint : JsonNumber_NoDigits;
    }
    if (*p == '0' && p + 1 < end && IsAsciiDigit(p[1])) return JsonNumber_LeadingZero;
    p = SkipDigits(p, end);
    if (p < end && *p == '.') {
        const char* fraction = p + 1;
        p = SkipDigits(fraction, end);
        if (p == fraction) return JsonNumber_NoDigitAfterPoint;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-')) ++q;
        p = SkipDigits(q, end);
        if (p == q) return JsonNumber_NoExponentDigits;
    }
    length = static_cast<size_t>(p - begin);
    if (p < end && !IsDelimiter(*p)) return JsonNumber_RunsOn;
    return JsonNumber_Read;
}

// from_chars refuses values outside the double range; decide whether the value overflowed (infinity)
// or underflowed (zero) from its decimal magnitude.
double OutOfRangeValue(std::string_view number) {
    const bool negative = !number.empty() && number[0] == '-';
    int64_t exponent = 0;
    const size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos) {
        int64_t value = 0;
        const char* first = number.data() + e + 1;
        const char* last = number.data() + number.size();
        if (first < last && *first == '+') ++first;
        bool negativeExponent = false;
        if (first < last && *first == '-') { negativeExponent = true; ++first; }
        for (; first < last; ++first) {
            if (value < 1000000000) value = value * 10 + (*first - '0');
        }
        exponent = negativeExponent ? -value : value;
    }
    const std::string_view mantissa = number.substr(0, e);
    bool seenDigit = false, seenPoint = false;
    int64_t integerDigits = 0, leadingFractionZeros = 0;
    for (char c : mantissa) {
        if (c == '.') { seenPoint = true; continue; }
        if (!IsAsciiDigit(c)) continue;
        if (!seenPoint) {
            if (seenDigit || c != '0') { seenDigit = true; ++integerDigits; }
        } else if (!seenDigit) {
            if (c == '0') ++leadingFractionZeros; else seenDigit = true;
        }
    }
    // The decimal exponent of the leading significant digit.
    const int64_t magnitude = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
    const double big = std::numeric_limits<double>::infinity();
    const double result = magnitude + exponent > 0 ? big : 0.0;
    return negative ? -result : result;
}

}  // namespace

JsonNumberText ReadJsonNumberText(const char* begin, const char* end, bool strict) {
    JsonNumberText read;
    if (strict) {
        read.problem = StrictNumberLength(begin, end, read.length);
        if (read.problem != JsonNumber_Read) return read;
    } else {
        read.length = LenientNumberLength(begin, end);
        if (read.length == 0) {
            read.problem = JsonNumber_NoDigits;
            return read;
        }
    }
    std::string_view number(begin, read.length);
    const std::string_view full = number;
    if (number[0] == '+') number.remove_prefix(1);
    // from_chars is locale-independent: a point is the decimal mark whatever the regional settings.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), read.value);
    if (result.ec == std::errc::result_out_of_range) {
        read.value = OutOfRangeValue(full);
    } else if (result.ec != std::errc()) {
        read.problem = JsonNumber_NoDigits;  // not reached: the grammar above is within from_chars' own
    }
    return read;
}

}  // namespace tavrin::files
