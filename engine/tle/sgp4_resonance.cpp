// Deep-space secular rates and the geopotential resonances: their set-up at epoch (dsinit) and the
// Euler-Maclaurin integration of the resonant mean motion in 720-minute steps (dspace).
#include <cmath>

#include "engine/tle/sgp4_deep_space.h"

namespace tavrin::engine::tle {
namespace {

constexpr double kRptim = 4.37526908801129966e-3;  // Earth rotation, rad/min (7.29211514668855e-5 rad/s)

// Coefficients of the half-day resonance (irez 2), evaluated at the epoch eccentricity.
void InitHalfDayResonance(Sgp4Record& rec, double cosim, double sinim, double em, double emsq, double nm,
                          double aonv, double theta, double dmdt, double dnodt) {
    constexpr double root22 = 1.7891679e-6;
    constexpr double root32 = 3.7393792e-7;
    constexpr double root44 = 7.3636953e-9;
    constexpr double root52 = 1.1428639e-7;
    constexpr double root54 = 2.1765803e-9;

    const double cosisq = cosim * cosim;
    const double eoc = em * emsq;
    const double g201 = -0.306 - (em - 0.64) * 0.440;
    double g211, g310, g322, g410, g422, g520, g521, g532, g533;
    if (em <= 0.65) {
        g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
        g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
        g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
        g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
        g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
        g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
    } else {
        g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
        g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
        g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
        g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
        g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
        if (em > 0.715)
            g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
        else
            g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
    }
    if (em < 0.7) {
        g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
        g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
        g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
    } else {
        g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
        g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
        g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
    }

    const double sini2 = sinim * sinim;
    const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
    const double f221 = 1.5 * sini2;
    const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
    const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
    const double f441 = 35.0 * sini2 * f220;
    const double f442 = 39.3750 * sini2 * sini2;
    const double f522 = 9.84375 * sinim *
                        (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) +
                         0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
    const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                 6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
    const double f542 = 29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
    const double f543 = 29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));
    const double xno2 = nm * nm;
    const double ainv2 = aonv * aonv;
    double temp1 = 3.0 * xno2 * ainv2;
    double temp = temp1 * root22;
    rec.d2201 = temp * f220 * g201;
    rec.d2211 = temp * f221 * g211;
    temp1 = temp1 * aonv;
    temp = temp1 * root32;
    rec.d3210 = temp * f321 * g310;
    rec.d3222 = temp * f322 * g322;
    temp1 = temp1 * aonv;
    temp = 2.0 * temp1 * root44;
    rec.d4410 = temp * f441 * g410;
    rec.d4422 = temp * f442 * g422;
    temp1 = temp1 * aonv;
    temp = temp1 * root52;
    rec.d5220 = temp * f522 * g520;
    rec.d5232 = temp * f523 * g532;
    temp = 2.0 * temp1 * root54;
    rec.d5421 = temp * f542 * g521;
    rec.d5433 = temp * f543 * g533;
    rec.xlamo = std::fmod(rec.mo + rec.nodeo + rec.nodeo - theta - theta, kSgp4TwoPi);
    rec.xfact = rec.mdot + dmdt + 2.0 * (rec.nodedot + dnodt - kRptim) - rec.no_unkozai;
}

// Coefficients of the one-day (synchronous) resonance (irez 1).
void InitOneDayResonance(Sgp4Record& rec, double cosim, double sinim, double emsq, double nm, double aonv,
                         double theta, double xpidot) {
    constexpr double q22 = 1.7891679e-6;
    constexpr double q31 = 2.1460748e-6;
    constexpr double q33 = 2.2123015e-7;
    const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
    const double g310 = 1.0 + 2.0 * emsq;
    const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
    const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
    const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
    double f330 = 1.0 + cosim;
    f330 = 1.875 * f330 * f330 * f330;
    rec.del1 = 3.0 * nm * nm * aonv * aonv;
    rec.del2 = 2.0 * rec.del1 * f220 * g200 * q22;
    rec.del3 = 3.0 * rec.del1 * f330 * g300 * q33 * aonv;
    rec.del1 = rec.del1 * f311 * g310 * q31 * aonv;
    rec.xlamo = std::fmod(rec.mo + rec.nodeo + rec.argpo - theta, kSgp4TwoPi);
    rec.xfact = rec.mdot + xpidot - kRptim + rec.dmdt + rec.domdt + rec.dnodt - rec.no_unkozai;
}

