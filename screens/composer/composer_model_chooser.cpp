// The 3D MODEL tab: the model a craft is drawn with, an outline of its true proportions, its true
// length and the axis its nose points along.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/text_field.h"
#include "mission/composition.h"
#include "platform/file_chooser.h"
#include "screens/composer/composer_controls.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_model_chooser.h"
#include "screens/composer/composer_steps.h"
#include "screens/composer/composer_texts.h"
#include "screens/recent/recent_missions.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

namespace {

// Fixed colours, unlike the kit's themed ones: the preview panel stays dark in either theme, so
// the text on it must be light whatever the kit's text colour is.
const ImVec4 kPreviewFill = {0.02f, 0.027f, 0.043f, 1.0f};
const ImVec4 kPreviewText = {0.788f, 0.808f, 0.839f, 1.0f};
const ImVec4 kOutlineFill = {0.227f, 0.227f, 0.212f, 1.0f};

// Draws the model as a bar of its length against its width, with a gold triangle as the nose on
// the right. With extents 10 x 2 x 3, the nose along X and a width of 380, the bar is 300 long and
// 300 * 2 / 10 = 60 high, set 8 down in its 76 high band.
void DrawOutline(const mission::ScenarioBody& body, float x, float top, float width) {
    // Clamped because it indexes the three extents.
    const int32_t axis = std::clamp(body.customModelAxis, 0, 2);
    const float along = body.customModelExtent[axis];
    const float across = axis == 1 ? body.customModelExtent[0] : body.customModelExtent[1];
    // The negated comparison turns away NaN as well as zero and negative lengths before the
    // division below.
    if (!(along > 0.0f)) return;
    const float length = width - 80.0f;
    // The limits keep a very slender model visible and a broad one inside its band.
    const float height = std::clamp(length * across / along, 8.0f, 76.0f);
    const float bandTop = top + 34.0f;
    const ImVec2 min{x + 40.0f, bandTop + (76.0f - height) * 0.5f};
    const ImVec2 max{min.x + length, min.y + height};
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, min, max, kOutlineFill, 4.0f);
    drawList->AddTriangleFilled({max.x, min.y}, {max.x + 14.0f, (min.y + max.y) * 0.5f}, {max.x, max.y},
                                ToU32Color(GoldColor(0.8f)));
}

}  // namespace

void ChooseModelFile(ComposerScreenState& state, int32_t index) {
    const platform::FileDialogRequest request =
        platform::OpenFileRequest(state.window, "Choose a 3D model", "glTF binary (*.glb)", "*.glb", nullptr);
    // The body's index is recorded only if the chooser took the request, so a refused one does not
    // redirect an answer still awaited. TakeComposerChooser later passes the index and the path to
    // StartModelFileCheck.
    if (platform::AskFileChooser(state.chooser, request, ComposerChooser_Model))
        state.chooserBody = index;
}

void StartModelFileCheck(ComposerScreenState& state, int32_t index, const std::string& path) {
    // One check is kept at a time: an earlier one is left before the new one takes its place, so
    // the file chosen last is the one that lands.
    platform::LeaveRead(state.modelChecking);
    state.modelChecking =
        platform::StartReadBesideFrame<mission::CustomModelMeasure>(path, mission::MeasureCustomModel);
    state.modelCheckBody = index;
}

// Returns true once a read has finished, even if its body is gone or the model was refused; false
// means there is none or it is still running.
bool TakeModelFileCheck(ComposerScreenState& state, ScenarioDescription& draft) {
    if (!state.modelChecking) return false;
    mission::CustomModelMeasure measure;
    if (!platform::TakeFinishedRead(*state.modelChecking, measure)) return false;
    state.modelChecking.reset();  // finished: its thread is joined at once
    // Taking the index also resets it to -1, so no tab goes on claiming the finished check.
    const int32_t index = std::exchange(state.modelCheckBody, -1);
    // Whatever body holds its place now was not chosen for this model.
    if (!IsDraftIndex(draft, index)) return true;
    // ApplyCustomModel fills this when it refuses the measure. A model that is accepted instead
    // clears whatever an earlier choice left on the tab.
    char message[256] = {};
    if (mission::ApplyCustomModel(draft.bodies[static_cast<size_t>(index)], measure, message, sizeof message))
        ClearMessage(state.modelMessage);
    else
        std::snprintf(state.modelMessage, sizeof state.modelMessage, "%s", message);
    return true;
}

void LeaveModelFileCheck(ComposerScreenState& state) {
    platform::LeaveRead(state.modelChecking);
    // Reset along with the read, since DrawModelChooser matches this index to decide whose tab
    // says a file is being read.
    state.modelCheckBody = -1;
}

