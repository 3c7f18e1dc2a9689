// Every tool window's frame: the borderless window with the workspace's own 30-pixel title bar,
// docked, floating and maximised placement, and the chips of minimised windows.
#include <cmath>
#include <cstdio>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/dock_layout.h"
#include "workspace/core/panel_colors.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"

namespace tavrin::workspace {

namespace {

using ui::ToU32Color;

// Which workspace windows are begun, innermost last, so that EndWorkspaceWindow knows whether there
// is a window to end. Main thread only; balanced within every frame by the Begin/End pairs.
struct ChromeWindowStack {
    // An entry is true when its window was really begun and still needs an EndChromeWindow, and
    // false when Begin returned early.
    bool begun[16];
    int32_t depth;
};
ChromeWindowStack g_chromeWindows{};

// BeginWorkspaceWindow calls this exactly once on each of its return paths, with false where no
// window is left open. A new early return there must push too, or the next EndWorkspaceWindow
// would pop the entry of an enclosing window.
void PushChromeEntry(bool begun) {
    if (g_chromeWindows.depth < 16) g_chromeWindows.begun[g_chromeWindows.depth] = begun;
    // The depth rises even when the array had no room for the entry, so that each later pop still
    // meets its own push.
    g_chromeWindows.depth += 1;
}

// Gives back what the matching Begin pushed. An empty stack reads as false, so a stray
// EndWorkspaceWindow ends nothing.
bool PopChromeEntry() {
    if (g_chromeWindows.depth <= 0) return false;
    g_chromeWindows.depth -= 1;
    return g_chromeWindows.depth < 16 && g_chromeWindows.begun[g_chromeWindows.depth];
}

// Width of a DrawChipButton with this label: its text in the regular font plus 20 pixels.
float ChipWidth(const char* label) {
    // CalcTextSize measures in the current font, so the regular font has to be current here. The
    // returned flag tells PopUiFont whether there is anything to undo.
    const bool pushed = ui::PushUiFont(ui::GetKitFonts().regular);
    const float width = ImGui::CalcTextSize(label).x;
    ui::PopUiFont(pushed);
    // Rounded up to whole pixels so that the label is never narrower than its text: 43.2 pixels of
    // text give ceil(63.2) = 64.
    return std::ceil(width + 20.0f);
}

// The layout's rectangles are relative to the main viewport, while ImGui positions windows in
// screen coordinates. Adding this origin converts from one to the other.
ImVec2 ViewportOrigin() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    return viewport != nullptr ? viewport->Pos : ImVec2(0.0f, 0.0f);
}

// An 18-pixel title bar button: an invisible button takes the click and the glyph is painted over
// it. Glyph 0 is close, 1 is maximise and any other value is minimise; `maximised` changes only
// the look of glyph 1.
bool ChromeButton(const char* identifier, ImVec2 position, const char* tooltip, int32_t glyph, bool maximised) {
    ImGui::SetCursorScreenPos(position);
    const ImVec2 size(18.0f, 18.0f);
    const bool pressed = ui::KitInvisibleButton(identifier, size, tooltip);
    // IsItemHovered speaks of the last submitted item, so it is read directly after the button and
    // kept for the later uses.
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 max(position.x + size.x, position.y + size.y);
    if (hovered) drawList->AddRectFilled(position, max, ToU32Color(ChromeButtonHoverColor()), 3.0f);
    const ImU32 ink = ToU32Color(ChromeTextColor());
    const float cx = position.x + 9.0f, cy = position.y + 9.0f;
    switch (glyph) {
    case 0: {  // close: "×"
        ui::DrawCenteredText(position, size, "\xc3\x97", ChromeTextColor(), ui::GetUiFonts().bold, 14.0f);
        break;
    }
    case 1:  // maximise: a square, or two overlapping squares while maximised
        if (maximised) {
            drawList->AddRect({cx - 2.0f, cy - 5.0f}, {cx + 5.0f, cy + 2.0f}, ink, 0.0f, 0, 1.0f);
            // The front square is filled before it is outlined, to hide the corner of the back
            // square behind it. The fill has to match what lies under the glyph, hence the hover
            // colour while hovered.
            drawList->AddRectFilled({cx - 5.0f, cy - 2.0f}, {cx + 2.0f, cy + 5.0f},
                                    ToU32Color(hovered ? ChromeButtonHoverColor() : ChromeBarColor()));
            drawList->AddRect({cx - 5.0f, cy - 2.0f}, {cx + 2.0f, cy + 5.0f}, ink, 0.0f, 0, 1.0f);
        } else {
            drawList->AddRect({cx - 5.0f, cy - 5.0f}, {cx + 5.0f, cy + 5.0f}, ink, 0.0f, 0, 1.0f);
        }
        break;
    default:  // minimise: "—"
        ui::DrawCenteredText(position, size, "\xe2\x80\x94", ChromeTextColor(), ui::GetUiFonts().bold,
                                  14.0f);
        break;
    }
    if (hovered) ui::ShowTooltip(tooltip);
    return pressed;
}

}  // namespace

