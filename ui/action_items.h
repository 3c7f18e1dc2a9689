// The items a click or a key acts on, as the kit draws them. Every control of the kit, and every control
// of the interface library a screen draws (through the wrappers below, never the library's own calls),
// is told to an observer as it is drawn: its identifier, what it shows, its window and its place. The
// tests set an observer and drive every item a screen draws; the program's own runs set none, and a
// control then costs one test of a pointer more.
//
//   if (ui::KitCheckbox("Lasts for a time##ms_has_duration", &step.hasDuration)) ...
#pragma once
#include <cstddef>
#include <cstdint>

#include <imgui.h>

namespace tavrin::ui {

enum ActionItemKind : int32_t {
    ActionItem_Button = 0,  // acts when clicked
    ActionItem_Area,        // a canvas, a track or a bar a click or a drag acts on where it lands
    ActionItem_Check,       // turns something on or off
    ActionItem_Field,       // takes typed text or a number
    ActionItem_Slider,      // takes a value from where it is clicked or dragged
    ActionItem_Choice,      // opens a list to choose from (a combo box)
    ActionItem_Menu,        // opens a menu
    ActionItem_MenuItem,    // an entry of a menu
    ActionItem_Row,         // a row of a list that a click chooses
    ActionItem_Section,     // a section that a click opens or closes
    ActionItem_ContextMenu, // an item a right click opens a menu on
    ActionItem_Count
};

struct ActionItem {
    ImGuiID id;          // the interface library's identifier of the item, as it hit-tests it
    int32_t kind;        // ActionItemKind
    bool enabled;        // false: drawn, but a click does nothing now
    bool visible;        // false: outside its window's visible part (scrolled away)
    const char* label;   // the identifier as the code gives it ("LAUNCH##card", "##row")
    const char* shown;   // what it shows (may be empty)
    const char* window;  // the interface window it is drawn in
    ImVec2 min, max;     // its rectangle on the screen
};

using ActionItemObserver = void (*)(const ActionItem& item, void* user);
// Tells `observer` of each item drawn from now on (null: none). Window's thread only.
void SetActionItemObserver(ActionItemObserver observer, void* user);

// Tells the observer of the item just drawn (the interface library's last item): called by each
// control right after it is drawn.
void NoteActionItem(const char* label, const char* shown, int32_t kind, bool enabled);

// [SECTION] The interface library's controls, each noted as it is drawn
bool KitButton(const char* label, ImVec2 size = {0, 0});
// `shown` is what the caller paints over the button (may be null); a disabled one is noted so.
bool KitInvisibleButton(const char* identifier, ImVec2 size, const char* shown = nullptr, bool enabled = true,
                        ImGuiButtonFlags flags = 0, int32_t kind = ActionItem_Button);
bool KitCheckbox(const char* label, bool* value);
bool KitSelectable(const char* label, bool selected, ImGuiSelectableFlags flags = 0, ImVec2 size = {0, 0});
// `hint` (may be null) is shown while the field is empty.
bool KitInputText(const char* label, char* buffer, size_t bufferSize, ImGuiInputTextFlags flags = 0,
                  const char* hint = nullptr);
bool KitInputDouble(const char* label, double* value, double step, double fastStep, const char* format,
                    ImGuiInputTextFlags flags = 0);
bool KitSliderFloat(const char* label, float* value, float minimum, float maximum, const char* format,
                    ImGuiSliderFlags flags = 0);
bool KitBeginCombo(const char* label, const char* preview, ImGuiComboFlags flags = 0);
bool KitBeginMenu(const char* label, bool enabled);
bool KitMenuItem(const char* label, const char* icon, const char* shortcut, bool selected, bool enabled);
// The menu a right click on the item just drawn opens (`identifier` names it): open while it returns
// true, closed with ImGui::EndPopup.
bool KitBeginContextMenu(const char* identifier);
// A window (or a modal box) with the library's close button on its title bar: the button is noted as
// an item of the window. Ended with ImGui::End (ImGui::EndPopup for the box, when it returned true).
bool KitBeginWindow(const char* name, bool* open, ImGuiWindowFlags flags);
bool KitBeginPopupModal(const char* name, bool* open, ImGuiWindowFlags flags);
// A section header showing `shown` (identified by `identifier`): open while it returns true.
bool KitTreeNode(const char* identifier, ImGuiTreeNodeFlags flags, const char* shown);

}  // namespace tavrin::ui