// Rates of the resonant mean longitude and mean motion at the integrator's present time.
void ResonanceRates(const Sgp4Record& rec, double& xndt, double& xldot, double& xnddt) {
    constexpr double fasx2 = 0.13130908;
    constexpr double fasx4 = 2.8843198;
    constexpr double fasx6 = 0.37448087;
    constexpr double g22 = 5.7686396;
    constexpr double g32 = 0.95240898;
    constexpr double g44 = 1.8014998;
    constexpr double g52 = 1.0508330;
    constexpr double g54 = 4.4108898;
    if (rec.irez != 2) {
        xndt = rec.del1 * std::sin(rec.xli - fasx2) + rec.del2 * std::sin(2.0 * (rec.xli - fasx4)) +
               rec.del3 * std::sin(3.0 * (rec.xli - fasx6));
        xldot = rec.xni + rec.xfact;
        xnddt = rec.del1 * std::cos(rec.xli - fasx2) + 2.0 * rec.del2 * std::cos(2.0 * (rec.xli - fasx4)) +
                3.0 * rec.del3 * std::cos(3.0 * (rec.xli - fasx6));
        xnddt = xnddt * xldot;
    } else {
        const double xomi = rec.argpo + rec.argpdot * rec.atime;
        const double x2omi = xomi + xomi;
        const double x2li = rec.xli + rec.xli;
        xndt = rec.d2201 * std::sin(x2omi + rec.xli - g22) + rec.d2211 * std::sin(rec.xli - g22) +
               rec.d3210 * std::sin(xomi + rec.xli - g32) + rec.d3222 * std::sin(-xomi + rec.xli - g32) +
               rec.d4410 * std::sin(x2omi + x2li - g44) + rec.d4422 * std::sin(x2li - g44) +
               rec.d5220 * std::sin(xomi + rec.xli - g52) + rec.d5232 * std::sin(-xomi + rec.xli - g52) +
               rec.d5421 * std::sin(xomi + x2li - g54) + rec.d5433 * std::sin(-xomi + x2li - g54);
        xldot = rec.xni + rec.xfact;
        xnddt = rec.d2201 * std::cos(x2omi + rec.xli - g22) + rec.d2211 * std::cos(rec.xli - g22) +
                rec.d3210 * std::cos(xomi + rec.xli - g32) + rec.d3222 * std::cos(-xomi + rec.xli - g32) +
                rec.d5220 * std::cos(xomi + rec.xli - g52) + rec.d5232 * std::cos(-xomi + rec.xli - g52) +
                2.0 * (rec.d4410 * std::cos(x2omi + x2li - g44) + rec.d4422 * std::cos(x2li - g44) +
                       rec.d5421 * std::cos(xomi + x2li - g54) + rec.d5433 * std::cos(-xomi + x2li - g54));
        xnddt = xnddt * xldot;
    }
}

}  // namespace