// Paints from back to front: bar, label, buttons, bottom line. It only reports clicks through
// `buttons`, which is cleared first; acting on them is left to the caller. Dragging is the
// exception, since it moves the current window here.
void DrawWindowChrome(bool movable, bool hasMinimiseAndMaximise, const char* icon, const char* title,
                      ChromeButtons& buttons, bool maximised) {
    buttons = {};
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetWindowPos();
    const float width = ImGui::GetWindowWidth();
    const ImVec2 barMax(origin.x + width, origin.y + kChromeBarHeight);
    drawList->AddRectFilled(origin, barMax, ToU32Color(ChromeBarColor()));

    // Room kept free at the right edge. Three buttons need 8 + 3 * 18 + 2 * 4 = 70 pixels and one
    // needs 26; the rest is a gap. The drag strip stops short of this room, so it does not compete
    // with the buttons for clicks.
    const float buttonRoom = hasMinimiseAndMaximise ? 78.0f : 40.0f;
    if (movable && width - buttonRoom > 0.0f) {
        ImGui::SetCursorScreenPos(origin);
        ui::KitInvisibleButton("##chrome_drag", ImVec2(width - buttonRoom, kChromeBarHeight), nullptr, true, 0,
                               ui::ActionItem_Area);
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
        // A threshold of 0 removes ImGui's usual dead zone. Only this frame's mouse delta is added
        // to the position, so movement swallowed by a dead zone would leave the window trailing
        // behind the pointer.
        if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
            const ImVec2 delta = ImGui::GetIO().MouseDelta;
            ImGui::SetWindowPos(ImVec2(origin.x + delta.x, origin.y + delta.y));
        }
    }

    char label[160];
    ui::JoinIconLabel(label, sizeof label, icon, title);
    ImVec2 labelSize;
    ui::MeasureText(labelSize, label, ui::GetUiFonts().bold, 14.0f);
    // A long title is clipped before the buttons. In a 400-pixel window with three buttons this is
    // 400 - 78 - 12 = 310, so the text runs from 10 to at most 320, and the leftmost button starts
    // at 330.
    const float labelWidth = width - buttonRoom - 12.0f;
    if (labelWidth > 0.0f) {
        drawList->PushClipRect(origin, ImVec2(origin.x + 10.0f + labelWidth, barMax.y), true);
        ui::DrawTextAt({origin.x + 10.0f, origin.y + (kChromeBarHeight - labelSize.y) * 0.5f}, label,
                            ChromeTextColor(), ui::GetUiFonts().bold, 14.0f);
        drawList->PopClipRect();
    }

    // Buttons are laid out from the right edge inwards, 8 pixels from it. Each step of 22 is one
    // 18-pixel button and a 4-pixel gap, and the 6 pixels above centre the button in the 30-pixel
    // bar.
    float x = barMax.x - 8.0f - 18.0f;
    const float y = origin.y + 6.0f;
    buttons.close = ChromeButton("##chrome_close", {x, y}, "Close this window", 0, maximised);
    if (hasMinimiseAndMaximise) {
        x -= 22.0f;
        buttons.maximise = ChromeButton("##chrome_maximize", {x, y},
                                        maximised ? "Restore this window" : "Maximize this window", 1, maximised);
        x -= 22.0f;
        buttons.minimise = ChromeButton("##chrome_minimize", {x, y}, "Minimize this window", 2, maximised);
    }
    // Half a pixel up, so that the one-pixel line falls inside the bar's last row and not across
    // its edge.
    drawList->AddLine({origin.x, barMax.y - 0.5f}, {barMax.x, barMax.y - 0.5f}, ToU32Color(PanelOutlineColor()), 1.0f);
}

