// Percent-encoding of text for URIs and URL queries.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::platform {

// `text` with every byte written as "%XX" (upper-case hex) except ASCII letters, digits and the
// punctuation listed in `keptPunctuation` (for example "-._~/" for a file URI's path).
std::string PercentEncode(std::string_view text, std::string_view keptPunctuation);

}  // namespace tavrin::platform
