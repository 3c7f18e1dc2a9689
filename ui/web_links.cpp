#include "ui/web_links.h"

#include <cstring>

#include "platform/percent_encode.h"

namespace tavrin::ui {

bool IsHttpsLink(const char* link) {
    return link && std::strlen(link) >= 8 && std::memcmp(link, "https://", 8) == 0;
}

std::string AppendVersionQuery(const char* link, const char* version) {
    std::string result = link ? link : "";
    if (!version || !*version) return result;
    result += result.find('?') != std::string::npos ? "&version=" : "?version=";
    result += platform::PercentEncode(version, "-._");
    return result;
}

}  // namespace tavrin::ui
