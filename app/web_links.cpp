#include "app/web_links.h"

#include <cstring>

namespace tavrin::app {

bool IsHttpsLink(const char* link) {
    return link && std::strlen(link) >= 8 && std::memcmp(link, "https://", 8) == 0;
}

static bool IsUnreservedByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

std::string AppendVersionQuery(const char* link, const char* version) {
    std::string result = link ? link : "";
    if (!version || !*version) return result;
    result += result.find('?') != std::string::npos ? "&version=" : "?version=";
    static const char kHex[] = "0123456789ABCDEF";
    for (const char* p = version; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (IsUnreservedByte(c)) {
            result.push_back(static_cast<char>(c));
        } else {
            result.push_back('%');
            result.push_back(kHex[c >> 4]);
            result.push_back(kHex[c & 15]);
        }
    }
    return result;
}

}  // namespace tavrin::app
