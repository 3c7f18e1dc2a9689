// The catalog picker: rows of catalog entries that show whether each is in the draft; a click selects
// that body or adds one made from the entry.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mission/composition.h"
#include "screens/composer/composer_controls.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_steps.h"
#include "screens/composer/composer_texts.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

namespace {

// Rows are 34 high on a pitch of 38, so 4 pixels stay free between them. The height sums in
// CatalogRowsShown and the button position in DrawCatalogList count on that gap of 4.
constexpr float kRowPitch = 38.0f;
constexpr float kRowHeight = 34.0f;

// Draws one row and returns whether it was clicked in this frame. It takes only the flags it shows
// and never touches the draft, so the caller acts on the click. Hover wins over being in the draft
// for the fill, while being selected wins for the outline.
bool DrawCatalogRow(const char* identifier, float x, float y, float width, float height, const CatalogEntry& entry,
                    bool inDraft, bool selected) {
    const bool clicked = PlaceInvisibleButton(identifier, {x, y}, {width, height});
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec4 fill = hovered ? GetKitColor(KitColor_Surface)
                        : inDraft ? GetKitColor(KitColor_Window)
                                  : GetKitColor(KitColor_Page);
    const ImVec4 outline = selected ? kGold : inDraft ? GoldColor(0.55f) : GetKitColor(KitColor_Border);
    FillRect(drawList, {x, y}, {x + width, y + height}, fill, 3.0f);
    StrokeRect(drawList, {x, y}, {x + width, y + height}, outline, 3.0f);

    const UiFontSet& fonts = GetKitFonts();
    ImVec2 xSize{};
    MeasureText(xSize, "X", fonts.dense, 12.0f);
    const float textY = y + (height - xSize.y) * 0.5f;
    DrawTextAt({x + 8.0f, textY}, inDraft ? "✓" : "+", inDraft ? kGold : GetKitColor(KitColor_DisabledText), fonts.dense,
               12.0f);
    // An entry without a display name is measured and drawn as an empty string, which keeps the
    // tag's position computable.
    const char* name = entry.displayName ? entry.displayName : "";
    DrawTextAt({x + 26.0f, textY}, name, GetKitColor(KitColor_StrongText), fonts.bold, 12.0f);
    ImVec2 nameSize{};
    MeasureText(nameSize, name, fonts.bold, 12.0f);
    const float tagX = x + 26.0f + nameSize.x + 12.0f;
    const char* tag = CatalogKindTag(entry.kind);
    DrawTextAt({tagX, textY}, tag, GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f);
    ImVec2 tagSize{};
    MeasureText(tagSize, tag, fonts.mono, 12.0f);
    // What is left between the tag and the right margin, with 16 pixels of air after the tag. At
    // 60 or less the capability text is dropped. Otherwise it is shortened first and measured
    // afterwards, because its right alignment needs the width of the shortened text.
    const float room = (x + width - 8.0f) - (tagX + tagSize.x + 16.0f);
    if (room > 60.0f) {
        const std::string capability = ShortenedText(CatalogCapabilityText(entry), room, fonts.dense, 12.0f);
        ImVec2 size{};
        MeasureText(size, capability.c_str(), fonts.dense, 12.0f);
        DrawTextAt({x + width - 8.0f - size.x, textY}, capability.c_str(), GetKitColor(KitColor_MutedText), fonts.dense,
                   12.0f);
    }
    return clicked;
}

}  // namespace

// Splits the catalog between the two lists: craft and proxies on one side, celestial bodies on the
// other. An entry of a further kind would appear in neither list until it is added here.
bool CatalogEntryInClass(const CatalogEntry& entry, bool vehicles) {
    if (vehicles) return entry.kind == mission::CatalogKind_Craft || entry.kind == mission::CatalogKind_Proxy;
    return entry.kind == mission::CatalogKind_Celestial;
}

// Rows that fit in the height, never more than there are entries. The 4 is added back because the
// last row needs no gap below it. With a height of 150, four rows fit (154 / 38), so four entries
// are all shown; with ten entries room goes to the MORE button and three rows remain (118 / 38).
int32_t CatalogRowsShown(int32_t entryCount, float height) {
    const int32_t fit = static_cast<int32_t>(std::floor((height + 4.0f) / kRowPitch));
    int32_t rows = fit;
    // The button takes 28 and the gap above it 8. At least one row is kept even when the height is
    // too small for it, so the caller can place the button below a row.
    if (entryCount > fit) rows = std::max(1, static_cast<int32_t>(std::floor((height - 28.0f - 8.0f + 4.0f) / kRowPitch)));
    return std::min(entryCount, rows);
}

