#include "render/image/texture_beside_frame.h"

#include <epoxy/gl.h>

#include <string>
#include <utility>

#include "render/image/texture_loader.h"

namespace tavrin::render {

namespace {

using ReadPtr = platform::ReadBesideFramePtr<TextureRead>;

// The pointer the record keeps, owned again for the read's end.
ReadPtr OwnRead(TextureBesideFrame& load) {
    ReadPtr owned(load.read);
    load.read = nullptr;
    return owned;
}

}  // namespace

uint32_t TakeTextureBesideFrame(TextureBesideFrame& load, const char* path, bool mipmaps, int32_t limit) {
    if (load.stage == TextureBesideFrame_Landed || load.stage == TextureBesideFrame_Failed) return load.texture;
    if (load.stage == TextureBesideFrame_NotAsked) {
        if (path == nullptr || path[0] == '\0') {
            load.stage = TextureBesideFrame_Failed;
            return 0;
        }
        // The GPU's limit is asked here, where the context is; the thread owns copies of all it reads
        // (the path is the worker's own), so one left behind at the program's end reads nothing freed.
        const int32_t effective = TextureSizeLimit(limit);
        load.mipmaps = mipmaps;
        load.stage = TextureBesideFrame_Reading;
        load.read = platform::StartReadBesideFrame<TextureRead>(path, [effective](const std::string& file) {
                        TextureRead result;
                        result.read = ReadTextureFile(file, effective, result.fitted);
                        return result;
                    }).release();
        return 0;  // a later frame takes it, even one read at once
    }
    TextureRead result;
    if (load.read == nullptr || !platform::TakeFinishedRead(*load.read, result)) return 0;
    const std::string label = load.read->path;
    OwnRead(load).reset();  // finished: the join only sees the thread return
    load.texture = result.read ? FitTextureSize(result.fitted, label.c_str(), load.mipmaps, 0) : 0;
    load.stage = load.texture != 0 ? TextureBesideFrame_Landed : TextureBesideFrame_Failed;
    return load.texture;
}

void UnloadTextureBesideFrame(TextureBesideFrame& load) {
    if (load.texture != 0) glDeleteTextures(1, &load.texture);
    ReadPtr owned = OwnRead(load);
    platform::LeaveRead(owned);
    load = {};
}

void WaitForTextureBesideFrame(TextureBesideFrame& load) {
    if (load.read != nullptr) platform::JoinRead(*load.read);
}

}  // namespace tavrin::render
