// The small ASCII text helpers every reader of a line-based text shares (settings files, report
// templates, model manifests): white space trimmed, letters lowered. Bytes outside ASCII, and so
// every UTF-8 character beyond it, pass unchanged.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::engine::core {

// The text without the spaces, tabs, line ends, vertical tabs and form feeds at either end.
std::string_view TrimWhitespace(std::string_view text);

// 'A'..'Z' lowered; every other byte as it is.
char LowerAscii(char c);
std::string LowerAscii(std::string_view text);

}  // namespace tavrin::engine::core
