// Icon glyphs of the Font Awesome Free solid font, merged into every interface
// font at U+F000..U+F8FF. Every code point the application draws is listed in
// kIconCodePointsUsed, and a test checks that the installed font has each one.
#pragma once
#include <cstdint>

namespace tavrin::ui {

#define TAVRIN_ICON_CHECK "\xef\x80\x8c"          // U+F00C check
#define TAVRIN_ICON_PLAY "\xef\x81\x8b"           // U+F04B play
#define TAVRIN_ICON_PAUSE "\xef\x81\x8c"          // U+F04C pause
#define TAVRIN_ICON_ROCKET "\xef\x84\xb5"         // U+F135 rocket
#define TAVRIN_ICON_GLOBE "\xef\x82\xac"          // U+F0AC globe
#define TAVRIN_ICON_TRIANGLE_EXCLAMATION "\xef\x81\xb1"  // U+F071 warning
#define TAVRIN_ICON_CARET_DOWN "\xef\x83\x97"     // U+F0D7 caret-down

// The workspace: tool windows, object categories and timeline kinds.
#define TAVRIN_ICON_INFO_CIRCLE "\xef\x81\x9a"   // U+F05A circle info
#define TAVRIN_ICON_STREAM "\xef\x95\x90"        // U+F550 stream
#define TAVRIN_ICON_MAP "\xef\x89\xb9"           // U+F279 map
#define TAVRIN_ICON_LIST "\xef\x80\xba"          // U+F03A list
#define TAVRIN_ICON_SHIELD "\xef\x84\xb2"        // U+F132 shield
#define TAVRIN_ICON_FILE_LINES "\xef\x85\x9c"    // U+F15C file lines
#define TAVRIN_ICON_CHART_BAR "\xef\x82\x80"     // U+F080 bar chart
#define TAVRIN_ICON_COMMENT "\xef\x81\xb5"       // U+F075 comment
#define TAVRIN_ICON_CUBE "\xef\x86\xb2"          // U+F1B2 cube
#define TAVRIN_ICON_CIRCLE "\xef\x84\x91"        // U+F111 circle
#define TAVRIN_ICON_WINDOW_MAXIMIZE "\xef\x8b\x90" // U+F2D0 window
#define TAVRIN_ICON_SUN "\xef\x86\x85"           // U+F185 sun
#define TAVRIN_ICON_CAR "\xef\x86\xb9"           // U+F1B9 car
#define TAVRIN_ICON_BOLT "\xef\x83\xa7"          // U+F0E7 bolt
#define TAVRIN_ICON_ROUTE "\xef\x93\x97"         // U+F4D7 route
#define TAVRIN_ICON_GEAR "\xef\x80\x93"          // U+F013 gear
#define TAVRIN_ICON_CROSSHAIRS "\xef\x81\x9b"    // U+F05B crosshairs
#define TAVRIN_ICON_CLOCK "\xef\x80\x97"         // U+F017 clock
#define TAVRIN_ICON_MINUS "\xef\x81\xa8"         // U+F068 minus
#define TAVRIN_ICON_POWER_OFF "\xef\x80\x91"     // U+F011 power off

inline constexpr uint32_t kIconCheckCodePoint = 0xF00C;

#define TAVRIN_ICON_ROTATE "\xef\x8b\xb9"        // U+F2F9 rotate
#define TAVRIN_ICON_HISTORY "\xef\x87\x9a"       // U+F1DA clock turning back
#define TAVRIN_ICON_FILE "\xef\x85\x9b"          // U+F15B file
#define TAVRIN_ICON_FOLDER_OPEN "\xef\x81\xbc"   // U+F07C open folder
#define TAVRIN_ICON_FLOPPY_DISK "\xef\x83\x87"   // U+F0C7 floppy disk
#define TAVRIN_ICON_BULLSEYE "\xef\x85\x80"      // U+F140 bullseye
#define TAVRIN_ICON_DESKTOP "\xef\x84\x88"       // U+F108 desktop
#define TAVRIN_ICON_CHEVRON_DOWN "\xef\x81\xb8"  // U+F078 chevron down

inline constexpr uint32_t kIconCodePointsUsed[] = {0xF00C, 0xF04B, 0xF04C, 0xF135, 0xF0AC, 0xF071, 0xF0D7,
                                                   0xF05A, 0xF550, 0xF279, 0xF03A, 0xF132, 0xF15C, 0xF080, 0xF075, 0xF1B2,
                                                   0xF111, 0xF2D0, 0xF185, 0xF1B9, 0xF0E7, 0xF4D7, 0xF013, 0xF05B, 0xF017,
                                                   0xF068, 0xF2F9, 0xF1DA, 0xF15B, 0xF07C, 0xF0C7, 0xF140, 0xF108, 0xF078, 0xF011};

}  // namespace tavrin::ui
