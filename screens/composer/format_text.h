// printf into a std::string, for the Composer's texts (no fixed buffer to cut at).
#pragma once
#include <string>

namespace tavrin::screens::composer {

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tavrin::screens::composer