bool BeginChromeWindow(const char* name, ImGuiWindowFlags flags, bool seeThrough, bool movable,
                       bool hasMinimiseAndMaximise, const char* icon, const char* title, bool* open,
                       ChromeButtons& buttons, bool maximised) {
    buttons = {};
    // ImGui takes these styles when the window begins, so they are pushed around Begin alone. They
    // are popped before the result is tested, which keeps the style stacks balanced on both paths
    // and keeps them out of the window's content.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_Border, PanelOutlineColor());
    ImGui::PushStyleColor(ImGuiCol_WindowBg, seeThrough ? ImVec4(0.0f, 0.0f, 0.0f, 0.0f) : PanelBackgroundColor());
    const bool shown = ImGui::Begin(name, nullptr, flags | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse);
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    if (!shown) {
        // ImGui requires End after every Begin, even one that returned false. Doing it here is why
        // the caller must not call EndChromeWindow then.
        ImGui::End();
        return false;
    }
    DrawWindowChrome(movable, hasMinimiseAndMaximise, icon, title, buttons, maximised);
    // The window is still drawn for the rest of this frame. A caller that passes null for `open`
    // reads buttons.close itself.
    if (buttons.close && open != nullptr) *open = false;

    // Read afresh, because dragging in DrawWindowChrome may just have moved the window.
    const ImVec2 origin = ImGui::GetWindowPos();
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + kChromeBarHeight));
    ImVec2 contentSize(ImGui::GetWindowWidth(), ImGui::GetWindowHeight() - kChromeBarHeight);
    // BeginChild gives zero and negative sizes a meaning of their own, relative to the space that
    // is left. A window no taller than its title bar would otherwise get such a size.
    if (contentSize.x < 1.0f) contentSize.x = 1.0f;
    if (contentSize.y < 1.0f) contentSize.y = 1.0f;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kWindowContentPadding, kWindowContentPadding));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    // A child without a border gets no padding unless this flag asks for it. The result is ignored
    // because the child is current either way and EndChild must follow in both cases.
    ImGui::BeginChild("##content", contentSize, ImGuiChildFlags_AlwaysUseWindowPadding,
                      seeThrough ? ImGuiWindowFlags_NoBackground : ImGuiWindowFlags_None);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    return true;
}

void EndChromeWindow() {
    // Ends in reverse order of beginning: the "##content" child first, then the window around it.
    ImGui::EndChild();
    ImGui::End();
}

