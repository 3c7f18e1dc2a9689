// Which template cards exist and how their grid fits the content area.
#include "screens/launcher/template_cards.h"

#include <algorithm>

#include "mission/templates.h"
#include "screens/recent/recent_missions.h"

namespace tavrin::screens {

namespace {

struct FeaturedTemplate { const char* id; int32_t category; int32_t artKind; const char* badge; int32_t badgeStyle; };
const FeaturedTemplate kFeaturedTemplates[7] = {
    {"earth-orbit", TemplateCategory_Orbit, 0, "START HERE", 0},
    {"iss-from-tle", TemplateCategory_Satellite, 1, "REAL SATELLITE", 1},
    {"conjunction-demo", TemplateCategory_Approach, 2, nullptr, 0},
    {"earth-orbit-epoch", TemplateCategory_Orbit, 3, nullptr, 0},
    {"earth-surface-launch", TemplateCategory_Launch, 4, nullptr, 0},
    {"earth-moon", TemplateCategory_Orbit, 5, nullptr, 0},
    {"nasa-checkcase-09", TemplateCategory_Launch, 4, "NASA CHECK-CASE", 1},
};

}  // namespace

std::vector<TemplateCard> BuildTemplateCards() {
    const auto& templates = mission::ScenarioTemplates();
    std::vector<TemplateCard> cards;
    std::vector<bool> used(templates.size(), false);
    for (const FeaturedTemplate& featured : kFeaturedTemplates) {
        const size_t position = FindTemplatePosition(featured.id);
        // Passes over a featured id with no template in the built-in list, and an id listed twice,
        // so no template gets two cards.
        if (position >= templates.size() || used[position]) continue;
        used[position] = true;
        cards.push_back({position, templates[position].id, featured.category, featured.artKind, featured.badge,
                         featured.badgeStyle});
    }
    for (size_t i = 0; i < templates.size(); ++i)
        if (!used[i]) cards.push_back({i, templates[i].id, TemplateCategory_Orbit, 0, nullptr, 0});
    return cards;
}

TemplateGrid LayoutTemplateGrid(const TemplateGridInput& input) {
    TemplateGrid grid{};
    // DrawTemplates repeats these two width limits to measure its texts before the grid exists;
    // change them together.
    grid.columns = input.width >= 880 ? 3 : (input.width >= 560 ? 2 : 1);
    grid.cardWidth = (input.width - 24.0f * static_cast<float>(grid.columns - 1)) / static_cast<float>(grid.columns);
    // Rounds up: 7 cards in 3 columns need 3 rows. The minimum of 1 keeps an empty category from
    // causing a division by zero rows below.
    const int32_t needed = std::max((input.shownCount + grid.columns - 1) / grid.columns, 1);
    const float textBlock = 8 + 16 + 16 * 1.35f + input.descriptionHeight;
    const float available = input.availableHeight;
    // The 176 is a roomy card's fixed part: 16, two gaps of 12, the 32 px button and art at its
    // full 104. If all rows do not fit at that size, the gaps shrink and the features get one
    // line.
    grid.compact = available < needed * (176 + input.featureHeight + textBlock) + 24.0f * (needed - 1);
    grid.innerGap = grid.compact ? 8.0f : 12.0f;
    grid.featureBlock = grid.compact ? 16.2f : input.featureHeight;
    grid.rowGap = grid.compact ? 16.0f : 24.0f;
    const float withoutArt = 16 + grid.innerGap + grid.featureBlock + grid.innerGap + textBlock + 32;
    // Drops rows until those left can have at least 64 px of art, but keeps one even if it does
    // not fit.
    int32_t rows = needed;
    while (rows > 1 && rows * (withoutArt + 64) + grid.rowGap * (rows - 1) > available) --rows;
    grid.rows = rows;
    grid.artHeight = std::clamp((available - grid.rowGap * (rows - 1)) / rows - withoutArt, 64.0f, 104.0f);
    grid.cardHeight = withoutArt + grid.artHeight;
    const int32_t slots = grid.columns * rows;
    // The more card costs a slot: 7 cards on 6 slots draw 5 and leave 2 to the list. With a single
    // slot no template card is drawn.
    grid.moreCard = input.shownCount > slots;
    grid.drawnCards = grid.moreCard ? slots - 1 : input.shownCount;
    return grid;
}

}  // namespace tavrin::screens
