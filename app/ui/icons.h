// Icon glyphs of the Font Awesome Free solid font, merged into every interface
// font at U+F000..U+F8FF. Every code point the application draws is listed in
// kIconCodePointsUsed, and a test checks that the installed font has each one.
#pragma once
#include <cstdint>

namespace tavrin::app::ui {

#define TAVRIN_ICON_CHECK "\xef\x80\x8c"          // U+F00C check
#define TAVRIN_ICON_PLAY "\xef\x81\x8b"           // U+F04B play
#define TAVRIN_ICON_PAUSE "\xef\x81\x8c"          // U+F04C pause
#define TAVRIN_ICON_ROCKET "\xef\x84\xb5"         // U+F135 rocket
#define TAVRIN_ICON_GLOBE "\xef\x82\xac"          // U+F0AC globe
#define TAVRIN_ICON_TRIANGLE_EXCLAMATION "\xef\x81\xb1"  // U+F071 warning
#define TAVRIN_ICON_CARET_DOWN "\xef\x83\x97"     // U+F0D7 caret-down

inline constexpr uint32_t kIconCheckCodePoint = 0xF00C;

inline constexpr uint32_t kIconCodePointsUsed[] = {0xF00C, 0xF04B, 0xF04C, 0xF135, 0xF0AC, 0xF071, 0xF0D7};

}  // namespace tavrin::app::ui
