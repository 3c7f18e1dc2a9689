// What of a settings text goes on to the interface library. The library keeps every window and table
// section it is given and writes each back in a fixed form, a table column by column up to the count
// its header claims, and finds each section's earlier entry by walking all it holds; so a hand-made
// file of many small sections would be read in time growing with the square of its size and written
// back many times larger. Here the text is cut, in one pass, to what the program can use:
//
//   - sections of a type no handler takes (the library would skip them too);
//   - a window section past the first kMostWindowSettings windows, or with a name longer than
//     kLongestWindowName bytes (the program's windows are a few dozen, named in a few words);
//   - a table section of no column or more than kMostTableColumns, or past kMostTableSettings tables;
//   - docking sections while docking is off (the library then neither uses nor writes them), and
//     dock nodes past kMostDockNodes while it is on.
//
// A section met again for the same window or table replaces the earlier one, as the library does;
// every other section (the program's own handlers') goes on whole. Lines are split and headers read
// as the library reads them, so what goes on reads the same, with one exception: a zero byte inside a
// line of the program's own sections goes on as kZeroByteStandIn. The library would end the line
// there and hand the section's reader the part before it as if it were the whole line (a line of
// nothing, or the front of another's); the reader sees a control byte instead and refuses the line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::ui {

constexpr int32_t kMostWindowSettings = 1000;
constexpr int32_t kLongestWindowName = 1024;
constexpr int32_t kMostTableSettings = 64;
constexpr int32_t kMostDockNodes = 1000;
constexpr char kZeroByteStandIn = '\x1A';  // SUB, the control character that stands for a damaged one

struct UsedSettings {
    std::string text;       // what goes on to the library
    int32_t windowsLeftOut; // window sections the library would have kept
    int32_t tablesLeftOut;  // table sections the library would have kept (or crashed on)
    int32_t dockNodesLeftOut;
};

// Cuts `text` as above for the handlers of the current context.
UsedSettings KeepUsedSettings(std::string_view text);

}  // namespace tavrin::ui
