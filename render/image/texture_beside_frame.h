// Textures the window's frames draw, each read, decoded and fitted on a thread beside the frame
// (platform/read_beside_frame.h) and uploaded by a later frame: neither a disk that never answers (a
// network home whose server went away, where the texture cache lives) nor the decode of a large map
// holds the window. Until its pixels land a texture is 0, and the caller draws what it draws for a
// texture it lacks. Main thread only (the upload needs the window's GL context).
//
//   TextureBesideFrame day{};                                    // zeroed: nothing asked yet
//   if (const uint32_t texture = TakeTextureBesideFrame(day, path, true, 2048)) Draw(texture);
//   ...
//   UnloadTextureBesideFrame(day);                               // never waits for the disk
#pragma once
#include <cstdint>

#include "platform/read_beside_frame.h"
#include "render/image/image_decode.h"

namespace tavrin::render {

enum TextureBesideFrameStage {
    TextureBesideFrame_NotAsked = 0,
    TextureBesideFrame_Reading = 1,  // the thread reads; the frames draw without it
    TextureBesideFrame_Landed = 2,   // uploaded: `texture` is drawn
    TextureBesideFrame_Failed = 3,   // not an image that could be read or uploaded: never asked again
};

// What the thread hands back: the fitted pixels, or none (`read` false).
struct TextureRead {
    RgbaImage fitted;
    bool read = false;
};

struct TextureBesideFrame {
    int32_t stage;
    uint32_t texture;  // 0 until landed
    bool mipmaps;
    // The read on its way. A bare pointer, not the owning one: a record in a static cache is destroyed
    // at the program's end, and nothing may then join a thread that waits on the disk. Only
    // UnloadTextureBesideFrame lets it go (LeaveRead), or the frame that takes it frees it.
    platform::ReadBesideFrame<TextureRead>* read;
};

// The texture of `path`: the first call starts its read beside the frame (the size limit as for
// LoadTextureFile) and returns 0; a later call that finds the pixels read uploads them and returns the
// texture, which every call after returns. 0 for good once the file failed. A frame costs one look
// at the read (a lock taken and given back) until it lands, and nothing more after.
uint32_t TakeTextureBesideFrame(TextureBesideFrame& load, const char* path, bool mipmaps, int32_t limit);

// Deletes the texture and lets go of a read still on its way (left to its thread, which frees it once
// the disk answers; the program's end then knows a thread was left behind). Never waits. The record
// is zeroed: the next Take asks again.
void UnloadTextureBesideFrame(TextureBesideFrame& load);

// For tests and benchmarks, which may wait: the read has finished, and the next Take lands it.
void WaitForTextureBesideFrame(TextureBesideFrame& load);

}  // namespace tavrin::render
