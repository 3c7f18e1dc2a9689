// The JSON writing helpers. Numbers are formatted with std::to_chars, which never consults the
// process locale, so a comma decimal mark can never reach a file.
#include "files/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tavrin::files {

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (byte < 32) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void AppendJsonString(std::string& out, const char* text) {
    AppendJsonString(out, text ? std::string_view(text) : std::string_view());
}

namespace {
// "%.17g": seventeen significant digits, the shorter of fixed and exponent form, trailing zeros removed.
size_t FormatG17(char* buffer, size_t size, double value) {
    const auto result = std::to_chars(buffer, buffer + size, value, std::chars_format::general, 17);
    return static_cast<size_t>(result.ptr - buffer);
}
}  // namespace

void AppendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    out.append(buffer, FormatG17(buffer, sizeof buffer, value));
}

std::string FormatJsonNumber(double value) {
    if (!std::isfinite(value)) value = 0.0;
    char buffer[48];
    return std::string(buffer, FormatG17(buffer, sizeof buffer, value));
}

void AppendJsonInteger(std::string& out, int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace tavrin::files
