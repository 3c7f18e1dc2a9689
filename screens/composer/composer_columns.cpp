/*
 * Computes where a step's two columns and its summary card go, then draws the card. A step calls
 * LayoutStepColumns first, passes the result with its lowest control to StepColumnsBottom, and
 * gives that bottom to DrawStepSideCard, whose return value is the page's bottom. The card text
 * must be the same in the last two calls, since its line count sets the height.
 */
#include "screens/composer/composer_columns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <imgui.h>

#include "screens/composer/composer_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

StepColumns LayoutStepColumns(const PageLayout& layout) {
    StepColumns c{};
    c.contentTop = layout.top + 116.0f;
    c.listX = layout.left;
    const float besideCard = layout.right - kSideCardWidth - 24.0f - layout.left - 24.0f;
    const float listBeside = std::floor(besideCard * 0.46f);
    // Tried first with the card beside the columns. A page 1200 wide leaves 832, a list of 382 and
    // an editor of 450, so the card stays. At 1000 the editor would get 342, so the card moves
    // below and the columns share 976 as 448 and 528.
    c.cardBelow = besideCard - listBeside < kMinimumEditorWidth;
    const float shared = c.cardBelow ? layout.right - layout.left - 24.0f : besideCard;
    c.listWidth = std::floor(shared * 0.46f);
    c.editorX = c.listX + c.listWidth + 24.0f;
    c.editorWidth = shared - c.listWidth;
    return c;
}

float SideCardHeight(const char* body) {
    int32_t lines = 1;
    // A line break at the very end opens no new line, and a null body counts as one line.
    for (const char* p = body; p && *p; ++p)
        if (*p == '\n' && p[1] != '\0') ++lines;
    return 16.0f + ScaledLineHeight(16.0f) + 6.0f + ScaledLineHeight(12.0f) + 14.0f + 15.0f +
           static_cast<float>(lines) * 12.0f * 1.35f + 16.0f;
}

float StepColumnsBottom(const PageLayout& layout, const StepColumns& columns, float lowestUsable, const char* cardBody) {
    float bottom = std::max({layout.bottom - 16.0f, lowestUsable, columns.contentTop + kMinimumColumnsHeight});
    if (!columns.cardBelow) bottom = std::max(bottom, columns.contentTop + SideCardHeight(cardBody));
    return bottom;
}

float DrawStepSideCard(const PageLayout& layout, const StepColumns& columns, float columnsBottom, const char* title,
                       const char* subtitle, const char* body) {
    float x = layout.right - kSideCardWidth, y = columns.contentTop, width = kSideCardWidth;
    float height = columnsBottom - columns.contentTop;
    if (columns.cardBelow) {
        x = layout.left;
        y = columnsBottom + 24.0f;
        width = layout.right - layout.left;
        height = SideCardHeight(body);
    }
    ImGui::GetWindowDrawList()->PushClipRect({x, y}, {x + width, y + height}, true);
    DrawComposerSideCard(x, y, width, height, title, subtitle, kGold, body);
    ImGui::GetWindowDrawList()->PopClipRect();
    return columns.cardBelow ? y + height : columnsBottom;
}

}  // namespace tavrin::screens::composer
