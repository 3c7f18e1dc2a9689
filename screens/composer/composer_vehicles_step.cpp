// Step 3: the mission's vehicles: the vehicle catalog, the list of the mission's vehicles, the body
// editor and the ACTIVE VEHICLE card.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mission/composition.h"
#include "screens/composer/composer_columns.h"
#include "screens/composer/composer_controls.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_steps.h"
#include "screens/composer/composer_texts.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

namespace {

void DrawVehicleRows(ScenarioDescription& draft, const std::vector<int32_t>& vehicles, float x, float y, float width,
                     float height) {
    const UiFontSet& fonts = GetKitFonts();
    const float content = 42.0f * static_cast<float>(vehicles.size());
    if (BeginScrollArea("##mission_vehicles", {x, y}, {width, height}, content)) {
        const float origin = ContentOriginY();
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        for (size_t j = 0; j < vehicles.size(); ++j) {
            const int32_t index = vehicles[j];
            const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
            const float top = origin + 42.0f * static_cast<float>(j);
            ImGui::PushID(index);
            const bool clicked = PlaceInvisibleButton("##mission_vehicle", {x, top}, {width - 1.0f, 38.0f});
            const bool hovered = ImGui::IsItemHovered();
            ImGui::PopID();
            const bool selected = index == draft.selectedBody;
            const ImVec4 fill = selected  ? GetKitColor(KitColor_Page)
                                : hovered ? GetKitColor(KitColor_Surface)
                                          : GetKitColor(KitColor_Popup);
            FillRect(drawList, {x, top}, {x + width - 1.0f, top + 38.0f}, fill, 3.0f);
            StrokeRect(drawList, {x, top}, {x + width - 1.0f, top + 38.0f},
                       selected ? kGold : GetKitColor(KitColor_Border), 3.0f);
            DrawTextAt({x + 12.0f, top + 4.0f},
                       ShortenedText(body.name[0] ? body.name : "Unnamed", width - 24.0f, fonts.bold, 12.0f).c_str(),
                       GetKitColor(KitColor_StrongText), fonts.bold, 12.0f);
            DrawTextAt({x + 12.0f, top + 4.0f + ScaledLineHeight(12.0f)},
                       body.catalog && body.catalog->displayName ? body.catalog->displayName : "",
                       GetKitColor(KitColor_MutedText), fonts.dense, 12.0f);
            if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            if (clicked) draft.selectedBody = index;
        }
    }
    EndScrollArea();
}

}  // namespace

float DrawVehiclesStep(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout) {
    const StepColumns c = LayoutStepColumns(layout);
    const UiFontSet& fonts = GetKitFonts();
    const int32_t vehicle = VehicleCardBody(draft);
    const std::string model =
        IsDraftIndex(draft, vehicle)
            ? ShortenedText(VehicleModelName(draft.bodies[static_cast<size_t>(vehicle)]).c_str(), 288.0f, fonts.mono, 12.0f)
            : std::string();
    const std::string card = VehicleCardText(draft, vehicle, model);
    const float contentBottom =
        StepColumnsBottom(layout, c, BodyEditorWholeBottom(state, draft, c.contentTop, true), card.c_str());
    const float line = ScaledLineHeight(12.0f);
    DrawLabelAt(c.listX, c.contentTop, "VEHICLE CATALOG");
    float y = c.contentTop + SpacingUnit() + 4.0f;
    DrawTextAt({c.listX, y}, "ADD A CATALOG VEHICLE", GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f);
    y += line + 8.0f;
    int32_t entries = 0;
    for (const CatalogEntry& entry : mission::BodyCatalog()) entries += CatalogEntryInClass(entry, true) ? 1 : 0;
    const float pickerHeight = std::min(38.0f * static_cast<float>(entries),
                                        std::max(70.0f, (contentBottom - y) - (line + SpacingUnit() + 126.0f + 32.0f)));
    DrawCatalogList(state, draft, "craft", c.listX, y, c.listWidth, pickerHeight, true, "Vehicle catalog");
    y += pickerHeight + 16.0f;

    DrawLabelAt(c.listX, y, "IN THIS MISSION");
    y += SpacingUnit() + 4.0f;
    char count[96];
    std::snprintf(count, sizeof count, "%d OF %d SPACECRAFT", mission::CountSpacecraft(draft), mission::kMaxSpacecraft);
    DrawTextAt({c.listX, y}, count, GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f);
    y += line + 8.0f;

    std::vector<int32_t> vehicles;
    for (size_t i = 0; i < draft.bodies.size(); ++i)
        if (IsVehicleBody(draft.bodies[i])) vehicles.push_back(static_cast<int32_t>(i));
    const float reserve = state.composerMessage[0] != '\0' ? 2.0f * line : 0.0f;
    const float allowed = std::max(38.0f, contentBottom - y - reserve);
    if (vehicles.empty()) {
        y += DrawNoteText(c.listX, y, c.listWidth, "None yet. Add one from the catalog above.",
                          GetKitColor(KitColor_DisabledText));
    } else {
        const float height = std::min(42.0f * static_cast<float>(vehicles.size()), allowed);
        DrawVehicleRows(draft, vehicles, c.listX, y, c.listWidth, height);
        y += height;
    }
    if (state.composerMessage[0] != '\0')
        DrawNoteText(c.listX, y + 4.0f, c.listWidth, state.composerMessage, DangerColor(1.0f));

    DrawBodyEditor(state, draft, c.editorX, c.contentTop, c.editorWidth, contentBottom, true);
    return DrawStepSideCard(layout, c, contentBottom, "ACTIVE VEHICLE", VehicleCardSubtitle(draft, vehicle).c_str(),
                            card.c_str());
}

}  // namespace tavrin::screens::composer
