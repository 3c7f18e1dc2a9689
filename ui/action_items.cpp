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

// The note of an item drawn in `window`, with its place and state.
void NoteItem(const char* label, const char* shown, int32_t kind, bool enabled, const char* window, ImGuiID id,
              ImRect rect, bool visible) {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    // A window laid out unseen (a menu or a box in its first frame, sizing itself) shows nothing yet: its
    // items are noted from the frame it is shown, at their places then.
    if (context.CurrentWindow != nullptr && context.CurrentWindow->Hidden) return;
    char text[128];
    if (shown == nullptr && label != nullptr) {
        const size_t length = static_cast<size_t>(VisibleEnd(label) - label);
        ImStrncpy(text, label, (length < sizeof text - 1 ? length : sizeof text - 1) + 1);
        shown = text;
    }
    ActionItem item{};
    item.id = id;
    item.kind = kind;
    item.enabled = enabled;
    item.visible = visible;
    item.label = label != nullptr ? label : "";
    item.shown = shown != nullptr ? shown : "";
    item.window = window;
    item.min = rect.Min;
    item.max = rect.Max;
    g_observer(item, g_observerUser);
}

// The note of the last item, drawn in `window` (the current window, unless the control opened one of
// its own since); `id` when the item's own is not the last item's.
void NoteLastItem(const char* label, const char* shown, int32_t kind, bool enabled, const char* window,
                  ImGuiID id = 0) {
    const ImGuiLastItemData& last = ImGui::GetCurrentContext()->LastItemData;
    NoteItem(label, shown, kind, enabled && (last.ItemFlags & ImGuiItemFlags_Disabled) == 0, window,
             id != 0 ? id : last.ID, last.Rect, (last.StatusFlags & ImGuiItemStatusFlags_Visible) != 0);
}

// The close button the library draws on the current window's title bar (as its title bar lays it out:
// the font's size square, the frame padding in from the right end).
void NoteCloseButton(const char* window) {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    ImGuiWindow* current = context.CurrentWindow;
    if (current == nullptr || (current->Flags & ImGuiWindowFlags_NoTitleBar) != 0) return;
    const ImRect bar = current->TitleBarRect();
    const ImGuiStyle& style = context.Style;
    const ImVec2 min{bar.Max.x - style.FramePadding.x - context.FontSize, bar.Min.y + style.FramePadding.y};
    NoteItem("#CLOSE", "x", ActionItem_Button, true, window, current->GetID("#CLOSE"),
             ImRect(min, {min.x + context.FontSize, min.y + context.FontSize}), true);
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
    // A group of parts (the text, its step buttons, its label): noted as one, by the label's own identifier.
    const ImGuiID id = g_observer != nullptr ? ImGui::GetID(label) : 0;
    const bool changed = ImGui::InputDouble(label, value, step, fastStep, format, flags);
    if (g_observer != nullptr)
        NoteLastItem(label, nullptr, ActionItem_Field, (flags & ImGuiInputTextFlags_ReadOnly) == 0, CurrentWindowName(), id);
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

bool KitBeginWindow(const char* name, bool* open, ImGuiWindowFlags flags) {
    const bool shown = ImGui::Begin(name, open, flags);
    if (g_observer != nullptr && shown && open != nullptr) NoteCloseButton(CurrentWindowName());
    return shown;
}

bool KitBeginPopupModal(const char* name, bool* open, ImGuiWindowFlags flags) {
    const bool shown = ImGui::BeginPopupModal(name, open, flags);
    if (g_observer != nullptr && shown && open != nullptr) NoteCloseButton(CurrentWindowName());
    return shown;
}

bool KitTreeNode(const char* identifier, ImGuiTreeNodeFlags flags, const char* shown) {
    const bool open = shown != nullptr ? ImGui::TreeNodeEx(identifier, flags, "%s", shown)
                                       : ImGui::TreeNodeEx(identifier, flags);
    NoteActionItem(identifier, shown, ActionItem_Section, true);
    return open;
}

}  // namespace tavrin::ui
