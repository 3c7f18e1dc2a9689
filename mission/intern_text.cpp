#include "mission/intern_text.h"

#include <set>
#include <string>

namespace tavrin::mission {

const char* InternText(const char* text) {
    // The interned texts, created on first use and kept for the whole run on purpose: the scenes built
    // from Composer results refer to them. A node-based set never moves its strings.
    static std::set<std::string, std::less<>>* texts = new std::set<std::string, std::less<>>();
    const std::string_view wanted = text ? text : "";
    auto found = texts->find(wanted);
    if (found == texts->end()) found = texts->emplace(wanted).first;
    return found->c_str();
}

}  // namespace tavrin::mission
