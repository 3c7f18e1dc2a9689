// The template cards of the Scenario Templates page and the grid they stand
// in: which cards exist, in which order and category, and how many rows, how
// tall the art and where the "more" card goes for a given content area.
#pragma once
#include <cstdint>
#include <vector>

namespace tavrin::screens {

enum TemplateCategory : int32_t { TemplateCategory_All = -1, TemplateCategory_Orbit = 0,
                                  TemplateCategory_Satellite = 1, TemplateCategory_Approach = 2,
                                  TemplateCategory_Launch = 3 };

struct TemplateCard {
    uint64_t templatePosition;   // in the built-in template list
    const char* id;
    int32_t category;
    int32_t artKind;             // 0 to 5, the small orbit diagram
    const char* badge;           // null for none
    int32_t badgeStyle;          // 0 a filled gold tag, else outlined
};

// One card per featured template that exists (featured order), then one for
// every other template in list order (category 0, art 0, no badge).
std::vector<TemplateCard> BuildTemplateCards();

// The grid for a content area; all lengths in pixels.
struct TemplateGridInput {
    float width;                 // page width
    float availableHeight;       // from the cards' top to the content bottom, less 16
    int32_t shownCount;          // cards in the current category
    float descriptionHeight;     // tallest description over all cards
    float featureHeight;         // tallest full feature block over all cards
};
struct TemplateGrid {
    int32_t columns;
    float cardWidth;
    bool compact;
    float innerGap;              // between art, feature block and text
    float featureBlock;          // the feature block's height as drawn
    float rowGap;
    int32_t rows;
    float artHeight;             // 64 to 104
    float cardHeight;
    bool moreCard;               // the last slot lists the cards that do not fit
    int32_t drawnCards;          // template cards drawn (not counting the more card)
};
TemplateGrid LayoutTemplateGrid(const TemplateGridInput& input);

}  // namespace tavrin::screens
