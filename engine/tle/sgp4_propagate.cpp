// SGP4 propagation (sgp4): secular update, lunar-solar and long-period periodics, Kepler's equation,
// short-period periodics, and the position and velocity in TEME. Operation order follows the
// published model so the results match its reference output to the last printed digit.
#include <cmath>

#include "engine/tle/sgp4_deep_space.h"
#include "engine/tle/sgp4_record.h"

namespace tavrin::engine::tle {
namespace {


// Mean elements at the record's time after the secular and drag update.
struct MeanElements {
    double am, em, inclm, nodem, argpm, mm, nm;
};

// Elements after the periodics: eccentricity, inclination, node, perigee, mean anomaly.
struct PerturbedElements {
    double ep, xincp, nodep, argpp, mp, sinip, cosip;
};

bool UpdateSecular(Sgp4Record& rec, MeanElements& out) {
    const double t = rec.t;
    const double xmdf = rec.mo + rec.mdot * t;
    const double argpdf = rec.argpo + rec.argpdot * t;
    const double nodedf = rec.nodeo + rec.nodedot * t;
    double argpm = argpdf;
    double mm = xmdf;
    const double t2 = t * t;
    double nodem = nodedf + rec.nodecf * t2;
    double tempa = 1.0 - rec.cc1 * t;
    double tempe = rec.bstar * rec.cc4 * t;
    double templ = rec.t2cof * t2;

    if (rec.isimp != 1) {
        const double delomg = rec.omgcof * t;
        const double delmtemp = 1.0 + rec.eta * std::cos(xmdf);
        const double delm = rec.xmcof * (delmtemp * delmtemp * delmtemp - rec.delmo);
        const double temp = delomg + delm;
        mm = xmdf + temp;
        argpm = argpdf - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - rec.d2 * t2 - rec.d3 * t3 - rec.d4 * t4;
        tempe = tempe + rec.bstar * rec.cc5 * (std::sin(mm) - rec.sinmao);
        templ = templ + rec.t3cof * t3 + t4 * (rec.t4cof + t * rec.t5cof);
    }

    double nm = rec.no_unkozai;
    double em = rec.ecco;
    double inclm = rec.inclo;
    if (rec.method == 'd') {
        double dndt = 0.0;
        Sgp4DeepSpaceSecular(rec, t, em, argpm, inclm, mm, nodem, dndt, nm);
    }
    if (nm <= 0.0) {
        rec.error = 2;
        return false;
    }
    const double am = std::pow(rec.xke / nm, kSgp4TwoThirds) * tempa * tempa;
    nm = rec.xke / std::pow(am, 1.5);
    em = em - tempe;
    // No floor on the semi-major axis here: decay is caught by the radius test at the end.
    if (em >= 1.0 || em < -0.001) {
        rec.error = 1;
        return false;
    }
    // Keeps the divisions by e in the periodics finite.
    if (em < 1.0e-6) em = 1.0e-6;
    mm = mm + rec.no_unkozai * templ;
    double xlm = mm + argpm + nodem;
    nodem = std::fmod(nodem, kSgp4TwoPi);
    argpm = std::fmod(argpm, kSgp4TwoPi);
    xlm = std::fmod(xlm, kSgp4TwoPi);
    mm = std::fmod(xlm - argpm - nodem, kSgp4TwoPi);

    rec.am = am;
    rec.em = em;
    rec.im = inclm;
    rec.Om = nodem;
    rec.om = argpm;
    rec.mm = mm;
    rec.nm = nm;
    out = {am, em, inclm, nodem, argpm, mm, nm};
    return true;
}

// Lunar-solar periodics (deep space only) and the long-period coefficients they change.
bool ApplyLunarSolarPeriodics(Sgp4Record& rec, const MeanElements& mean, PerturbedElements& p) {
    p = {mean.em, mean.inclm, mean.nodem, mean.argpm, mean.mm, std::sin(mean.inclm), std::cos(mean.inclm)};
    if (rec.method != 'd') return true;

    Sgp4DeepSpacePeriodics(rec, rec.inclo, 'n', p.ep, p.xincp, p.nodep, p.argpp, p.mp);
    if (p.xincp < 0.0) {
        p.xincp = -p.xincp;
        p.nodep = p.nodep + kSgp4Pi;
        p.argpp = p.argpp - kSgp4Pi;
    }
    if (p.ep < 0.0 || p.ep > 1.0) {
        rec.error = 3;
        return false;
    }
    p.sinip = std::sin(p.xincp);
    p.cosip = std::cos(p.xincp);
    rec.aycof = -0.5 * rec.j3oj2 * p.sinip;
    if (std::fabs(p.cosip + 1.0) > 1.5e-12)
        rec.xlcof = -0.25 * rec.j3oj2 * p.sinip * (3.0 + 5.0 * p.cosip) / (1.0 + p.cosip);
    else
        rec.xlcof = -0.25 * rec.j3oj2 * p.sinip * (3.0 + 5.0 * p.cosip) / kSgp4Temp4;
    return true;
}

// Kepler's equation in the equinoctial form; the correction is limited to keep it converging.
void SolveKepler(double u, double axnl, double aynl, double& sineo1, double& coseo1) {
    double eo1 = u;
    double tem5 = 9999.9;
    for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        eo1 = eo1 + tem5;
    }
}

// Short-period periodics and the state in TEME; false with error 4 or 6.
bool ShortPeriodState(Sgp4Record& rec, const MeanElements& mean, const PerturbedElements& p, double r[3],
                      double v[3]) {
    const double axnl = p.ep * std::cos(p.argpp);
    double temp = 1.0 / (mean.am * (1.0 - p.ep * p.ep));
    const double aynl = p.ep * std::sin(p.argpp) + temp * rec.aycof;
    const double xl = p.mp + p.argpp + p.nodep + temp * rec.xlcof * axnl;
    double sineo1 = 0.0;
    double coseo1 = 0.0;
    SolveKepler(std::fmod(xl - p.nodep, kSgp4TwoPi), axnl, aynl, sineo1, coseo1);

    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = mean.am * (1.0 - el2);
    if (pl < 0.0) {
        rec.error = 4;
        return false;
    }
    const double rl = mean.am * (1.0 - ecose);
    const double rdotl = std::sqrt(mean.am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = mean.am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = mean.am / rl * (coseo1 - axnl + aynl * temp);
    double su = std::atan2(sinu, cosu);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * rec.j2 * temp;
    const double temp2 = temp1 * temp;

    if (rec.method == 'd') {
        const double cosisq = p.cosip * p.cosip;
        rec.con41 = 3.0 * cosisq - 1.0;
        rec.x1mth2 = 1.0 - cosisq;
        rec.x7thm1 = 7.0 * cosisq - 1.0;
    }
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * rec.con41) + 0.5 * temp1 * rec.x1mth2 * cos2u;
    su = su - 0.25 * temp2 * rec.x7thm1 * sin2u;
    const double xnode = p.nodep + 1.5 * temp2 * p.cosip * sin2u;
    const double xinc = p.xincp + 1.5 * temp2 * p.cosip * p.sinip * cos2u;
    const double mvt = rdotl - mean.nm * temp1 * rec.x1mth2 * sin2u / rec.xke;
    const double rvdot = rvdotl + mean.nm * temp1 * (rec.x1mth2 * cos2u + 1.5 * rec.con41) / rec.xke;

    // Orientation vectors.
    const double sinsu = std::sin(su);
    const double cossu = std::cos(su);
    const double snod = std::sin(xnode);
    const double cnod = std::cos(xnode);
    const double sini = std::sin(xinc);
    const double cosi = std::cos(xinc);
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    const double ux = xmx * sinsu + cnod * cossu;
    const double uy = xmy * sinsu + snod * cossu;
    const double uz = sini * sinsu;
    const double vx = xmx * cossu - cnod * sinsu;
    const double vy = xmy * cossu - snod * sinsu;
    const double vz = sini * cossu;

    const double vkmpersec = rec.radiusearthkm * rec.xke / 60.0;
    r[0] = (mrt * ux) * rec.radiusearthkm;
    r[1] = (mrt * uy) * rec.radiusearthkm;
    r[2] = (mrt * uz) * rec.radiusearthkm;
    v[0] = (mvt * ux + rvdot * vx) * vkmpersec;
    v[1] = (mvt * uy + rvdot * vy) * vkmpersec;
    v[2] = (mvt * uz + rvdot * vz) * vkmpersec;

    // Below one Earth radius the satellite has decayed; the state is still written.
    if (mrt < 1.0) {
        rec.error = 6;
        return false;
    }
    return true;
}

}  // namespace

bool Sgp4PropagateRecord(Sgp4Record& rec, double tsince, double r[3], double v[3]) {
    rec.t = tsince;
    rec.error = 0;
    MeanElements mean{};
    if (!UpdateSecular(rec, mean)) return false;
    PerturbedElements perturbed{};
    if (!ApplyLunarSolarPeriodics(rec, mean, perturbed)) return false;
    return ShortPeriodState(rec, mean, perturbed, r, v);
}

}  // namespace tavrin::engine::tle
