// A row of chips laid out by explicit positions: each chip starts where the previous one ended plus
// a gap, all on the row's top edge (placing them with SameLine lets taller chips drift down by the
// line's text offset).
#pragma once
#include <imgui.h>

namespace tavrin::workspace {

struct ChipRow {
    float left, top;
    float x;                         // where the next chip starts
    float height;
};

inline ChipRow BeginChipRow(float height) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    return {at.x, at.y, at.x, height};
}

// Moves the cursor to the next chip's place, `gap` pixels after the previous one (none for the first).
inline void NextChip(ChipRow& row, float gap) {
    ImGui::SetCursorScreenPos({row.x == row.left ? row.x : row.x + gap, row.top});
}

// Call after each chip: the next one starts at its right edge.
inline void AfterChip(ChipRow& row) { row.x = ImGui::GetItemRectMax().x; }

// Leaves the cursor on the line below the row.
inline void EndChipRow(const ChipRow& row) {
    ImGui::SetCursorScreenPos({row.left, row.top});
    ImGui::Dummy({row.x - row.left, row.height});
}

}  // namespace tavrin::workspace
