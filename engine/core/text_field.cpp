#include "engine/core/text_field.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavrin::engine::core {

size_t Utf8CutLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    // Step back over continuation bytes (10xxxxxx) so the cut lands before a lead byte.
    while (maxBytes > 0 && (static_cast<unsigned char>(text[maxBytes]) & 0xC0) == 0x80) --maxBytes;
    return maxBytes;
}

int ControlCharacterAt(std::string_view text, size_t at) {
    if (at >= text.size()) return -1;
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) return byte;
    if (byte == 0xC2 && at + 1 < text.size()) {
        const unsigned char next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F) return next;
    }
    return -1;
}

bool HoldsControlCharacter(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (ControlCharacterAt(text, i) >= 0) return true;
    return false;
}

std::string QuotedForSentence(std::string_view text, size_t maxBytes, std::string_view cutMark) {
    const size_t kept = Utf8CutLength(text, maxBytes);
    std::string quoted = "\"";
    for (size_t i = 0; i < kept; ++i) {
        const int control = ControlCharacterAt(text, i);
        if (control < 0) {
            quoted += text[i];
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        quoted += "\\u00";
        quoted += kHex[control >> 4];
        quoted += kHex[control & 0xF];
        if (control >= 0x80) ++i;  // both bytes of a C1 character
    }
    if (kept < text.size()) quoted += cutMark;
    return quoted + "\"";
}

bool CopyTextField(char* field, size_t fieldSize, std::string_view text) {
    if (fieldSize == 0) return text.empty();
    const size_t length = Utf8CutLength(text, fieldSize - 1);
    // An empty view may hold no pointer at all, which memcpy must not be given even for no bytes.
    if (length > 0) std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, fieldSize - length);
    return length == text.size();
}

bool CopyTextFieldMarkingCut(char* field, size_t fieldSize, std::string_view text) {
    if (CopyTextField(field, fieldSize, text)) return true;
    static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
    if (fieldSize <= kEllipsis.size() + 1) return false;  // no room for a letter before the mark
    size_t length = Utf8CutLength(text, fieldSize - 1 - kEllipsis.size());
    // No space before the mark: "at half…", never "at half …".
    while (length > 0 && text[length - 1] == ' ') --length;
    std::memcpy(field, text.data(), length);
    std::memcpy(field + length, kEllipsis.data(), kEllipsis.size());
    std::memset(field + length + kEllipsis.size(), 0, fieldSize - length - kEllipsis.size());
    return false;
}

size_t TextFieldLength(const char* field, size_t fieldSize) {
    const void* end = std::memchr(field, 0, fieldSize);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - field) : fieldSize;
}

bool NextTextLine(std::string_view text, size_t& cursor, char* line, size_t lineSize) {
    if (cursor >= text.size() || line == nullptr || lineSize == 0) return false;
    size_t end = text.find('\n', cursor);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const size_t length = std::min(end - cursor, lineSize - 1);
    std::memcpy(line, text.data() + cursor, length);
    line[length] = '\0';
    cursor = end;
    return true;
}

std::string SentenceAfterColon(std::string_view sentence) {
    std::string text(sentence);
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    if (text.empty() || !upper(text[0])) return text;
    const char next = text.size() > 1 ? text[1] : '\0';
    if (lower(next) || next == ' ') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string SecondsInWords(double seconds) {
    char words[64];
    if (seconds < 10) std::snprintf(words, sizeof words, "%.1f seconds", seconds);
    else std::snprintf(words, sizeof words, "%.0f seconds", seconds);
    return words;
}

}  // namespace tavrin::engine::core
