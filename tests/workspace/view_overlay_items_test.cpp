// The 3D view's overlay record: appending within its fixed capacities.
#include <gtest/gtest.h>

#include <cstring>

#include "workspace/overlays/view_overlay_items.h"

namespace tavrin::workspace {
namespace {

const double kWhite[3] = {1.0, 1.0, 1.0};

// Each lambda captures nothing and so converts to a plain function pointer, which lets one loop
// drive three add functions with different arguments. The member pointer picks the counter that
// belongs to each list.
TEST(ViewOverlayItems, ListsStopAtTheirCapacity) {
    struct Case { const char* name; int capacity; bool (*add)(ViewOverlayItems&); int32_t ViewOverlayItems::*count; };
    const Case cases[] = {
        {"labels", kMaxViewLabels, [](ViewOverlayItems& i) { return AddViewLabel(i, "Earth", 1, 2, kWhite, false); },
         &ViewOverlayItems::labelCount},
        {"markers", kMaxViewMarkers, [](ViewOverlayItems& i) { return AddViewMarker(i, 1, 2, kWhite); },
         &ViewOverlayItems::markerCount},
        {"rings", kMaxViewRings, [](ViewOverlayItems& i) { return AddViewRing(i, kWhite) != nullptr; },
         &ViewOverlayItems::ringCount},
    };
    for (const Case& c : cases) {
        ViewOverlayItems items{};
        for (int i = 0; i < c.capacity; ++i) EXPECT_TRUE(c.add(items)) << c.name << " " << i;
        EXPECT_FALSE(c.add(items)) << c.name;
        // The refused add must not advance the counter, or a loop running up to it would pass the
        // end of the array.
        EXPECT_EQ(items.*c.count, c.capacity) << c.name;
    }
    // Points have a limit of their own, held by the ring and separate from the number of rings.
    ViewRing ring{};
    for (int i = 0; i < kViewRingPoints; ++i) EXPECT_TRUE(AddViewRingPoint(ring, float(i), 0, true));
    EXPECT_FALSE(AddViewRingPoint(ring, 0, 0, true));
    EXPECT_EQ(ring.pointCount, kViewRingPoints);
}

TEST(ViewOverlayItems, LabelTextIsCutOnAWholeCharacter) {
    // 46 ASCII bytes, then a two-byte character that would end on byte 48: it must go whole.
    char text[64];
    std::memset(text, 'a', 46);
    // memset wrote no terminator; strcpy adds it. Cutting by bytes alone could keep \xC3 without
    // its second byte, which is invalid UTF-8.
    std::strcpy(text + 46, "\xC3\xA9xyz");
    ViewOverlayItems items{};
    ASSERT_TRUE(AddViewLabel(items, text, 0, 0, kWhite, true));
    EXPECT_EQ(std::strlen(items.labels[0].text), 46u);
    EXPECT_TRUE(items.labels[0].emphasised);
    // Null text still takes a slot, as an empty label, and a null colour falls back to a first
    // component of 1.0.
    ASSERT_TRUE(AddViewLabel(items, nullptr, 0, 0, nullptr, false));
    EXPECT_STREQ(items.labels[1].text, "");
    EXPECT_EQ(items.labels[1].color[0], 1.0);
}

}  // namespace
}  // namespace tavrin::workspace
