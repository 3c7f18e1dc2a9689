// The columns of the three Composer steps that edit bodies and settings side by side (Environment,
// Vehicles, Models): a list or form column, an editor or panel column and the summary card. Where the
// window is too narrow for an editor of a usable width beside a 320-px card (below about 1400 px),
// the card moves under the two columns and spans the page, which then scrolls; the columns never
// get shorter than what their controls need, so at the smallest window the page scrolls instead of
// cutting them.
#pragma once
#include "ui/screen_frame.h"

namespace tavrin::screens::composer {

using ui::PageLayout;

constexpr float kSideCardWidth = 320.0f;
constexpr float kMinimumEditorWidth = 400.0f;   // the body editor's tabs and the orbit form's buttons fit
constexpr float kMinimumColumnsHeight = 340.0f; // the body editor keeps a field area of some 180 px (it scrolls)

struct StepColumns {
    float contentTop;                // layout top + 116
    float listX, listWidth;          // the left column
    float editorX, editorWidth;      // the middle column
    bool cardBelow;                  // the card stands under the columns, across the page
};

StepColumns LayoutStepColumns(const PageLayout& layout);

// The card's height with all its body lines (title, subtitle, divider, lines at 12 px and 1.35).
float SideCardHeight(const char* body);

// Where the columns end: the layout's bottom less 16, but never above `lowestUsable` or
// contentTop + kMinimumColumnsHeight, nor, with the card beside them, above the card's full height.
float StepColumnsBottom(const PageLayout& layout, const StepColumns& columns, float lowestUsable, const char* cardBody);

// Draws the summary card beside or under the columns (clipped to its place) and returns the page's
// bottom: the columns' bottom, or the card's when it stands under them.
float DrawStepSideCard(const PageLayout& layout, const StepColumns& columns, float columnsBottom, const char* title,
                       const char* subtitle, const char* body);

}  // namespace tavrin::screens::composer
