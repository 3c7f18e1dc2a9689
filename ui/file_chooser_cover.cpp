#include "ui/file_chooser_cover.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/text_field.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::ui {

std::string FileChooserCoverSentence(const platform::FileChooser& chooser) {
    const std::string window = chooser.title.empty() ? std::string("file chooser")
                                                     : engine::core::QuotedForSentence(chooser.title);
    return std::string(chooser.save ? "Choose where to save in the " : "Choose the file to open in the ") + window +
           " window.";
}

void HoldInputFromCoveredScreen() {
    ImGuiIO& io = ImGui::GetIO();
    io.ClearEventsQueue();
    io.ClearInputKeys();
    io.ClearInputMouse();
}

// A text in `font` at `size`, wrapped to `width`: its height, and when `drawList` is given, drawn at `at`.
static float CoverText(ImDrawList* drawList, ImVec2 at, float width, const char* text, ImFont* font, float size,
                       const ImVec4& color) {
    const bool pushed = PushFontSized(font, size);
    ImFont* current = ImGui::GetFont();
    const float pixels = ImGui::GetFontSize();
    if (drawList != nullptr) drawList->AddText(current, pixels, at, ToU32Color(color), text, nullptr, width);
    const float height = current->CalcTextSizeA(pixels, FLT_MAX, width, text).y;
    PopUiFont(pushed);
    return height;
}

void CoverForFileChooser(const platform::FileChooser& chooser) {
    ImGuiIO& io = ImGui::GetIO();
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
    const float width = std::min(560.0f, std::max(size.x - 48.0f, 160.0f));
    const float inner = width - 48.0f;
    const float gap = 10.0f;
    const float height = 24.0f + CoverText(nullptr, {}, inner, caption, fonts.mono, 12.0f, {}) + gap +
                         CoverText(nullptr, {}, inner, sentence.c_str(), fonts.dense, 16.0f, {}) + 24.0f;
    const ImVec2 card{origin.x + (size.x - width) * 0.5f, origin.y + (size.y - height) * 0.5f};
    FillRect(drawList, card, {card.x + width, card.y + height}, GetKitColor(KitColor_Popup), 4.0f);
    StrokeRect(drawList, card, {card.x + width, card.y + height}, GetKitColor(KitColor_Border), 4.0f);
    float y = card.y + 24.0f;
    y += CoverText(drawList, {card.x + 24.0f, y}, inner, caption, fonts.mono, 12.0f, GetKitColor(KitColor_DisabledText));
    y += gap;
    CoverText(drawList, {card.x + 24.0f, y}, inner, sentence.c_str(), fonts.dense, 16.0f, GetKitColor(KitColor_StrongText));
}

}  // namespace tavrin::ui
