// The Documentation page's column fitting, free of drawing.
#include "screens/launcher/docs_fit.h"

#include <algorithm>

namespace tavrin::screens {

// Works out heights from numbers alone: StackedExtent adds up a column of tiles with 12 px gaps,
// and FitDocumentationColumns uses it first to shrink the tiles, then to judge the result.
float StackedExtent(int32_t count, const float* heights, float minimum) {
    if (count < 1) return 0.0f;
    float total = 12.0f * static_cast<float>(count - 1);
    for (int32_t i = 0; i < count; ++i) total += std::max(heights[i], minimum);
    return total;
}

bool FitDocumentationColumns(DocumentationFit& fit, float available, const float* tileHeights, int32_t tileCount,
                             float supportHeight, int32_t referenceRows, bool narrow) {
    fit.guideTileMinHeight = 76.0f;
    // Only tiles shorter than the minimum give way: four short ones go from 340 px at 76 to 260 px
    // at 56, so the stack may still be too tall afterwards.
    while (StackedExtent(tileCount, tileHeights, fit.guideTileMinHeight) > available && fit.guideTileMinHeight > 56.0f)
        fit.guideTileMinHeight -= 1.0f;
    const float rows = static_cast<float>(std::max(referenceRows, 1));
    fit.referenceRowHeight = std::clamp((available - 12 - supportHeight) / rows, 44.0f, 56.0f);
    if (narrow) return true;
    const float rightColumn = rows * fit.referenceRowHeight + 12 + supportHeight;
    const float leftColumn = StackedExtent(tileCount, tileHeights, fit.guideTileMinHeight);
    return available + 0.5f >= std::max(rightColumn, leftColumn);
}

}  // namespace tavrin::screens
