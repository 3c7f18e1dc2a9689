// SGP4 initialisation and propagation (initl, sgp4init, sgp4) with the gravity constants and the
// sidereal time they use. The deep-space branches live in sgp4_lunar_solar.cpp and sgp4_resonance.cpp.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/tle/sgp4_deep_space.h"
#include "engine/tle/sgp4_record.h"

namespace tavrin::engine::tle {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kX2o3 = 2.0 / 3.0;
// Guard of the divisions by 1 + cos(i) at an inclination of exactly 180 degrees.
constexpr double kTemp4 = 1.5e-12;

// What initl derives from the epoch elements for sgp4init.
struct EpochQuantities {
    double ainv, ao, con42, cosio, cosio2, eccsq, omeosq, posq, rp, rteosq, sinio;
};

EpochQuantities InitEpochQuantities(Sgp4Record& rec, double epoch) {
    EpochQuantities q{};
    q.eccsq = rec.ecco * rec.ecco;
    q.omeosq = 1.0 - q.eccsq;
    q.rteosq = std::sqrt(q.omeosq);
    q.cosio = std::cos(rec.inclo);
    q.cosio2 = q.cosio * q.cosio;

    // The element sets carry Kozai's mean motion; the model works with Brouwer's.
    const double ak = std::pow(rec.xke / rec.no_kozai, kX2o3);
    const double d1 = 0.75 * rec.j2 * (3.0 * q.cosio2 - 1.0) / (q.rteosq * q.omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    rec.no_unkozai = rec.no_kozai / (1.0 + del);

    q.ao = std::pow(rec.xke / rec.no_unkozai, kX2o3);
    q.sinio = std::sin(rec.inclo);
    const double po = q.ao * q.omeosq;
    q.con42 = 1.0 - 5.0 * q.cosio2;
    rec.con41 = -q.con42 - q.cosio2 - q.cosio2;
    q.ainv = 1.0 / q.ao;
    q.posq = po * po;
    q.rp = q.ao * (1.0 - rec.ecco);
    rec.method = 'n';
    rec.gsto = Sgp4SiderealTime(epoch + 2433281.5);
    return q;
}

// Drag coefficients of the full (not simplified) near-Earth model.
void InitFullDragTerms(Sgp4Record& rec, double ao, double tsi, double sfour) {
    const double cc1sq = rec.cc1 * rec.cc1;
    rec.d2 = 4.0 * ao * tsi * cc1sq;
    const double temp = rec.d2 * tsi * rec.cc1 / 3.0;
    rec.d3 = (17.0 * ao + sfour) * temp;
    rec.d4 = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * rec.cc1;
    rec.t3cof = rec.d2 + 2.0 * cc1sq;
    rec.t4cof = 0.25 * (3.0 * rec.d3 + rec.cc1 * (12.0 * rec.d2 + 10.0 * cc1sq));
    rec.t5cof = 0.2 * (3.0 * rec.d4 + 12.0 * rec.cc1 * rec.d3 + 6.0 * rec.d2 * rec.d2 +
                       15.0 * cc1sq * (2.0 * rec.d2 + cc1sq));
}

// Clears every derived coefficient, keeping identity, epoch, mode and gravity constants.
void ClearModelTerms(Sgp4Record& rec) {
    Sgp4Record cleared{};
    cleared.satnum = rec.satnum;
    cleared.epochyr = rec.epochyr;
    cleared.epochdays = rec.epochdays;
    cleared.jdsatepoch = rec.jdsatepoch;
    cleared.jdsatepochF = rec.jdsatepochF;
    cleared.classification = rec.classification;
    for (int i = 0; i < 11; ++i) cleared.intldesg[i] = rec.intldesg[i];
    cleared.ephtype = rec.ephtype;
    cleared.elnum = rec.elnum;
    cleared.revnum = rec.revnum;
    cleared.operationmode = rec.operationmode;
    cleared.tumin = rec.tumin;
    cleared.mu = rec.mu;
    cleared.radiusearthkm = rec.radiusearthkm;
    cleared.xke = rec.xke;
    cleared.j2 = rec.j2;
    cleared.j3 = rec.j3;
    cleared.j4 = rec.j4;
    cleared.j3oj2 = rec.j3oj2;
    cleared.method = 'n';
    rec = cleared;
}

}  // namespace

void Sgp4SetGravityConstants(Sgp4Record& rec, int32_t model) {
    switch (model) {
        case Sgp4GravityModel_Wgs72Old:
            rec.mu = 398600.79964;
            rec.radiusearthkm = 6378.135;
            rec.xke = 0.0743669161;
            rec.tumin = 1.0 / rec.xke;
            rec.j2 = 0.001082616;
            rec.j3 = -0.00000253881;
            rec.j4 = -0.00000165597;
            rec.j3oj2 = rec.j3 / rec.j2;
            break;
        case Sgp4GravityModel_Wgs72:
            rec.mu = 398600.8;
            rec.radiusearthkm = 6378.135;
            rec.xke = 60.0 / std::sqrt(rec.radiusearthkm * rec.radiusearthkm * rec.radiusearthkm / rec.mu);
            rec.tumin = 1.0 / rec.xke;
            rec.j2 = 0.001082616;
            rec.j3 = -0.00000253881;
            rec.j4 = -0.00000165597;
            rec.j3oj2 = rec.j3 / rec.j2;
            break;
        case Sgp4GravityModel_Wgs84:
            rec.mu = 398600.5;
            rec.radiusearthkm = 6378.137;
            rec.xke = 60.0 / std::sqrt(rec.radiusearthkm * rec.radiusearthkm * rec.radiusearthkm / rec.mu);
            rec.tumin = 1.0 / rec.xke;
            rec.j2 = 0.00108262998905;
            rec.j3 = -0.00000253215306;
            rec.j4 = -0.00000161098761;
            rec.j3oj2 = rec.j3 / rec.j2;
            break;
        default:
            std::fprintf(stderr, "unknown gravity option (%d)\n", static_cast<int>(model));
            break;
    }
}

double Sgp4SiderealTime(double julianDateUt1) {
    constexpr double deg2rad = kPi / 180.0;
    const double tut1 = (julianDateUt1 - 2451545.0) / 36525.0;
    double temp = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                  (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;  // seconds of time
    temp = std::fmod(temp * deg2rad / 240.0, kTwoPi);  // 360 degrees / 86400 s = 1 / 240
    if (temp < 0.0) temp += kTwoPi;
    return temp;
}

void Sgp4InitRecord(Sgp4Record& rec, double epoch, double bstar, double ndot, double nddot, double ecco,
                    double argpo, double inclo, double mo, double noKozai, double nodeo) {
    ClearModelTerms(rec);
    rec.bstar = bstar;
    rec.ndot = ndot;
    rec.nddot = nddot;
    rec.ecco = ecco;
    rec.argpo = argpo;
    rec.inclo = inclo;
    rec.mo = mo;
    rec.no_kozai = noKozai;
    rec.nodeo = nodeo;

    const double ss = 78.0 / rec.radiusearthkm + 1.0;
    const double qzms2ttemp = (120.0 - 78.0) / rec.radiusearthkm;
    const double qzms2t = qzms2ttemp * qzms2ttemp * qzms2ttemp * qzms2ttemp;
    rec.init = 'y';
    rec.t = 0.0;

    const EpochQuantities q = InitEpochQuantities(rec, epoch);
    rec.a = std::pow(rec.no_unkozai * rec.tumin, -2.0 / 3.0);
    rec.alta = rec.a * (1.0 + rec.ecco) - 1.0;
    rec.altp = rec.a * (1.0 - rec.ecco) - 1.0;
    rec.error = 0;

    // The published test is (omeosq >= 0 || no >= 0): every element set passes it.
    if (q.omeosq >= 0.0 || rec.no_unkozai >= 0.0) {
        rec.isimp = 0;
        if (q.rp < (220.0 / rec.radiusearthkm + 1.0)) rec.isimp = 1;
        double sfour = ss;
        double qzms24 = qzms2t;
        const double perige = (q.rp - 1.0) * rec.radiusearthkm;

        // Perigees below 156 km move the atmosphere's reference height down.
        if (perige < 156.0) {
            sfour = perige - 78.0;
            if (perige < 98.0) sfour = 20.0;
            const double qzms24temp = (120.0 - sfour) / rec.radiusearthkm;
            qzms24 = qzms24temp * qzms24temp * qzms24temp * qzms24temp;
            sfour = sfour / rec.radiusearthkm + 1.0;
        }
        const double pinvsq = 1.0 / q.posq;

        const double tsi = 1.0 / (q.ao - sfour);
        rec.eta = q.ao * rec.ecco * tsi;
        const double etasq = rec.eta * rec.eta;
        const double eeta = rec.ecco * rec.eta;
        const double psisq = std::fabs(1.0 - etasq);
        const double coef = qzms24 * std::pow(tsi, 4.0);
        const double coef1 = coef / std::pow(psisq, 3.5);
        const double cc2 = coef1 * rec.no_unkozai *
                           (q.ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                            0.375 * rec.j2 * tsi / psisq * rec.con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
        rec.cc1 = rec.bstar * cc2;
        double cc3 = 0.0;
        if (rec.ecco > 1.0e-4) cc3 = -2.0 * coef * tsi * rec.j3oj2 * rec.no_unkozai * q.sinio / rec.ecco;
        rec.x1mth2 = 1.0 - q.cosio2;
        rec.cc4 = 2.0 * rec.no_unkozai * coef1 * q.ao * q.omeosq *
                  (rec.eta * (2.0 + 0.5 * etasq) + rec.ecco * (0.5 + 2.0 * etasq) -
                   rec.j2 * tsi / (q.ao * psisq) *
                       (-3.0 * rec.con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                        0.75 * rec.x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * rec.argpo)));
        rec.cc5 = 2.0 * coef1 * q.ao * q.omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
        const double cosio4 = q.cosio2 * q.cosio2;
        const double temp1 = 1.5 * rec.j2 * pinvsq * rec.no_unkozai;
        const double temp2 = 0.5 * temp1 * rec.j2 * pinvsq;
        const double temp3 = -0.46875 * rec.j4 * pinvsq * pinvsq * rec.no_unkozai;
        rec.mdot = rec.no_unkozai + 0.5 * temp1 * q.rteosq * rec.con41 +
                   0.0625 * temp2 * q.rteosq * (13.0 - 78.0 * q.cosio2 + 137.0 * cosio4);
        rec.argpdot = -0.5 * temp1 * q.con42 + 0.0625 * temp2 * (7.0 - 114.0 * q.cosio2 + 395.0 * cosio4) +
                      temp3 * (3.0 - 36.0 * q.cosio2 + 49.0 * cosio4);
        const double xhdot1 = -temp1 * q.cosio;
        rec.nodedot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * q.cosio2) + 2.0 * temp3 * (3.0 - 7.0 * q.cosio2)) * q.cosio;
        const double xpidot = rec.argpdot + rec.nodedot;
        rec.omgcof = rec.bstar * cc3 * std::cos(rec.argpo);
        rec.xmcof = 0.0;
        if (rec.ecco > 1.0e-4) rec.xmcof = -kX2o3 * coef * rec.bstar / eeta;
        rec.nodecf = 3.5 * q.omeosq * xhdot1 * rec.cc1;
        rec.t2cof = 1.5 * rec.cc1;
        if (std::fabs(q.cosio + 1.0) > 1.5e-12)
            rec.xlcof = -0.25 * rec.j3oj2 * q.sinio * (3.0 + 5.0 * q.cosio) / (1.0 + q.cosio);
        else
            rec.xlcof = -0.25 * rec.j3oj2 * q.sinio * (3.0 + 5.0 * q.cosio) / kTemp4;
        rec.aycof = -0.5 * rec.j3oj2 * q.sinio;
        const double delmotemp = 1.0 + rec.eta * std::cos(rec.mo);
        rec.delmo = delmotemp * delmotemp * delmotemp;
        rec.sinmao = std::sin(rec.mo);
        rec.x7thm1 = 7.0 * q.cosio2 - 1.0;

        // Periods of 225 minutes or more take the deep-space model.
        if ((2 * kPi / rec.no_unkozai) >= 225.0) {
            rec.method = 'd';
            rec.isimp = 1;
            const double tc = 0.0;
            double inclm = rec.inclo;
            const Sgp4LunarSolarTerms terms =
                Sgp4DeepSpaceCommon(rec, epoch, rec.ecco, rec.argpo, tc, rec.inclo, rec.nodeo, rec.no_unkozai);
            double em = terms.em;
            double nm = terms.nm;
            Sgp4DeepSpacePeriodics(rec, inclm, rec.init, rec.ecco, rec.inclo, rec.nodeo, rec.argpo, rec.mo);
            double argpm = 0.0;
            double nodem = 0.0;
            double mm = 0.0;
            double dndt = 0.0;
            Sgp4DeepSpaceInit(rec, terms, tc, xpidot, q.eccsq, em, argpm, inclm, mm, nm, nodem, dndt);
        }

        if (rec.isimp != 1) InitFullDragTerms(rec, q.ao, tsi, sfour);
    }

