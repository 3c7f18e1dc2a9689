// Reading a font file's vertical metrics, and choosing the font files. Sizes
// in the kit are nominal: a font is loaded at nominal size x its metric factor
// (ascender - descender) / unitsPerEm, so faces with different metrics look the
// same size.
#pragma once
#include <string>

namespace tavrin::ui {

// (ascender - descender) / unitsPerEm from the "hhea" and "head" tables; 1 when
// the file cannot be read or the values make no sense.
float ReadFontMetrics(const char* path);

// The first candidate that opens for reading, else the first of the list.
std::string ChooseFontFile(const char* const* candidates, int count);

// Candidate lists, relative to the working directory.
extern const char* const kRegularFontCandidates[3];
extern const char* const kBoldFontCandidates[3];
extern const char* const kMonoFontCandidates[3];
extern const char* const kIconFontCandidates[2];

}  // namespace tavrin::ui