void Sgp4DeepSpaceInit(Sgp4Record& rec, const Sgp4LunarSolarTerms& k, double tc, double xpidot, double eccsq,
                       double& em, double& argpm, double& inclm, double& mm, double& nm, double& nodem,
                       double& dndt) {
    constexpr double x2o3 = 2.0 / 3.0;
    const double cosim = k.cosim;
    const double sinim = k.sinim;
    const double emsq = k.emsq;

    rec.irez = 0;
    if (nm < 0.0052359877 && nm > 0.0034906585) rec.irez = 1;
    if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) rec.irez = 2;

    // Solar secular rates.
    const double ses = k.ss1 * kSgp4Zns * k.ss5;
    const double sis = k.ss2 * kSgp4Zns * (k.sz11 + k.sz13);
    const double sls = -kSgp4Zns * k.ss3 * (k.sz1 + k.sz3 - 14.0 - 6.0 * emsq);
    const double sghs = k.ss4 * kSgp4Zns * (k.sz31 + k.sz33 - 6.0);
    double shs = -kSgp4Zns * k.ss2 * (k.sz21 + k.sz23);
    // No node rate for equatorial orbits, prograde or retrograde.
    if (inclm < 5.2359877e-2 || inclm > kSgp4Pi - 5.2359877e-2) shs = 0.0;
    if (sinim != 0.0) shs = shs / sinim;
    const double sgs = sghs - cosim * shs;

    // Lunar secular rates.
    rec.dedt = ses + k.s1 * kSgp4Znl * k.s5;
    rec.didt = sis + k.s2 * kSgp4Znl * (k.z11 + k.z13);
    rec.dmdt = sls - kSgp4Znl * k.s3 * (k.z1 + k.z3 - 14.0 - 6.0 * emsq);
    const double sghl = k.s4 * kSgp4Znl * (k.z31 + k.z33 - 6.0);
    double shll = -kSgp4Znl * k.s2 * (k.z21 + k.z23);
    if (inclm < 5.2359877e-2 || inclm > kSgp4Pi - 5.2359877e-2) shll = 0.0;
    rec.domdt = sgs + sghl;
    rec.dnodt = shs;
    if (sinim != 0.0) {
        rec.domdt = rec.domdt - cosim / sinim * shll;
        rec.dnodt = rec.dnodt + shll / sinim;
    }

    dndt = 0.0;
    const double theta = std::fmod(rec.gsto + tc * kRptim, kSgp4TwoPi);
    em = em + rec.dedt * rec.t;
    inclm = inclm + rec.didt * rec.t;
    argpm = argpm + rec.domdt * rec.t;
    nodem = nodem + rec.dnodt * rec.t;
    mm = mm + rec.dmdt * rec.t;
    // A negative inclination is left as it is here; the propagation flips it after the periodics.

    if (rec.irez == 0) return;
    const double aonv = std::pow(nm / rec.xke, x2o3);
    if (rec.irez == 2)
        InitHalfDayResonance(rec, cosim, sinim, rec.ecco, eccsq, nm, aonv, theta, rec.dmdt, rec.dnodt);
    else
        InitOneDayResonance(rec, cosim, sinim, emsq, nm, aonv, theta, xpidot);

    // The integrator starts at the epoch.
    rec.xli = rec.xlamo;
    rec.xni = rec.no_unkozai;
    rec.atime = 0.0;
    nm = rec.no_unkozai + dndt;
}

void Sgp4DeepSpaceSecular(Sgp4Record& rec, double tc, double& em, double& argpm, double& inclm, double& mm,
                          double& nodem, double& dndt, double& nm) {
    constexpr double stepp = 720.0;
    constexpr double stepn = -720.0;
    constexpr double step2 = 259200.0;  // stepp² / 2
    const double t = rec.t;

    dndt = 0.0;
    const double theta = std::fmod(rec.gsto + tc * kRptim, kSgp4TwoPi);
    em = em + rec.dedt * t;
    inclm = inclm + rec.didt * t;
    argpm = argpm + rec.domdt * t;
    nodem = nodem + rec.dnodt * t;
    mm = mm + rec.dmdt * t;

    if (rec.irez == 0) return;

    // Restart from the epoch when the request lies on the other side of it, or nearer to it, than
    // the integrator's last time: the steps are only ever taken away from the epoch.
    if (rec.atime == 0.0 || t * rec.atime <= 0.0 || std::fabs(t) < std::fabs(rec.atime)) {
        rec.atime = 0.0;
        rec.xni = rec.no_unkozai;
        rec.xli = rec.xlamo;
    }
    const double delt = t > 0.0 ? stepp : stepn;

    double xndt = 0.0;
    double xldot = 0.0;
    double xnddt = 0.0;
    double ft = 0.0;
    for (;;) {
        ResonanceRates(rec, xndt, xldot, xnddt);
        if (std::fabs(t - rec.atime) < stepp) {
            ft = t - rec.atime;
            break;
        }
        rec.xli = rec.xli + xldot * delt + xndt * step2;
        rec.xni = rec.xni + xndt * delt + xnddt * step2;
        rec.atime = rec.atime + delt;
    }

    nm = rec.xni + xndt * ft + xnddt * ft * ft * 0.5;
    const double xl = rec.xli + xldot * ft + xndt * ft * ft * 0.5;
    if (rec.irez != 1)
        mm = xl - 2.0 * nodem + 2.0 * theta;
    else
        mm = xl - nodem - argpm + theta;
    dndt = nm - rec.no_unkozai;
    nm = rec.no_unkozai + dndt;
}

}  // namespace tavrin::engine::tle
