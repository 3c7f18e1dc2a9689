#include "ui/action_items.h"

#include <imgui_internal.h>

namespace tavrin::ui {

namespace {

// The tests' observer; null in the program's own runs. Read and set on the window's thread only.
ActionItemObserver g_observer = nullptr;
void* g_observerUser = nullptr;

// The visible text of a label: up to its "##" (the rest identifies it).
const char* VisibleEnd(const char* label) {
    const char* end = label;
    while (*end != '\0' && !(end[0] == '#' && end[1] == '#')) ++end;
    return end;
}

// The note of the last item, drawn in `window` (the current window, unless the control opened one of
// its own since).
void NoteLastItem(const char* label, const char* shown, int32_t kind, bool enabled, const char* window,
                  ImGuiID id = 0) {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    const ImGuiLastItemData& last = context.LastItemData;
    char text[128];
    if (shown == nullptr && label != nullptr) {
        const size_t length = static_cast<size_t>(VisibleEnd(label) - label);
        ImStrncpy(text, label, (length < sizeof text - 1 ? length : sizeof text - 1) + 1);
        shown = text;
    }
    ActionItem item{};
    item.id = id != 0 ? id : last.ID;
    item.kind = kind;
    item.enabled = enabled && (last.ItemFlags & ImGuiItemFlags_Disabled) == 0;
    item.visible = (last.StatusFlags & ImGuiItemStatusFlags_Visible) != 0;
    item.label = label != nullptr ? label : "";
    item.shown = shown != nullptr ? shown : "";
    item.window = window;
    item.min = last.Rect.Min;
    item.max = last.Rect.Max;
    g_observer(item, g_observerUser);
}

const char* CurrentWindowName() {
    const ImGuiWindow* window = ImGui::GetCurrentContext()->CurrentWindow;
    return window != nullptr ? window->Name : "";
}

}  // namespace

void SetActionItemObserver(ActionItemObserver observer, void* user) {
    g_observer = observer;
    g_observerUser = user;
}

void NoteActionItem(const char* label, const char* shown, int32_t kind, bool enabled) {
    if (g_observer != nullptr) NoteLastItem(label, shown, kind, enabled, CurrentWindowName());
}

bool KitButton(const char* label, ImVec2 size) {
    const bool clicked = ImGui::Button(label, size);
    NoteActionItem(label, nullptr, ActionItem_Button, true);
    return clicked;
}

bool KitInvisibleButton(const char* identifier, ImVec2 size, const char* shown, bool enabled, ImGuiButtonFlags flags,
                        int32_t kind) {
    const bool pressed = ImGui::InvisibleButton(identifier, size, flags);
    NoteActionItem(identifier, shown != nullptr ? shown : "", kind, enabled);
    return pressed;
}

bool KitCheckbox(const char* label, bool* value) {
    const bool changed = ImGui::Checkbox(label, value);
    NoteActionItem(label, nullptr, ActionItem_Check, true);
    return changed;
}

bool KitSelectable(const char* label, bool selected, ImGuiSelectableFlags flags, ImVec2 size) {
    const bool clicked = ImGui::Selectable(label, selected, flags, size);
    NoteActionItem(label, nullptr, ActionItem_Row, (flags & ImGuiSelectableFlags_Disabled) == 0);
    return clicked;
}

bool KitInputText(const char* label, char* buffer, size_t bufferSize, ImGuiInputTextFlags flags, const char* hint) {
    const bool changed = hint != nullptr ? ImGui::InputTextWithHint(label, hint, buffer, bufferSize, flags)
                                         : ImGui::InputText(label, buffer, bufferSize, flags);
    NoteActionItem(label, nullptr, ActionItem_Field, (flags & ImGuiInputTextFlags_ReadOnly) == 0);
    return changed;
}

bool KitInputDouble(const char* label, double* value, double step, double fastStep, const char* format,
                    ImGuiInputTextFlags flags) {
    const bool changed = ImGui::InputDouble(label, value, step, fastStep, format, flags);
    NoteActionItem(label, nullptr, ActionItem_Field, (flags & ImGuiInputTextFlags_ReadOnly) == 0);
    return changed;
}

bool KitSliderFloat(const char* label, float* value, float minimum, float maximum, const char* format,
                    ImGuiSliderFlags flags) {
    const bool changed = ImGui::SliderFloat(label, value, minimum, maximum, format, flags);
    NoteActionItem(label, nullptr, ActionItem_Slider, true);
    return changed;
}

bool KitBeginCombo(const char* label, const char* preview, ImGuiComboFlags flags) {
    const bool open = ImGui::BeginCombo(label, preview, flags);
    // Open, its list is the current window and the box is no longer the last item: the box is noted in
    // the frames it is closed (its list's rows are noted as they are drawn).
    if (!open) NoteActionItem(label, nullptr, ActionItem_Choice, true);
    return open;
}

bool KitBeginMenu(const char* label, bool enabled) {
    const char* window = g_observer != nullptr ? CurrentWindowName() : "";
    const bool open = ImGui::BeginMenu(label, enabled);
    // BeginMenu leaves its own entry as the last item, open or not; open, its menu is the current window.
    if (g_observer != nullptr) NoteLastItem(label, nullptr, ActionItem_Menu, enabled, window);
    return open;
}

bool KitMenuItem(const char* label, const char* icon, const char* shortcut, bool selected, bool enabled) {
    const bool clicked = ImGui::MenuItemEx(label, icon, shortcut, selected, enabled);
    NoteActionItem(label, nullptr, ActionItem_MenuItem, enabled);
    return clicked;
}

bool KitBeginContextMenu(const char* identifier) {
    // Noted as an item of its own (the menu's identifier), on the place of the item it opens over.
    if (g_observer != nullptr)
        NoteLastItem(identifier, nullptr, ActionItem_ContextMenu, true, CurrentWindowName(), ImGui::GetID(identifier));
    return ImGui::BeginPopupContextItem(identifier);
}

bool KitTreeNode(const char* identifier, ImGuiTreeNodeFlags flags, const char* shown) {
    const bool open = shown != nullptr ? ImGui::TreeNodeEx(identifier, flags, "%s", shown)
                                       : ImGui::TreeNodeEx(identifier, flags);
    NoteActionItem(identifier, shown, ActionItem_Section, true);
    return open;
}

}  // namespace tavrin::ui
