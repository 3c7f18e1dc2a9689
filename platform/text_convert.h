// UTF-8 and UTF-16 conversion.
// The application keeps text in UTF-8; UTF-16 (std::u16string) appears only where a file format or
// an outside interface counts in UTF-16 units (the file dialogs' 259-character name limit).
// Neither direction fails on bad input: each malformed sequence becomes U+FFFD, as the desktop's
// own converters do, so a damaged name still shows.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::platform {

// UTF-8 to UTF-16. Null or empty text gives an empty result. Overlong forms, surrogate code points,
// values past U+10FFFF, stray continuation bytes and cut sequences each become one U+FFFD.
std::u16string Utf8ToWide(const char* text);
std::u16string Utf8ToWide(std::string_view text);

// UTF-16 to UTF-8. Null or empty text gives an empty result; an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(const char16_t* text);
std::string WideToUtf8(std::u16string_view text);

}  // namespace tavrin::platform
