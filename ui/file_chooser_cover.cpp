/*
 * Dims the whole main viewport while a file chooser is open and shows a card that says what is
 * awaited, with a CANCEL button. The work is split around the new frame:
 * HoldInputFromCoveredScreen reads the queued events and then empties them, and
 * CoverForFileChooser draws on the foreground list. Both use g_coverInput: drawing leaves the
 * button's rectangle there for the next hold to test presses against, and the hold leaves the
 * pointer that decides the button's highlight. CANCEL is therefore plain drawing and no Dear ImGui
 * item.
 */
#include "ui/file_chooser_cover.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/core/text_field.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::ui {

// Any stage other than the two disk waits falls through to the open or save sentence. An empty
// title still reads well: "Choose the file to open in the file chooser window."
std::string FileChooserCoverSentence(const platform::FileChooser& chooser) {
    const std::string window = chooser.title.empty() ? std::string("file chooser")
                                                     : engine::core::QuotedForSentence(chooser.title);
    switch (platform::FileChooserStageNow(chooser)) {
    case platform::FileChooserStage_Folder:
        return "Waiting for the disk: the folder the " + window + " window opens in is being made or looked at.";
    case platform::FileChooserStage_Looking:
        return "Waiting for the disk: the file chosen in the " + window + " window is being looked at.";
    default: break;
    }
    return std::string(chooser.save ? "Choose where to save in the " : "Choose the file to open in the ") + window +
           " window.";
}

namespace {

// The cover's CANCEL as last drawn, and the pointer as the events last put it: the covered screen's
// input is dropped before the interface sees it, so the cover reads its own from the events.
struct CoverInput {
    ImVec2 cancelMin{0, 0}, cancelMax{0, 0};
    bool cancelDrawn = false;
    // Starts far outside every rectangle, so nothing counts as hovered before the first mouse
    // position event.
    ImVec2 pointer{-FLT_MAX, -FLT_MAX};
};
CoverInput g_coverInput;

// Left and top edges count as inside, right and bottom as outside. Before the first drawing there
// is no rectangle, so the answer is false.
bool OverCancel(const ImVec2& at) {
    const CoverInput& input = g_coverInput;
    return input.cancelDrawn && at.x >= input.cancelMin.x && at.x < input.cancelMax.x && at.y >= input.cancelMin.y &&
           at.y < input.cancelMax.y;
}

}  // namespace

bool HoldInputFromCoveredScreen() {
    ImGuiContext& context = *ImGui::GetCurrentContext();
    bool cancel = false;
    // Events are taken in queue order, so a move followed by a press in the same batch is tested
    // at the new position. The loop does not stop at the first cancel, which lets the pointer end
    // at its last position.
    for (const ImGuiInputEvent& event : context.InputEventsQueue) {
        if (event.Type == ImGuiInputEventType_MousePos)
            g_coverInput.pointer = {event.MousePos.PosX, event.MousePos.PosY};
        else if (event.Type == ImGuiInputEventType_MouseButton && event.MouseButton.Button == 0 &&
                 event.MouseButton.Down && OverCancel(g_coverInput.pointer))
            cancel = true;
        else if (event.Type == ImGuiInputEventType_Key && event.Key.Key == ImGuiKey_Escape && event.Key.Down)
            cancel = true;
    }
    ImGuiIO& io = ImGui::GetIO();
    // Must follow the loop, which reads this queue. Clearing keys and buttons as well releases
    // whatever was down when the cover came up; its release event may be among those dropped, and
    // it would otherwise stay held.
    io.ClearEventsQueue();
    io.ClearInputKeys();
    io.ClearInputMouse();
    return cancel;
}

// A text in `font` at `size`, wrapped to `width`: its height, and when `drawList` is given, drawn at `at`.
static float CoverText(ImDrawList* drawList, ImVec2 at, float width, const char* text, ImFont* font, float size,
                       const ImVec4& color) {
    const bool pushed = PushFontSized(font, size);
    ImFont* current = ImGui::GetFont();
    // Read after the push, so drawing and measuring both use the size really in force and the
    // returned height matches the drawn lines.
    const float pixels = ImGui::GetFontSize();
    if (drawList != nullptr) drawList->AddText(current, pixels, at, ToU32Color(color), text, nullptr, width);
    const float height = current->CalcTextSizeA(pixels, FLT_MAX, width, text).y;
    PopUiFont(pushed);
    return height;
}

