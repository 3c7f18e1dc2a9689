// The small ASCII text helpers every reader of a line-based text shares (settings files, report
// templates, model manifests): white space trimmed, letters lowered. Bytes outside ASCII, and so
// every UTF-8 character beyond it, pass unchanged.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::engine::core {

// True for a space, tab, line end, vertical tab or form feed.
bool IsAsciiSpace(char c);
// True for '0'..'9'.
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The text without the spaces, tabs, line ends, vertical tabs and form feeds at either end.
std::string_view TrimWhitespace(std::string_view text);

// 'A'..'Z' lowered; every other byte as it is.
char LowerAscii(char c);
std::string LowerAscii(std::string_view text);

}  // namespace tavrin::engine::core