namespace {

// A floating window that opens (first use, reopened, or brought back from the settings of a larger
// window) is placed inside the main area: centred on the viewport at its default size the first
// time, where it was otherwise, then made to fit, so it never covers the ribbon and its footer and
// buttons are never cut off by the window's edge. Once open it may be moved anywhere.
void PlaceOpeningFloatingWindow(const ToolWindowContext& context, int32_t windowId, const ToolWindowInfo& info,
                                ImVec2 origin) {
    char name[48];
    // Must stay the same string as in BeginWorkspaceWindow, or the lookup finds no window and each
    // frame counts as an opening one.
    std::snprintf(name, sizeof name, "##workspace_window_%d", windowId);
    const ImGuiWindow* existing = ImGui::FindWindowByName(name);
    // WasActive means the window was drawn last frame, so it is already open and the user's own
    // position and size are left alone. A window hidden behind a maximised one was not drawn, so
    // it is fitted again when it returns.
    if (existing != nullptr && existing->WasActive) return;
    // Held relative to the viewport, like the main area it is fitted into; the origin is taken off
    // here and added back below.
    LayoutRect wanted{};
    if (existing != nullptr) {
        wanted = {existing->Pos.x - origin.x, existing->Pos.y - origin.y, existing->Size.x, existing->Size.y};
    } else {
        const float cascade = FloatingCascadeOffset(*context.uiState, windowId);
        // Centres the default size, shifted by the cascade. With a 1920 by 1080 viewport, a 600 by
        // 400 default and no cascade, the corner is at 660, 340.
        wanted = {context.viewportWidth * 0.5f + cascade - info.defaultWidth * 0.5f,
                  context.viewportHeight * 0.5f + cascade - info.defaultHeight * 0.5f, info.defaultWidth,
                  info.defaultHeight};
    }
    const WorkspaceUiState& ui = *context.uiState;
    const LayoutRect placed =
        FitRectInArea(wanted, {ui.mainAreaX, ui.mainAreaY, ui.mainAreaWidth, ui.mainAreaHeight});
    ImGui::SetNextWindowPos(ImVec2(origin.x + placed.x, origin.y + placed.y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(placed.width, placed.height), ImGuiCond_Always);
}

}  // namespace

// Turns away windows that are not to be drawn, picks a placement, begins the window and then acts
// on its title bar buttons. Button clicks change only the stored state, so the body is still drawn
// in the frame of the click.
bool BeginWorkspaceWindow(ToolWindowContext& context, int32_t windowId) {
    WorkspaceUiState& ui = *context.uiState;
    ToolWindowState* state = GetToolWindowState(ui, windowId);
    const ToolWindowInfo* info = FindToolWindow(windowId);
    if (state == nullptr || info == nullptr || !state->open || state->minimised) {
        if (state != nullptr) state->focused = false;
        // A window that was closed or minimised by other means, while maximised, must give up the
        // maximised slot. Otherwise the next check would keep all the other windows hidden.
        if (ui.maximisedWindow == windowId) ui.maximisedWindow = -1;
        PushChromeEntry(false);
        return false;
    }
    // While one window is maximised the others are not begun at all. Their open flag is untouched,
    // so they come back once maximisedWindow is -1 again.
    if (ui.maximisedWindow >= 0 && ui.maximisedWindow != windowId) {
        state->focused = false;
        PushChromeEntry(false);
        return false;
    }

    const bool maximised = ui.maximisedWindow == windowId;
    const bool floating = info->floating == ToolWindowPlacement_Floating;
    const ImVec2 origin = ViewportOrigin();
    if (maximised) {
        ImGui::SetNextWindowPos(ImVec2(origin.x + ui.mainAreaX, origin.y + ui.mainAreaY), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(ui.mainAreaWidth, ui.mainAreaHeight), ImGuiCond_Always);
    } else if (!floating) {
        ImGui::SetNextWindowPos(ImVec2(origin.x + context.x, origin.y + context.y), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(context.width, context.height), ImGuiCond_Always);
    } else if (state->placementPending) {
        ImGui::SetNextWindowPos(ImVec2(state->positionX, state->positionY), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(state->width, state->height), ImGuiCond_Always);
        state->placementPending = false;
    } else {
        PlaceOpeningFloatingWindow(context, windowId, *info, origin);
    }

    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse;
    if (maximised || !floating) flags |= ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove;
    // A docked window is placed by the layout on every frame, so there is nothing of its own for
    // ImGui to save.
    if (!floating) flags |= ImGuiWindowFlags_NoSavedSettings;
    // Focusing a docked window must not raise it above the floating windows that lie over it.
    if (!floating && !maximised) flags |= ImGuiWindowFlags_NoBringToFrontOnFocus;

    char name[48];
    std::snprintf(name, sizeof name, "##workspace_window_%d", windowId);
    ChromeButtons buttons{};
    // `open` is null because closing here also has to release the maximised slot, which is done
    // with the button results below.
    if (!BeginChromeWindow(name, flags, info->seeThrough != 0, floating && !maximised, true, info->icon, info->title,
                           nullptr, buttons, maximised)) {
        PushChromeEntry(false);
        return false;
    }
    PushChromeEntry(true);

    // Releases the maximised slot if this window holds it, and does nothing otherwise. A floating
    // window also needs a placement, since its ImGui rectangle is now the main area; a docked one
    // is placed by the layout anyway.
    auto restore = [&]() {
        if (ui.maximisedWindow != windowId) return;
        ui.maximisedWindow = -1;
        if (floating) state->placementPending = true;
    };
    if (buttons.maximise) {
        if (maximised) {
            restore();
        } else {
            const ImVec2 position = ImGui::GetWindowPos();
            const ImVec2 size = ImGui::GetWindowSize();
            state->positionX = position.x;
            state->positionY = position.y;
            state->width = size.x;
            state->height = size.y;
            ui.maximisedWindow = windowId;
        }
    }
    if (buttons.minimise) {
        // Runs before the window is hidden, so that windows begun later in this same frame already
        // find the slot free.
        restore();
        state->minimised = true;
        state->focused = false;
    }
    if (buttons.close) {
        restore();
        state->open = false;
        // Cleared so that the window opens as a window next time, not as a chip in the status bar.
        state->minimised = false;
    }
    // The "##content" child is current here, so the test covers the root window and all its
    // children. It is skipped after a minimise, which has just cleared the flag.
    if (!buttons.minimise) state->focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    return true;
}

void EndWorkspaceWindow() {
    if (PopChromeEntry()) EndChromeWindow();
}

bool BeginPopoutWindow(const char* name, const char* title, const char* icon, ImVec2 defaultSize, bool* open) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    if (viewport != nullptr) {
        // The position is the viewport's centre and the pivot of 0.5 puts the window's own centre
        // there. FirstUseEver applies this only when ImGui has no earlier placement for the
        // window, so later moves and resizes are kept.
        ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                                ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
    }
    ImGui::SetNextWindowSize(defaultSize, ImGuiCond_FirstUseEver);
    ChromeButtons buttons{};
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    // The button results are dropped: close is the only button, and BeginChromeWindow has already
    // cleared *open for it.
    return BeginChromeWindow(name, flags, false, true, false, icon, title, open, buttons, false);
}

