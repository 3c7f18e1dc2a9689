#include "engine/gravity/atmosphere.h"

#include <algorithm>
#include <cmath>

namespace tavrin::engine::gravity {

namespace {

// US Standard Atmosphere 1976, the seven layers up to 84,852 m geopotential altitude.
struct AtmosphereLayer {
    double baseGeopotentialMetres;
    double lapseRateKelvinPerMetre;
    double baseTemperatureKelvin;
    double basePressurePascal;
};
constexpr AtmosphereLayer kStandardLayers[] = {
    {0.0, -0.0065, 288.15, 101325.0},
    {11000.0, 0.0, 216.65, 22632.06},
    {20000.0, 0.001, 216.65, 5474.889},
    {32000.0, 0.0028, 228.65, 868.0187},
    {47000.0, 0.0, 270.65, 110.9063},
    {51000.0, -0.0028, 270.65, 66.93887},
    {71000.0, -0.002, 214.65, 3.956420},
};
constexpr double kStandardTopGeopotentialMetres = 84852.0;
constexpr double kEarthRadiusForGeopotentialMetres = 6356766.0;
constexpr double kGravityMolarOverGasConstant = 0.03416319473631036;  // g0 M / R*, K/m
constexpr double kMolarMassAir = 0.0289644;                            // kg/mol
constexpr double kGasConstant = 8.31432;                               // J/(mol K)

// Exponential bands: base altitude (m), density at the base (kg/m^3), scale height (m).
struct DensityBand {
    double baseMetres;
    double density;
    double scaleHeightMetres;
};
constexpr DensityBand kDensityBands[] = {
    {0e3, 1.225, 7.249e3},         {25e3, 3.899e-2, 6.349e3},     {30e3, 1.774e-2, 6.682e3},
    {40e3, 3.972e-3, 7.554e3},     {50e3, 1.057e-3, 8.382e3},     {60e3, 3.206e-4, 7.714e3},
    {70e3, 8.77e-5, 6.549e3},      {80e3, 1.905e-5, 5.799e3},     {90e3, 3.396e-6, 5.382e3},
    {100e3, 5.297e-7, 5.877e3},    {110e3, 9.661e-8, 7.263e3},    {120e3, 2.438e-8, 9.473e3},
    {130e3, 8.484e-9, 12.636e3},   {140e3, 3.845e-9, 16.149e3},   {150e3, 2.07e-9, 22.523e3},
    {180e3, 5.464e-10, 29.740e3},  {200e3, 2.789e-10, 37.105e3},  {250e3, 7.248e-11, 45.546e3},
    {300e3, 2.418e-11, 53.628e3},  {350e3, 9.518e-12, 53.298e3},  {400e3, 3.725e-12, 58.515e3},
    {450e3, 1.585e-12, 60.828e3},  {500e3, 6.967e-13, 63.822e3},  {600e3, 1.454e-13, 71.835e3},
    {700e3, 3.614e-14, 88.667e3},  {800e3, 1.17e-14, 124.640e3},  {900e3, 5.245e-15, 181.050e3},
    {1000e3, 3.019e-15, 268.000e3},
};

double ExponentialDensity(double altitude) {
    if (!std::isfinite(altitude)) return 0.0;
    const DensityBand* band = &kDensityBands[0];
    for (const DensityBand& b : kDensityBands) {
        if (b.baseMetres <= altitude) band = &b;
    }
    return band->density * std::exp(-(altitude - band->baseMetres) / band->scaleHeightMetres);
}

}  // namespace

double AtmosphereDensity(double altitudeMetres, double seaLevelDensity, int32_t model) {
    const double scale = seaLevelDensity > 0.0 ? seaLevelDensity / kStandardSeaLevelDensity : 1.0;
    // NaN compares false both ways: it stays NaN and the table gives 0 for it.
    const double altitude = altitudeMetres < 0.0 ? 0.0 : altitudeMetres;
    if (model == 1 && std::isfinite(altitude)) {
        const double h = altitude * kEarthRadiusForGeopotentialMetres / (altitude + kEarthRadiusForGeopotentialMetres);
        if (h <= kStandardTopGeopotentialMetres) {
            const AtmosphereLayer* layer = &kStandardLayers[0];
            for (const AtmosphereLayer& l : kStandardLayers) {
                if (l.baseGeopotentialMetres <= h) layer = &l;
            }
            const double dh = h - layer->baseGeopotentialMetres;
            const double temperature = layer->baseTemperatureKelvin + layer->lapseRateKelvinPerMetre * dh;
            const double pressure =
                layer->lapseRateKelvinPerMetre == 0.0
                    ? layer->basePressurePascal * std::exp(-kGravityMolarOverGasConstant * dh / layer->baseTemperatureKelvin)
                    : layer->basePressurePascal * std::pow(layer->baseTemperatureKelvin / temperature,
                                                           kGravityMolarOverGasConstant / layer->lapseRateKelvinPerMetre);
            const double density = pressure * kMolarMassAir / (kGasConstant * temperature);
            return std::max(density, 0.0) * scale;
        }
    }
    return ExponentialDensity(altitude) * scale;
}

}  // namespace tavrin::engine::gravity
