// The launcher's globe: the Earth lit by the Sun for a given sub-solar point,
// seen from above a given point, ray-cast per pixel by a small GLSL 330
// program into an offscreen texture that the cards draw as an image.
#pragma once
#include <cstdint>

namespace tavrin::screens {

// The day and night pictures the globe is painted with.
inline constexpr const char* kGlobeDayMapPath = "assets/textures/earth/earthmap5k.png";
inline constexpr const char* kGlobeNightMapPath = "assets/textures/earth/earthlights4k.png";

struct GlobeView {
    double subSolarLatitudeDegrees;
    double subSolarLongitudeDegrees;   // east positive
    double viewerLatitudeDegrees;      // the point at the centre of the globe
    double viewerLongitudeDegrees;
    float centreX;                     // picture pixels from the left
    float centreY;                     // picture pixels from the top
    float radius;                      // picture pixels
};

// The view basis in an Earth frame with y to the north pole, x to latitude 0
// longitude 0 and z to longitude 90 degrees east.
struct GlobeBasis { float toViewer[3]; float right[3]; float up[3]; float toSun[3]; };
GlobeBasis MakeGlobeBasis(const GlobeView& view);

// Renders the globe into the one offscreen texture and returns its name, or 0
// when there is no picture: a size below 1, the first two calls (the program
// is built on the third), while its maps are still read beside the frame (the
// first call starts their reads), or the globe turned off for good after a
// shader, map or framebuffer failure. The texture is stored bottom row first:
// draw it with v flipped. Needs the launcher's current GL context; leaves its
// state as it found it.
uint32_t RenderLauncherGlobe(int32_t width, int32_t height, const GlobeView& view);

// Deletes the globe's maps, program and offscreen texture with the context that
// made them, and lets go of a map still being read (never waits for the disk):
// a later globe, in whatever context, builds its own and asks for the maps again.
void UnloadLauncherGlobe();

// One shader stage compiled, or 0 after a "[LauncherEarth]" line.
uint32_t CompileGlobeShader(uint32_t stage, const char* source);

}  // namespace tavrin::screens
