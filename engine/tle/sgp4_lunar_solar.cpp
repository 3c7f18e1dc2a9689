// Lunar-solar terms of the deep-space model: their set-up at epoch (dscom) and the periodics added at
// every propagation (dpper). Operation order follows the published model so the results match its
// reference output to the last digits.
#include <cmath>

#include "engine/tle/sgp4_deep_space.h"

namespace tavrin::engine::tle {
namespace {

constexpr double kZes = 0.01675;  // solar eccentricity
constexpr double kZel = 0.05490;  // lunar eccentricity

// One pass of dscom's loop: the Sun's (first) or the Moon's (second) geometry terms.
struct BodyTerms {
    double s1, s2, s3, s4, s5, s6, s7;
    double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

BodyTerms ComputeBodyTerms(double zcosg, double zsing, double zcosi, double zsini, double zcosh, double zsinh,
                           double cc, double xnoi, double cosim, double sinim, double cosomm, double sinomm,
                           double emsq, double betasq, double rtemsq, double em) {
    BodyTerms b{};
    const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
    const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
    const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
    const double a8 = zsing * zsini;
    const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
    const double a10 = zcosg * zsini;
    const double a2 = cosim * a7 + sinim * a8;
    const double a4 = cosim * a9 + sinim * a10;
    const double a5 = -sinim * a7 + cosim * a8;
    const double a6 = -sinim * a9 + cosim * a10;

    const double x1 = a1 * cosomm + a2 * sinomm;
    const double x2 = a3 * cosomm + a4 * sinomm;
    const double x3 = -a1 * sinomm + a2 * cosomm;
    const double x4 = -a3 * sinomm + a4 * cosomm;
    const double x5 = a5 * sinomm;
    const double x6 = a6 * sinomm;
    const double x7 = a5 * cosomm;
    const double x8 = a6 * cosomm;

    b.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    b.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    b.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    b.z1 = 3.0 * (a1 * a1 + a2 * a2) + b.z31 * emsq;
    b.z2 = 6.0 * (a1 * a3 + a2 * a4) + b.z32 * emsq;
    b.z3 = 3.0 * (a3 * a3 + a4 * a4) + b.z33 * emsq;
    b.z11 = -6.0 * a1 * a5 + emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    b.z12 = -6.0 * (a1 * a6 + a3 * a5) + emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    b.z13 = -6.0 * a3 * a6 + emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    b.z21 = 6.0 * a2 * a5 + emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    b.z22 = 6.0 * (a4 * a5 + a2 * a6) + emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    b.z23 = 6.0 * a4 * a6 + emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    b.z1 = b.z1 + b.z1 + betasq * b.z31;
    b.z2 = b.z2 + b.z2 + betasq * b.z32;
    b.z3 = b.z3 + b.z3 + betasq * b.z33;
    b.s3 = cc * xnoi;
    b.s2 = -0.5 * b.s3 / rtemsq;
    b.s4 = b.s3 * rtemsq;
    b.s1 = -15.0 * em * b.s4;
    b.s5 = x1 * x3 + x2 * x4;
    b.s6 = x2 * x3 + x1 * x4;
    b.s7 = x2 * x4 - x1 * x3;
    return b;
}

}  // namespace

Sgp4LunarSolarTerms Sgp4DeepSpaceCommon(Sgp4Record& rec, double epoch, double ep, double argpp, double tc,
                                        double inclp, double nodep, double np) {
    constexpr double c1ss = 2.9864797e-6;
    constexpr double c1l = 4.7968065e-7;
    constexpr double zsinis = 0.39785416;
    constexpr double zcosis = 0.91744867;
    constexpr double zcosgs = 0.1945905;
    constexpr double zsings = -0.98088458;

    Sgp4LunarSolarTerms out{};
    out.nm = np;
    out.em = ep;
    out.snodm = std::sin(nodep);
    out.cnodm = std::cos(nodep);
    out.sinomm = std::sin(argpp);
    out.cosomm = std::cos(argpp);
    out.sinim = std::sin(inclp);
    out.cosim = std::cos(inclp);
    out.emsq = out.em * out.em;
    const double betasq = 1.0 - out.emsq;
    out.rtemsq = std::sqrt(betasq);

    rec.peo = 0.0;
    rec.pinco = 0.0;
    rec.plo = 0.0;
    rec.pgho = 0.0;
    rec.pho = 0.0;
    out.day = epoch + 18261.5 + tc / 1440.0;
    const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * out.day, kSgp4TwoPi);
    const double stem = std::sin(xnodce);
    const double ctem = std::cos(xnodce);
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    out.gam = 5.8351514 + 0.0019443680 * out.day;
    double zx = 0.39785416 * stem / zsinil;
    const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    zx = std::atan2(zx, zy);
    zx = out.gam + zx - xnodce;
    const double zcosgl = std::cos(zx);
    const double zsingl = std::sin(zx);