void CoverForFileChooser(const platform::FileChooser& chooser) {
    ImGuiIO& io = ImGui::GetIO();
    // NewFrame works out both flags again, so they have to be set after it and on every covered
    // frame.
    io.WantCaptureMouse = true;
    io.WantCaptureKeyboard = true;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 origin = viewport ? viewport->Pos : ImVec2(0, 0);
    const ImVec2 size = viewport ? viewport->Size : io.DisplaySize;
    ImDrawList* drawList = ImGui::GetForegroundDrawList();
    FillRect(drawList, origin, {origin.x + size.x, origin.y + size.y},
             ImGui::GetStyleColorVec4(ImGuiCol_ModalWindowDimBg), 0.0f);

    const UiFontSet& fonts = GetKitFonts();
    const std::string sentence = FileChooserCoverSentence(chooser);
    const char* caption = "CHOOSING A FILE";
    const char* cancel = "CANCEL";
    const char* key = "ESC";
    // At most 560 wide, with 24 pixels free on each side, but never under 160: a 1280 viewport
    // gives 560, a 500 one gives 452.
    const float width = std::min(560.0f, std::max(size.x - 48.0f, 160.0f));
    const float inner = width - 48.0f;
    const float gap = 10.0f;
    const float buttonHeight = 32.0f;
    // First pass, measuring only: the card is centred and filled before its text, so its height is
    // needed up front. The terms must match the steps of y below; a 12-pixel caption and a
    // 32-pixel sentence give 24+12+10+32+20+32+24 = 154.
    const float height = 24.0f + CoverText(nullptr, {}, inner, caption, fonts.mono, 12.0f, {}) + gap +
                         CoverText(nullptr, {}, inner, sentence.c_str(), fonts.dense, 16.0f, {}) + 2.0f * gap +
                         buttonHeight + 24.0f;
    const ImVec2 card{origin.x + (size.x - width) * 0.5f, origin.y + (size.y - height) * 0.5f};
    FillRect(drawList, card, {card.x + width, card.y + height}, GetKitColor(KitColor_Popup), 4.0f);
    StrokeRect(drawList, card, {card.x + width, card.y + height}, GetKitColor(KitColor_Border), 4.0f);
    float y = card.y + 24.0f;
    y += CoverText(drawList, {card.x + 24.0f, y}, inner, caption, fonts.mono, 12.0f, GetKitColor(KitColor_DisabledText));
    y += gap;
    y += CoverText(drawList, {card.x + 24.0f, y}, inner, sentence.c_str(), fonts.dense, 16.0f,
                   GetKitColor(KitColor_StrongText));
    y += 2.0f * gap;
    // CANCEL at the card's right, the key that does the same beside it.
    const float textHeight = CoverText(nullptr, {}, inner, cancel, fonts.mono, 12.0f, {});
    const bool pushed = PushFontSized(fonts.mono, 12.0f);
    const float cancelWidth = ImGui::CalcTextSize(cancel).x + 32.0f;
    const float keyWidth = ImGui::CalcTextSize(key).x;
    PopUiFont(pushed);
    const ImVec2 buttonMin{card.x + width - 24.0f - cancelWidth, y};
    const ImVec2 buttonMax{buttonMin.x + cancelWidth, y + buttonHeight};
    // Stored before OverCancel is asked, so the highlight is tested against this frame's
    // rectangle.
    g_coverInput.cancelMin = buttonMin;
    g_coverInput.cancelMax = buttonMax;
    g_coverInput.cancelDrawn = true;
    const bool hovered = OverCancel(g_coverInput.pointer);
    FillRect(drawList, buttonMin, buttonMax, GetKitColor(hovered ? KitColor_Surface : KitColor_Window), 3.0f);
    StrokeRect(drawList, buttonMin, buttonMax, GetKitColor(hovered ? KitColor_LinkGold : KitColor_Border), 3.0f);
    const float textY = y + (buttonHeight - textHeight) * 0.5f;
    CoverText(drawList, {buttonMin.x + 16.0f, textY}, cancelWidth, cancel, fonts.mono, 12.0f,
              GetKitColor(KitColor_StrongText));
    CoverText(drawList, {buttonMin.x - 12.0f - keyWidth, textY}, keyWidth + 1.0f, key, fonts.mono, 12.0f,
              GetKitColor(KitColor_DisabledText));
}

}  // namespace tavrin::ui
