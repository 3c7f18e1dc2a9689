#include "mission/star_field.h"

#include <cmath>

#include "mission/angles.h"

namespace tavrin::mission {
namespace {

using engine::core::Vec3;
using engine::scene::BackgroundStar;

// Channel k of star i: a hash of the two, so star i always draws the same numbers. Result in [0, 1).
double HashChannel(uint32_t seed, uint32_t channel) {
    uint32_t x = seed + 2166136261u + channel;
    x ^= x >> 16;
    x *= 2146121005u;
    x ^= x >> 15;
    x *= 2221713035u;
    x ^= x >> 16;
    return static_cast<double>(x & 0xFFFFFFu) / 16777216.0;
}

}  // namespace

std::vector<BackgroundStar> MakeStarField(Vec3 centre, double unitScale, int32_t count) {
    std::vector<BackgroundStar> stars;
    if (count < 1 || !(unitScale > 0.0)) return stars;
    const double lightYear = kLightYearMeters / unitScale;
    stars.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t seed = static_cast<uint32_t>(i) * 16777619u;
        double u[8];
        for (uint32_t k = 1; k <= 7; ++k) u[k] = HashChannel(seed, k);

        // The vertical is drawn apart and squeezed, so the stars gather towards the X-Z plane.
        const double phi = kTwoPi * u[1];
        const double t = 2.0 * u[2] - 1.0;
        const double r = std::sqrt(1.0 - t * t);
        Vec3 direction{r * std::cos(phi), 0.22 * (2.0 * u[3] - 1.0), r * std::sin(phi)};
        const double length = engine::core::Length(direction);
        direction = length < 1e-12 ? Vec3{0.0, 0.0, 1.0} : direction / length;
        const double distance = lightYear * (0.6 + 14.0 * std::pow(u[4], 1.8));

        BackgroundStar star{};
        star.id = static_cast<int64_t>(i) + 1;
        star.position = centre + direction * distance;
        const double h = u[5];
        if (h < 0.4) {
            const double a = h / 0.4;
            star.color[0] = 1.0;
            star.color[1] = 0.9 * (1.0 - a) + 0.98 * a;
            star.color[2] = 0.72 * (1.0 - a) + 0.95 * a;
        } else {
            const double a = (h - 0.4) / 0.6;
            star.color[0] = 0.72 * a + (1.0 - a);
            star.color[1] = 0.98 * (1.0 - a) + 0.82 * a;
            star.color[2] = 0.95 * (1.0 - a) + a;
        }
        star.luminosity = 4e15 + 3e16 * u[6];
        if (u[7] > 0.985) star.luminosity *= 18.0;
        star.size = 0.2 * lightYear;
        stars.push_back(star);
    }
    return stars;
}

}  // namespace tavrin::mission
