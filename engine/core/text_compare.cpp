#include "engine/core/text_compare.h"

#include <cstring>

namespace tavrin::engine::core {

static char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool ContainsIgnoringCase(const char* text, const char* query) {
    if (query == nullptr || query[0] == 0) return true;
    if (text == nullptr) return false;
    const size_t textLength = std::strlen(text), queryLength = std::strlen(query);
    if (queryLength > textLength) return false;
    for (size_t start = 0; start + queryLength <= textLength; ++start) {
        size_t i = 0;
        while (i < queryLength && UpperAscii(text[start + i]) == UpperAscii(query[i])) ++i;
        if (i == queryLength) return true;
    }
    return false;
}

}  // namespace tavrin::engine::core