    // Propagating to the epoch fills the remaining terms and sets the error code of the epoch state.
    double r[3];
    double v[3];
    Sgp4PropagateRecord(rec, 0.0, r, v);
    rec.init = 'n';
}

namespace {

// The secular update: mean elements at time t (before the long- and short-period terms).
struct SecularElements {
    double am, em, inclm, nodem, argpm, mm, nm;
};

bool UpdateSecular(Sgp4Record& rec, SecularElements& out) {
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
        const double tc = t;
        double dndt = 0.0;
        Sgp4DeepSpaceSecular(rec, tc, em, argpm, inclm, mm, nodem, dndt, nm);
    }

    if (nm <= 0.0) {
        rec.error = 2;
        return false;
    }
    const double am = std::pow(rec.xke / nm, kX2o3) * tempa * tempa;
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

    nodem = std::fmod(nodem, kTwoPi);
    argpm = std::fmod(argpm, kTwoPi);
    xlm = std::fmod(xlm, kTwoPi);
    mm = std::fmod(xlm - argpm - nodem, kTwoPi);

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

}  // namespace

bool Sgp4PropagateRecord(Sgp4Record& rec, double tsince, double r[3], double v[3]) {
    const double vkmpersec = rec.radiusearthkm * rec.xke / 60.0;
    rec.t = tsince;
    rec.error = 0;

    SecularElements s{};
    if (!UpdateSecular(rec, s)) return false;

    // Lunar-solar periodics.
    double ep = s.em;
    double xincp = s.inclm;
    double argpp = s.argpm;
    double nodep = s.nodem;
    double mp = s.mm;
    double sinip = std::sin(s.inclm);
    double cosip = std::cos(s.inclm);
    if (rec.method == 'd') {
        Sgp4DeepSpacePeriodics(rec, rec.inclo, 'n', ep, xincp, nodep, argpp, mp);
        if (xincp < 0.0) {
            xincp = -xincp;
            nodep = nodep + kPi;
            argpp = argpp - kPi;
        }
        if (ep < 0.0 || ep > 1.0) {
            rec.error = 3;
            return false;
        }
    }

    // Long-period periodics.
    if (rec.method == 'd') {
        sinip = std::sin(xincp);
        cosip = std::cos(xincp);
        rec.aycof = -0.5 * rec.j3oj2 * sinip;
        if (std::fabs(cosip + 1.0) > 1.5e-12)
            rec.xlcof = -0.25 * rec.j3oj2 * sinip * (3.0 + 5.0 * cosip) / (1.0 + cosip);
        else
            rec.xlcof = -0.25 * rec.j3oj2 * sinip * (3.0 + 5.0 * cosip) / kTemp4;
    }
    const double axnl = ep * std::cos(argpp);
    double temp = 1.0 / (s.am * (1.0 - ep * ep));
    const double aynl = ep * std::sin(argpp) + temp * rec.aycof;
    const double xl = mp + argpp + nodep + temp * rec.xlcof * axnl;

    // Kepler's equation in the equinoctial form, with the correction limited to keep it converging.
    const double u = std::fmod(xl - nodep, kTwoPi);
    double eo1 = u;
    double tem5 = 9999.9;
    double sineo1 = 0.0;
    double coseo1 = 0.0;
    for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        eo1 = eo1 + tem5;
    }

    // Short-period preliminaries.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = s.am * (1.0 - el2);
    if (pl < 0.0) {
        rec.error = 4;
        return false;
    }
    const double rl = s.am * (1.0 - ecose);
    const double rdotl = std::sqrt(s.am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = s.am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = s.am / rl * (coseo1 - axnl + aynl * temp);
    double su = std::atan2(sinu, cosu);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * rec.j2 * temp;
    const double temp2 = temp1 * temp;

    // Short-period periodics.
    if (rec.method == 'd') {
        const double cosisq = cosip * cosip;
        rec.con41 = 3.0 * cosisq - 1.0;
        rec.x1mth2 = 1.0 - cosisq;
        rec.x7thm1 = 7.0 * cosisq - 1.0;
    }
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * rec.con41) + 0.5 * temp1 * rec.x1mth2 * cos2u;
    su = su - 0.25 * temp2 * rec.x7thm1 * sin2u;
    const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
    const double mvt = rdotl - s.nm * temp1 * rec.x1mth2 * sin2u / rec.xke;
    const double rvdot = rvdotl + s.nm * temp1 * (rec.x1mth2 * cos2u + 1.5 * rec.con41) / rec.xke;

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

    r[0] = (mrt * ux) * rec.radiusearthkm;
    r[1] = (mrt * uy) * rec.radiusearthkm;
    r[2] = (mrt * uz) * rec.radiusearthkm;
    v[0] = (mvt * ux + rvdot * vx) * vkmpersec;
    v[1] = (mvt * uy + rvdot * vy) * vkmpersec;
    v[2] = (mvt * uz + rvdot * vz) * vkmpersec;

    // Below one Earth radius the satellite has decayed (the state is still written).
    if (mrt < 1.0) {
        rec.error = 6;
        return false;
    }
    return true;
}

}  // namespace tavrin::engine::tle
