#include <cstdint>

#include "render/image/texture_beside_frame.h"
#include "workspace/overlays/view_labels.h"

namespace tavrin::workspace {

namespace {

// The two wordmark textures, read beside the frame at most once per run each; main thread only (the
// GL context belongs to it). A texture name of 0 means the picture has not landed, or is missing.
struct WordmarkCache {
    render::TextureBesideFrame texture[2];
};
WordmarkCache wordmarkCache{};

}  // namespace

static uint32_t WordmarkTexture(int32_t variant) {
    const int32_t index = variant == WordmarkVariant_Black ? 1 : 0;
    return render::TakeTextureBesideFrame(wordmarkCache.texture[index], kWordmarkPaths[index], true, 0);
}

ScreenBox WordmarkPlateBox(ImVec2 anchor) {
    return {anchor.x - kWordmarkWidth - 6.0f, anchor.y - kWordmarkHeight - 4.0f, anchor.x + 5.0f, anchor.y + 4.0f};
}

void DrawWordmarkOnPlate(ImDrawList* drawList, ImVec2 anchor) {
    if (!drawList || WordmarkTexture(WordmarkVariant_White) == 0) return;
    const ScreenBox plate = WordmarkPlateBox(anchor);
    drawList->AddRectFilled({plate.x0, plate.y0}, {plate.x1, plate.y1}, IM_COL32(3, 6, 10, 215), 3.0f);
    DrawWordmark(drawList, anchor, WordmarkVariant_White);
}

void DrawWordmark(ImDrawList* drawList, ImVec2 anchor, int32_t variant) {
    if (!drawList) return;
    const int32_t index = variant == WordmarkVariant_Black ? 1 : 0;
    if (WordmarkTexture(variant) == 0) return;
    drawList->AddImage(static_cast<ImTextureID>(wordmarkCache.texture[index].texture),
                       {anchor.x - kWordmarkWidth, anchor.y - kWordmarkHeight}, anchor, {0, 0}, {1, 1},
                       IM_COL32(255, 255, 255, 150));
}

void UnloadWordmarkTextures() {
    for (render::TextureBesideFrame& texture : wordmarkCache.texture) render::UnloadTextureBesideFrame(texture);
}

void WaitForWordmarkTextures() {
    for (render::TextureBesideFrame& texture : wordmarkCache.texture) render::WaitForTextureBesideFrame(texture);
}

}  // namespace tavrin::workspace