    const double xnoi = 1.0 / out.nm;
    // The Sun first, then the Moon with its node-dependent geometry.
    const BodyTerms sun = ComputeBodyTerms(zcosgs, zsings, zcosis, zsinis, out.cnodm, out.snodm, c1ss, xnoi,
                                           out.cosim, out.sinim, out.cosomm, out.sinomm, out.emsq, betasq,
                                           out.rtemsq, out.em);
    const double zcosh = zcoshl * out.cnodm + zsinhl * out.snodm;
    const double zsinh = out.snodm * zcoshl - out.cnodm * zsinhl;
    const BodyTerms moon = ComputeBodyTerms(zcosgl, zsingl, zcosil, zsinil, zcosh, zsinh, c1l, xnoi, out.cosim,
                                            out.sinim, out.cosomm, out.sinomm, out.emsq, betasq, out.rtemsq,
                                            out.em);

    out.ss1 = sun.s1; out.ss2 = sun.s2; out.ss3 = sun.s3; out.ss4 = sun.s4;
    out.ss5 = sun.s5; out.ss6 = sun.s6; out.ss7 = sun.s7;
    out.sz1 = sun.z1; out.sz2 = sun.z2; out.sz3 = sun.z3;
    out.sz11 = sun.z11; out.sz12 = sun.z12; out.sz13 = sun.z13;
    out.sz21 = sun.z21; out.sz22 = sun.z22; out.sz23 = sun.z23;
    out.sz31 = sun.z31; out.sz32 = sun.z32; out.sz33 = sun.z33;
    out.s1 = moon.s1; out.s2 = moon.s2; out.s3 = moon.s3; out.s4 = moon.s4;
    out.s5 = moon.s5; out.s6 = moon.s6; out.s7 = moon.s7;
    out.z1 = moon.z1; out.z2 = moon.z2; out.z3 = moon.z3;
    out.z11 = moon.z11; out.z12 = moon.z12; out.z13 = moon.z13;
    out.z21 = moon.z21; out.z22 = moon.z22; out.z23 = moon.z23;
    out.z31 = moon.z31; out.z32 = moon.z32; out.z33 = moon.z33;

    rec.zmol = std::fmod(4.7199672 + 0.22997150 * out.day - out.gam, kSgp4TwoPi);
    rec.zmos = std::fmod(6.2565837 + 0.017201977 * out.day, kSgp4TwoPi);

    // Solar periodic coefficients.
    rec.se2 = 2.0 * out.ss1 * out.ss6;
    rec.se3 = 2.0 * out.ss1 * out.ss7;
    rec.si2 = 2.0 * out.ss2 * out.sz12;
    rec.si3 = 2.0 * out.ss2 * (out.sz13 - out.sz11);
    rec.sl2 = -2.0 * out.ss3 * out.sz2;
    rec.sl3 = -2.0 * out.ss3 * (out.sz3 - out.sz1);
    rec.sl4 = -2.0 * out.ss3 * (-21.0 - 9.0 * out.emsq) * kZes;
    rec.sgh2 = 2.0 * out.ss4 * out.sz32;
    rec.sgh3 = 2.0 * out.ss4 * (out.sz33 - out.sz31);
    rec.sgh4 = -18.0 * out.ss4 * kZes;
    rec.sh2 = -2.0 * out.ss2 * out.sz22;
    rec.sh3 = -2.0 * out.ss2 * (out.sz23 - out.sz21);