// The list and the popup both end here. Looking the entry up first means that a second click on it
// selects the existing body and does not add another.
void SelectOrAddCatalogEntry(ComposerScreenState& state, const CatalogEntry& entry, ScenarioDescription& draft) {
    const int32_t existing = FindDraftBodyByCatalog(draft, entry);
    if (existing >= 0) {
        draft.selectedBody = existing;
        return;
    }
    const int32_t added = mission::AddCraft(draft, entry, state.composerMessage, sizeof state.composerMessage);
    // A failed add leaves the selection as it was and returns before the message is cleared, so
    // text written to the buffer by the add stays visible.
    if (added < 0) return;
    ClearMessage(state.composerMessage);
    PlaceBody(state, draft, added);
    draft.selectedBody = added;
}

void DrawCatalogList(ComposerScreenState& state, ScenarioDescription& draft, const char* classWord, float x, float y,
                     float width, float height, bool vehicles, const char* popupTitle) {
    // Holds pointers into the catalog, so the storage behind BodyCatalog must outlive this loop.
    // The same filtered order serves the rows and the popup.
    std::vector<const CatalogEntry*> entries;
    for (const CatalogEntry& entry : mission::BodyCatalog())
        if (CatalogEntryInClass(entry, vehicles)) entries.push_back(&entry);
    const int32_t count = static_cast<int32_t>(entries.size());
    const int32_t shown = CatalogRowsShown(count, height);

    char identifier[64];
    std::snprintf(identifier, sizeof identifier, "##%s_row", classWord);
    for (int32_t i = 0; i < shown; ++i) {
        const CatalogEntry& entry = *entries[static_cast<size_t>(i)];
        // Looked up anew for each row, so rows after a click that added a body already see the
        // changed draft. The test for body >= 0 comes before the comparison so that an absent
        // entry is not outlined as selected when selectedBody is negative too.
        const int32_t body = FindDraftBodyByCatalog(draft, entry);
        // The rows share one identifier string; the pushed index is what gives each its own ImGui
        // ID.
        ImGui::PushID(i);
        const bool clicked = DrawCatalogRow(identifier, x, y + kRowPitch * static_cast<float>(i), width, kRowHeight,
                                            entry, body >= 0, body >= 0 && body == draft.selectedBody);
        ImGui::PopID();
        if (clicked) SelectOrAddCatalogEntry(state, entry, draft);
    }
    if (shown >= count) return;

    char popupId[64];
    std::snprintf(popupId, sizeof popupId, "##%s_more_list", classWord);
    char label[64];
    std::snprintf(label, sizeof label, "MORE  (%d)…", count - shown);
    // The button's fixed name is scoped by the class word. ImGui resolves popup names against the
    // ID stack, so opening and beginning the popup stay within this same scope.
    ImGui::PushID(classWord);
    // Eight pixels below the last row: with y = 100 and three rows, that row ends at 210 and the
    // button starts at 218.
    const float buttonY = y + kRowPitch * static_cast<float>(shown - 1) + kRowPitch + 4.0f;
    if (DrawStyledButton("##catalog_more", {x, buttonY}, {width, 28.0f}, label, 1, true)) OpenPopupById(popupId);
    if (BeginMorePopup(popupId, popupTitle,
                       "Choose one to add it to the mission, or to select it if it is already in.")) {
        // The popup lists every entry of the class, also those already visible as rows, while the
        // count on the button covers only the hidden ones.
        for (int32_t i = 0; i < count; ++i) {
            const CatalogEntry& entry = *entries[static_cast<size_t>(i)];
            ImGui::PushID(i);
            const bool inDraft = FindDraftBodyByCatalog(draft, entry) >= 0;
            if (DrawListRow("##more_catalog", entry.displayName, CatalogCapabilityText(entry), inDraft ? "Select" : "Add")) {
                SelectOrAddCatalogEntry(state, entry, draft);
                RequestClosePopup();
            }
            ImGui::PopID();
        }
        EndMorePopup();
    }
    ImGui::PopID();
}

}  // namespace tavrin::screens::composer
