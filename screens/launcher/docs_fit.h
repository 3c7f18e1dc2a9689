// Fitting the Documentation page's two columns to the content height: the
// guide tiles may shrink to 56 px and the reference rows to 44 px.
#pragma once
#include <cstdint>

namespace tavrin::screens {

struct DocumentationFit {
    float guideTileMinHeight;    // 56 to 76; 76 at start
    float referenceRowHeight;    // 44 to 56; 56 at start
};

// 12 x (count - 1) + the sum of max(height, minimum); 0 for no items.
float StackedExtent(int32_t count, const float* heights, float minimum);

// Sets both heights for the available height and returns whether both columns fit.
bool FitDocumentationColumns(DocumentationFit& fit, float available, const float* tileHeights, int32_t tileCount,
                             float supportHeight, int32_t referenceRows, bool narrow);

}  // namespace tavrin::screens
