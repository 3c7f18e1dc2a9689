// Painting the 3D view's overlay items (labels, cross markers, projected rings) and the corporate
// wordmark. The 3D view window and the presentation layout paint the items; the wordmark also goes
// on the maps. Main thread, inside a user-interface frame.
#pragma once
#include <cstdint>

#include <imgui.h>

namespace tavrin::workspace {

struct ViewOverlayItems;
struct ViewRing;

enum WordmarkVariant : int32_t { WordmarkVariant_White = 0, WordmarkVariant_Black = 1 };
// The wordmark pictures, by variant.
inline constexpr const char* kWordmarkPaths[2] = {
    "assets/brand/wordmark/corporate-wordmark-lg-tr-white/corporate-wordmark-lg-tr-white.png",
    "assets/brand/wordmark/corporate-wordmark-lg-tr-black/corporate-wordmark-lg-tr-black.png",
};

// The wordmark's drawn size in pixels.
constexpr float kWordmarkWidth = 84.0f;
constexpr float kWordmarkHeight = 24.223255f;

struct ScreenBox;

// Draws the items clipped to both their own view rectangle and [clipMin, clipMax]; nothing for a
// missing draw list, items that are not valid, or an empty intersection. A label that would meet one
// of the `keepOut` boxes (the view's own texts and strips), or comes within 4 pixels of one, is left
// out, so no label prints over them or their backings; an event's cross that a drawn label covers is
// left out, so none strikes a name through.
void DrawViewLabels(ImDrawList* drawList, const ViewOverlayItems* items, ImVec2 clipMin, ImVec2 clipMax,
                    const ScreenBox* keepOut = nullptr, int32_t keepOutCount = 0);

// Whether ring point j joins point (j + 1) modulo the count: both must be visible, so a hidden
// point breaks the ring on both sides.
bool ViewRingSegmentDrawn(const ViewRing& ring, int32_t j);

// A rectangle on screen, corners in pixels; empty when x1 <= x0 or y1 <= y0.
struct ScreenBox {
    float x0, y0, x1, y1;
};
// Whether two boxes share more than an edge.
bool ScreenBoxesMeet(const ScreenBox& a, const ScreenBox& b);
// Moves each box down, in order, until it meets none of the boxes before it (already placed), with
// `gap` pixels between stacked boxes; the first box never moves. Two labels of bodies that are seen
// close together thus stack instead of printing over each other.
void StackScreenBoxes(ScreenBox* boxes, int32_t count, float gap);
// Whether a label's box stays clear of every keep-out box, with `gap` pixels of air around it.
bool ScreenBoxClearOf(const ScreenBox& box, const ScreenBox* keepOut, int32_t count, float gap);

// The intersection of the items' view rectangle with [clipMin, clipMax]; false when it is empty.
bool ViewLabelClip(const ViewOverlayItems& items, ImVec2 clipMin, ImVec2 clipMax, ImVec2& outMin, ImVec2& outMax);

// Draws the wordmark with its bottom-right corner on `anchor`. The picture is loaded on first use
// (a GL context must be current) and a failed load is not retried during the run.
void DrawWordmark(ImDrawList* drawList, ImVec2 anchor, int32_t variant);
// The white wordmark on a dark plate (6 px wider on the left, 5 on the right, 4 above and below), so it
// stays legible over any picture under it: a map's ice, a lit planet. Nothing without the picture.
void DrawWordmarkOnPlate(ImDrawList* drawList, ImVec2 anchor);
// The plate DrawWordmarkOnPlate fills for the wordmark anchored at `anchor`: what texts keep clear of.
ScreenBox WordmarkPlateBox(ImVec2 anchor);
// Deletes the wordmark textures, lets go of any still being read (never waits for the disk) and
// forgets the failed tries; call it while the GL context that loaded them is still current (before
// the window goes away).
void UnloadWordmarkTextures();
// For tests, which may wait: the wordmarks asked for have been read, and land at the next frame.
void WaitForWordmarkTextures();

}  // namespace tavrin::workspace