void DrawMinimizedWindows(WorkspaceUiState& uiState, float left, float top, float width) {
    float x = left;
    const float right = left + width;
    for (int32_t id = 0; id < kToolWindowCount; ++id) {
        ToolWindowState& state = uiState.toolWindows[id];
        if (!state.open || !state.minimised) continue;
        char label[160];
        ui::JoinIconLabel(label, sizeof label, ToolWindowIcon(id), ToolWindowTitle(id));
        const float restoreWidth = ChipWidth(label);
        const float closeWidth = ChipWidth("\xc3\x97");
        // Both chips of a window must fit, and the row ends at the first pair that does not, even
        // if a later one is narrower. With a width of 300 and chips of 100 and 30, pairs start at
        // 0 and 142; a third would start at 284 and end at 418.
        if (x + restoreWidth + 4.0f + closeWidth > right) break;
        // All the pairs use the same two labels, so the window id is what keeps their ImGui
        // identifiers apart.
        ImGui::PushID(id);
        ImGui::SetCursorScreenPos(ImVec2(x, top));
        if (ui::DrawChipButton("##restore", label, false, true, 22.0f)) state.minimised = false;
        if (ImGui::IsItemHovered()) ui::ShowTooltip("Restore this window");
        ImGui::SetCursorScreenPos(ImVec2(x + restoreWidth + 4.0f, top));
        if (ui::DrawChipButton("##close", "\xc3\x97", false, true, 22.0f)) {
            state.open = false;
            state.minimised = false;
        }
        if (ImGui::IsItemHovered()) ui::ShowTooltip("Close this window");
        ImGui::PopID();
        x += restoreWidth + 4.0f + closeWidth + 8.0f;
    }
}

}  // namespace tavrin::workspace
