// Inside the SGP4 model: its shared constants and the deep-space (SDP4) part: lunar-solar terms,
// their periodics, and the geopotential resonances with their numerical integrator. Used only by the
// model's own files (sgp4_init.cpp, sgp4_propagate.cpp, sgp4_lunar_solar.cpp, sgp4_resonance.cpp).
#pragma once
#include <numbers>

#include "engine/tle/sgp4_record.h"

namespace tavrin::engine::tle {

constexpr double kSgp4Pi = std::numbers::pi;
constexpr double kSgp4TwoPi = 2.0 * std::numbers::pi;
constexpr double kSgp4TwoThirds = 2.0 / 3.0;
// Stands in for 1 + cos(i) at an inclination of exactly 180 degrees, where it would be zero.
constexpr double kSgp4Temp4 = 1.5e-12;
// The Sun's and the Moon's mean motions, rad/min.
constexpr double kSgp4Zns = 1.19459e-5;
constexpr double kSgp4Znl = 1.5835218e-4;

// What the lunar-solar set-up (dscom) hands to the resonance set-up (dsinit).
struct Sgp4LunarSolarTerms {
    double snodm, cnodm, sinim, cosim, sinomm, cosomm, day, em, emsq, gam, rtemsq, nm;
    double s1, s2, s3, s4, s5, s6, s7;
    double ss1, ss2, ss3, ss4, ss5, ss6, ss7;
    double sz1, sz2, sz3, sz11, sz12, sz13, sz21, sz22, sz23, sz31, sz32, sz33;
    double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

// The Sun's and Moon's secular coefficients at epoch; fills the record's periodic coefficients
// (e3 ... zmos) and returns the terms the resonance set-up needs.
Sgp4LunarSolarTerms Sgp4DeepSpaceCommon(Sgp4Record& record, double epoch, double ep, double argpp, double tc,
                                        double inclp, double nodep, double np);

// Adds the lunar-solar periodics at record.t to the elements (dpper). While `init` is 'y' it changes
// nothing: the epoch elements already hold them.
void Sgp4DeepSpacePeriodics(const Sgp4Record& record, double inclo, char init, double& ep, double& inclp,
                            double& nodep, double& argpp, double& mp);

// Secular lunar-solar rates and the resonance coefficients (dsinit).
void Sgp4DeepSpaceInit(Sgp4Record& record, const Sgp4LunarSolarTerms& terms, double tc, double xpidot,
                       double eccsq, double& em, double& argpm, double& inclm, double& mm, double& nm,
                       double& nodem, double& dndt);

// Secular lunar-solar effects and the resonance integration to record.t (dspace).
void Sgp4DeepSpaceSecular(Sgp4Record& record, double tc, double& em, double& argpm, double& inclm,
                          double& mm, double& nodem, double& dndt, double& nm);

}  // namespace tavrin::engine::tle
