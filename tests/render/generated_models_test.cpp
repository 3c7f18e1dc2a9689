// The models that set-up generates under assets/models must measure exactly what the catalog
// hard-codes as their extents, or every craft is drawn at the wrong size.
#include <gtest/gtest.h>

#include <filesystem>

#include "render/model/mesh_asset.h"

using tavrin::render::MeasureModel;

TEST(GeneratedModels, MeasureTheCatalogExtents) {
    struct Case { const char* path; int axis; double extent; };
    const Case kCases[] = {
        {"assets/models/vq1_launch_vehicle.vqmodel", 0, 812.8001403808594},
        {"assets/models/vq-crew-capsule/vq_crew_capsule.glb", 1, 3.319558695722826},
        {"assets/models/astronaut/astronaut.glb", 1, 74.71685814857483},
        {"assets/models/international-space-station/international_space_station_-_iss.glb", 1, 112.0},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(std::filesystem::exists(c.path)) << c.path << " is missing: run tools/setup.sh";
        float extent[3];
        ASSERT_TRUE(MeasureModel(c.path, extent)) << c.path;
        EXPECT_FLOAT_EQ(extent[c.axis], static_cast<float>(c.extent)) << c.path;
        // The measured axis is the model's length: no other side is longer.
        for (int k = 0; k < 3; ++k) EXPECT_LE(extent[k], extent[c.axis]) << c.path << " axis " << k;
    }
}
