// SGP4 initialisation (initl, sgp4init) with the gravity constants and the sidereal time it uses.
// Propagation is in sgp4_propagate.cpp, the deep-space branches in sgp4_lunar_solar.cpp and
// sgp4_resonance.cpp.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/tle/sgp4_deep_space.h"
#include "engine/tle/sgp4_record.h"

namespace tavrin::engine::tle {
namespace {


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
    const double ak = std::pow(rec.xke / rec.no_kozai, kSgp4TwoThirds);
    const double d1 = 0.75 * rec.j2 * (3.0 * q.cosio2 - 1.0) / (q.rteosq * q.omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    rec.no_unkozai = rec.no_kozai / (1.0 + del);

    q.ao = std::pow(rec.xke / rec.no_unkozai, kSgp4TwoThirds);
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

// Secular rates of the mean anomaly, perigee and node from J2 and J4, and the coefficients that
// depend only on the inclination. Returns the rate of the longitude of perigee.
double InitSecularRates(Sgp4Record& rec, const EpochQuantities& q, double pinvsq) {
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
    rec.nodecf = 3.5 * q.omeosq * xhdot1 * rec.cc1;
    rec.t2cof = 1.5 * rec.cc1;
    if (std::fabs(q.cosio + 1.0) > 1.5e-12)
        rec.xlcof = -0.25 * rec.j3oj2 * q.sinio * (3.0 + 5.0 * q.cosio) / (1.0 + q.cosio);
    else
        rec.xlcof = -0.25 * rec.j3oj2 * q.sinio * (3.0 + 5.0 * q.cosio) / kSgp4Temp4;
    rec.aycof = -0.5 * rec.j3oj2 * q.sinio;
    const double delmotemp = 1.0 + rec.eta * std::cos(rec.mo);
    rec.delmo = delmotemp * delmotemp * delmotemp;
    rec.sinmao = std::sin(rec.mo);
    rec.x7thm1 = 7.0 * q.cosio2 - 1.0;
    return rec.argpdot + rec.nodedot;
}

// The deep-space set-up: lunar-solar terms at epoch, then the resonances.
void InitDeepSpaceTerms(Sgp4Record& rec, double epoch, double xpidot, double eccsq) {
    rec.method = 'd';
    rec.isimp = 1;
    const double tc = 0.0;
    double inclm = rec.inclo;
    const Sgp4LunarSolarTerms terms =
        Sgp4DeepSpaceCommon(rec, epoch, rec.ecco, rec.argpo, tc, rec.inclo, rec.nodeo, rec.no_unkozai);
    double em = terms.em;
    double nm = terms.nm;
    // While initialising the periodics change nothing: the epoch elements already contain them.
    Sgp4DeepSpacePeriodics(rec, inclm, rec.init, rec.ecco, rec.inclo, rec.nodeo, rec.argpo, rec.mo);
    double argpm = 0.0;
    double nodem = 0.0;
    double mm = 0.0;
    double dndt = 0.0;
    Sgp4DeepSpaceInit(rec, terms, tc, xpidot, eccsq, em, argpm, inclm, mm, nm, nodem, dndt);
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
    std::memcpy(cleared.intldesg, rec.intldesg, sizeof cleared.intldesg);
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
    struct Constants { double mu, radiusEarthKm, xke, j2, j3, j4; };
    // The older WGS-72 set rounds the mean-motion unit; the others derive it from mu and the radius.
    const auto derivedXke = [](double mu, double radius) { return 60.0 / std::sqrt(radius * radius * radius / mu); };
    Constants c{};
    switch (model) {
        case Sgp4GravityModel_Wgs72Old:
            c = {398600.79964, 6378.135, 0.0743669161, 0.001082616, -0.00000253881, -0.00000165597};
            break;
        case Sgp4GravityModel_Wgs72:
            c = {398600.8, 6378.135, derivedXke(398600.8, 6378.135), 0.001082616, -0.00000253881, -0.00000165597};
            break;
        case Sgp4GravityModel_Wgs84:
            c = {398600.5, 6378.137, derivedXke(398600.5, 6378.137), 0.00108262998905, -0.00000253215306,
                 -0.00000161098761};
            break;
        default:
            std::fprintf(stderr, "unknown gravity option (%d)\n", static_cast<int>(model));
            return;
    }
    rec.mu = c.mu;
    rec.radiusearthkm = c.radiusEarthKm;
    rec.xke = c.xke;
    rec.tumin = 1.0 / rec.xke;
    rec.j2 = c.j2;
    rec.j3 = c.j3;
    rec.j4 = c.j4;
    rec.j3oj2 = rec.j3 / rec.j2;
}

double Sgp4SiderealTime(double julianDateUt1) {
    constexpr double deg2rad = kSgp4Pi / 180.0;
    const double tut1 = (julianDateUt1 - 2451545.0) / 36525.0;
    double temp = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                  (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;  // seconds of time
    temp = std::fmod(temp * deg2rad / 240.0, kSgp4TwoPi);  // 360 degrees / 86400 s = 1 / 240
    if (temp < 0.0) temp += kSgp4TwoPi;
    return temp;
}

namespace {

// The set-up of the atmosphere and the near-Earth secular and drag coefficients; returns what the
// full drag terms need.
struct DragSetUp {
    double tsi, sfour, xpidot;
};

DragSetUp InitNearEarthTerms(Sgp4Record& rec, const EpochQuantities& q) {
    const double ss = 78.0 / rec.radiusearthkm + 1.0;
    const double qzms2ttemp = (120.0 - 78.0) / rec.radiusearthkm;
    const double qzms2t = qzms2ttemp * qzms2ttemp * qzms2ttemp * qzms2ttemp;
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
    const double xpidot = InitSecularRates(rec, q, pinvsq);
    rec.omgcof = rec.bstar * cc3 * std::cos(rec.argpo);
    rec.xmcof = 0.0;
    if (rec.ecco > 1.0e-4) rec.xmcof = -kSgp4TwoThirds * coef * rec.bstar / eeta;
    return {tsi, sfour, xpidot};
}

}  // namespace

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
    rec.init = 'y';
    rec.t = 0.0;

    const EpochQuantities q = InitEpochQuantities(rec, epoch);
    rec.a = std::pow(rec.no_unkozai * rec.tumin, -2.0 / 3.0);
    rec.alta = rec.a * (1.0 + rec.ecco) - 1.0;
    rec.altp = rec.a * (1.0 - rec.ecco) - 1.0;
    rec.error = 0;

    // The published test is (omeosq >= 0 || no >= 0): every element set passes it.
    if (q.omeosq >= 0.0 || rec.no_unkozai >= 0.0) {
        const DragSetUp drag = InitNearEarthTerms(rec, q);
        // Periods of 225 minutes or more take the deep-space model.
        if ((2 * kSgp4Pi / rec.no_unkozai) >= 225.0) InitDeepSpaceTerms(rec, epoch, drag.xpidot, q.eccsq);
        if (rec.isimp != 1) InitFullDragTerms(rec, q.ao, drag.tsi, drag.sfour);
    }

    // Propagating to the epoch fills the remaining terms and sets the error code of the epoch state.
    double r[3];
    double v[3];
    Sgp4PropagateRecord(rec, 0.0, r, v);
    rec.init = 'n';
}

}  // namespace tavrin::engine::tle
