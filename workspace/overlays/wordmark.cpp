#include <cstdint>

#include <epoxy/gl.h>

#include "render/image/texture_loader.h"
#include "workspace/overlays/view_labels.h"

namespace tavrin::workspace {

namespace {

// The two wordmark textures, loaded at most once per run each; main thread only (the GL context
// belongs to it). A texture name of 0 after a try means the picture is missing.
struct WordmarkCache {
    uint32_t texture[2];
    bool tried[2];
};
WordmarkCache wordmarkCache{};

}  // namespace

static uint32_t WordmarkTexture(int32_t variant) {
    const int32_t index = variant == WordmarkVariant_Black ? 1 : 0;
    if (wordmarkCache.texture[index] == 0 && !wordmarkCache.tried[index]) {
        wordmarkCache.tried[index] = true;
        wordmarkCache.texture[index] = render::LoadTextureFile(kWordmarkPaths[index], true, 0);
    }
    return wordmarkCache.texture[index];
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
    drawList->AddImage(static_cast<ImTextureID>(wordmarkCache.texture[index]),
                       {anchor.x - kWordmarkWidth, anchor.y - kWordmarkHeight}, anchor, {0, 0}, {1, 1},
                       IM_COL32(255, 255, 255, 150));
}

void UnloadWordmarkTextures() {
    for (uint32_t& texture : wordmarkCache.texture)
        if (texture != 0) glDeleteTextures(1, &texture);
    wordmarkCache = {};
}

}  // namespace tavrin::workspace