float DrawModelChooser(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, float x, float y,
                       float width) {
    // The index is not checked here, so the caller must pass one that is valid for the draft. The
    // value returned is the y below the last thing drawn.
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    const UiFontSet& fonts = GetKitFonts();
    const bool custom = body.customModelPath[0] != '\0';
    DrawFieldLabel(x, y, "MODEL FILE");
    const float boxTop = y + ScaledLineHeight(12.0f) + 6.0f;
    // A chosen file wins over the catalog's model. Without one, body.catalog is followed, so it
    // must be set.
    const std::string name = custom                    ? VehicleModelName(body)
                             : body.catalog->body.modelPath ? std::string("Catalog model")
                                                            : std::string("No model (drawn as a sphere)");
    DrawValueBox(x, boxTop, width - 108.0f, 32.0f, ShortenedText(name.c_str(), width - 130.0f, fonts.mono, 12.0f).c_str(),
                 false);
    if (DrawStyledButton("##model_choose", {x + width - 100.0f, boxTop}, {100.0f, 32.0f}, "CHOOSE…", 1, true))
        ChooseModelFile(state, index);
    ShowTooltip("A .glb file. It is copied beside the scenario file when the mission is saved.");

    const float top = boxTop + 44.0f;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {x, top}, {x + width, top + 132.0f}, kPreviewFill, 3.0f);
    const bool hasCustom = body.customModelPath[0] != '\0';
    // A body can hold a path whose file gave no measurements. It still counts as custom, so the
    // length, axis and catalog controls below stay available.
    const bool unread = CustomModelUnread(body);
    const char* heading = !hasCustom ? "CATALOG MODEL" : unread ? "MODEL FILE NOT READ" : "OUTLINE  ·  TRUE PROPORTIONS";
    DrawTextAt({x + 12.0f, top + 10.0f}, heading, kGold, fonts.mono, 12.0f);
    float end = top + 144.0f;
    if (!hasCustom) {
        DrawWrappedText({x + 12.0f, top + 34.0f}, width - 24.0f,
                        "The craft is drawn with its catalog model. Choose a .glb to draw your own spacecraft instead.",
                        kPreviewText, fonts.dense, 12.0f, 1.35f);
    } else {
        if (unread) {
            // Nothing measured to outline: say why instead of drawing a zero-sized model.
            DrawWrappedText({x + 12.0f, top + 34.0f}, width - 24.0f, kUnreadModelNote, DangerColor(1.0f), fonts.dense,
                            12.0f, 1.35f);
        } else {
            DrawOutline(body, x, top, width);
            // The extents are in the file's own units until multiplied by this scale, which makes
            // them the metres printed.
            const double scale = mission::CustomModelScale(body);
            char sizes[96];
            std::snprintf(sizes, sizeof sizes, "%.1f  x  %.1f  x  %.1f m", body.customModelExtent[0] * scale,
                          body.customModelExtent[1] * scale, body.customModelExtent[2] * scale);
            ImVec2 size{};
            MeasureText(size, sizes, fonts.mono, 12.0f);
            DrawTextAt({x + width - 12.0f - size.x, top + 132.0f - 10.0f - size.y}, sizes, kPreviewText, fonts.mono,
                       12.0f);
        }

        const float half = (width - 16.0f) / 2.0f;
        // The length field reports its bottom here while end stays put, so that the axis buttons
        // can start level with it.
        float lengthBottom = end;
        DrawCaptionedDouble("TRUE LENGTH (M)", "##model_length", x, end, half, body.customModelLengthMeters, "%.2f",
                            lengthBottom);
        // Applied after the field on each frame, so an entry of 0 or less becomes 0.01 and the
        // length stays positive.
        body.customModelLengthMeters = std::max(body.customModelLengthMeters, 0.01);
        const float axisX = x + half + 16.0f;
        DrawFieldLabel(axisX, end, "NOSE ALONG");
        // Three buttons and two gaps of 4 fill the half: at a width of 316 the half is 150, and
        // each button is (150 - 8) / 3, about 47.3.
        const float axisWidth = (half - 8.0f) / 3.0f;
        const char* const axes[3] = {"+X", "+Y", "+Z"};
        for (int32_t i = 0; i < 3; ++i) {
            ImGui::PushID(i);
            if (DrawStyledButton("##model_axis", {axisX + static_cast<float>(i) * (axisWidth + 4.0f),
                                                  end + ScaledLineHeight(12.0f) + 6.0f},
                                 {axisWidth, 32.0f}, axes[i], body.customModelAxis == i ? 0 : 1, true))
                body.customModelAxis = i;
            ImGui::PopID();
        }
        end = lengthBottom + 8.0f;
        end += DrawNoteText(x, end, width,
                            "Saved with the mission: the file is copied beside the scenario file, so the mission opens "
                            "on another computer with its model.",
                            GetKitColor(KitColor_MutedText)) + 8.0f;
        if (DrawStyledButton("##model_catalog", {x, end}, {200.0f, 28.0f}, "USE THE CATALOG MODEL", 1, true)) {
            // The empty path is what marks a body as using its catalog model, so clearing the
            // first character is enough. The panel changes over on the next frame.
            body.customModelPath[0] = '\0';
            body.customModelLengthMeters = 0.0;
        }
        end += 36.0f;
    }
    // Matched by body, so another craft's tab does not claim the read. While it runs, its note
    // takes the place of any older message.
    if (state.modelChecking && state.modelCheckBody == index) {
        // The file chosen is still being read: the tab says so until it lands.
        const std::string reading =
            "Reading " + engine::core::QuotedForSentence(PathFileName(state.modelChecking->path.c_str())) + ".";
        end += DrawNoteText(x, end, width, reading.c_str(), GetKitColor(KitColor_MutedText)) + 4.0f;
    } else if (state.modelMessage[0] != '\0') {
        end += DrawNoteText(x, end, width, state.modelMessage, DangerColor(1.0f)) + 4.0f;
    }
    return end;
}

}  // namespace tavrin::screens::composer