    // Lunar periodic coefficients.
    rec.ee2 = 2.0 * out.s1 * out.s6;
    rec.e3 = 2.0 * out.s1 * out.s7;
    rec.xi2 = 2.0 * out.s2 * out.z12;
    rec.xi3 = 2.0 * out.s2 * (out.z13 - out.z11);
    rec.xl2 = -2.0 * out.s3 * out.z2;
    rec.xl3 = -2.0 * out.s3 * (out.z3 - out.z1);
    rec.xl4 = -2.0 * out.s3 * (-21.0 - 9.0 * out.emsq) * kZel;
    rec.xgh2 = 2.0 * out.s4 * out.z32;
    rec.xgh3 = 2.0 * out.s4 * (out.z33 - out.z31);
    rec.xgh4 = -18.0 * out.s4 * kZel;
    rec.xh2 = -2.0 * out.s2 * out.z22;
    rec.xh3 = -2.0 * out.s2 * (out.z23 - out.z21);
    return out;
}

void Sgp4DeepSpacePeriodics(const Sgp4Record& rec, double inclo, char init, double& ep, double& inclp,
                            double& nodep, double& argpp, double& mp) {
    (void)inclo;  // the published interface passes it; the periodics use the propagated inclination
    const double t = rec.t;

    // Solar terms at this time.
    double zm = rec.zmos + kSgp4Zns * t;
    if (init == 'y') zm = rec.zmos;
    double zf = zm + 2.0 * kZes * std::sin(zm);
    double sinzf = std::sin(zf);
    double f2 = 0.5 * sinzf * sinzf - 0.25;
    double f3 = -0.5 * sinzf * std::cos(zf);
    const double ses = rec.se2 * f2 + rec.se3 * f3;
    const double sis = rec.si2 * f2 + rec.si3 * f3;
    const double sls = rec.sl2 * f2 + rec.sl3 * f3 + rec.sl4 * sinzf;
    const double sghs = rec.sgh2 * f2 + rec.sgh3 * f3 + rec.sgh4 * sinzf;
    const double shs = rec.sh2 * f2 + rec.sh3 * f3;

    // Lunar terms at this time.
    zm = rec.zmol + kSgp4Znl * t;
    if (init == 'y') zm = rec.zmol;
    zf = zm + 2.0 * kZel * std::sin(zm);
    sinzf = std::sin(zf);
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * std::cos(zf);
    const double sel = rec.ee2 * f2 + rec.e3 * f3;
    const double sil = rec.xi2 * f2 + rec.xi3 * f3;
    const double sll = rec.xl2 * f2 + rec.xl3 * f3 + rec.xl4 * sinzf;
    const double sghl = rec.xgh2 * f2 + rec.xgh3 * f3 + rec.xgh4 * sinzf;
    const double shll = rec.xh2 * f2 + rec.xh3 * f3;

    double pe = ses + sel;
    double pinc = sis + sil;
    double pl = sls + sll;
    double pgh = sghs + sghl;
    double ph = shs + shll;
    if (init != 'n') return;

    pe = pe - rec.peo;
    pinc = pinc - rec.pinco;
    pl = pl - rec.plo;
    pgh = pgh - rec.pgho;
    ph = ph - rec.pho;
    inclp = inclp + pinc;
    ep = ep + pe;
    const double sinip = std::sin(inclp);
    const double cosip = std::cos(inclp);

    if (inclp >= 0.2) {
        // Periodics applied directly to the node and argument of perigee.
        ph = ph / sinip;
        pgh = pgh - cosip * ph;
        argpp = argpp + pgh;
        nodep = nodep + ph;
        mp = mp + pl;
        return;
    }

    // Low inclination: Lyddane's form, through the node vector, avoids the division by sin(i).
    const double sinop = std::sin(nodep);
    const double cosop = std::cos(nodep);
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp = alfdp + dalf;
    betdp = betdp + dbet;
    nodep = std::fmod(nodep, kSgp4TwoPi);
    // The operational code works with the node in [0, 2π) here, where it enters without a
    // trigonometric function.
    if (nodep < 0.0 && rec.operationmode == kSgp4ModeAfspc) nodep = nodep + kSgp4TwoPi;
    double xls = mp + argpp + cosip * nodep;
    const double dls = pl + pgh - pinc * nodep * sinip;
    xls = xls + dls;
    const double xnoh = nodep;
    nodep = std::atan2(alfdp, betdp);
    if (nodep < 0.0 && rec.operationmode == kSgp4ModeAfspc) nodep = nodep + kSgp4TwoPi;
    if (std::fabs(xnoh - nodep) > kSgp4Pi) {
        if (nodep < xnoh)
            nodep = nodep + kSgp4TwoPi;
        else
            nodep = nodep - kSgp4TwoPi;
    }
    mp = mp + pl;
    argpp = xls - mp - cosip * nodep;
}

}  // namespace tavrin::engine::tle
