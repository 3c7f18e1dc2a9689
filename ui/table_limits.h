// The widest table the program draws. The settings reader keeps the saved state of no wider table:
// the interface library writes a saved table back column by column, whatever its section claimed.
#pragma once

namespace tavrin::ui {

constexpr int kMostTableColumns = 64;

}  // namespace tavrin::ui
