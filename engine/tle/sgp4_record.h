// The SGP4/SDP4 satellite record and the model's own operations.
//
// This is the analytic model of "Revisiting Spacetrack Report #3" (Vallado, Crawford, Hujsak, Kelso,
// AIAA 2006-6753) in its later revision: the gravity constants live in the record, the epoch is kept as
// a whole Julian date plus a fraction, and the sidereal angle at epoch is the IAU-1982 GMST. The field
// names are the published ones on purpose: every line of the model can be read against the paper.
// Most callers want engine/tle/sgp4.h, which wraps this in metres and English messages.
//
// [SECTION] Constants
// [SECTION] Record
// [SECTION] Operations
#pragma once
#include <cstdint>

namespace tavrin::engine::tle {

// [SECTION] Constants

// Gravity models the element reader accepts; the application always uses Wgs72.
enum Sgp4GravityModel : int32_t {
    Sgp4GravityModel_Wgs72Old = 0,  // older WGS-72 with a rounded mean-motion unit
    Sgp4GravityModel_Wgs72 = 1,     // WGS-72, the model the element sets are fitted with
    Sgp4GravityModel_Wgs84 = 2,
};

// Operation modes of the lunar-solar periodics at low inclination.
constexpr char kSgp4ModeAfspc = 'a';     // node angle kept in [0, 2π) as the operational code does
constexpr char kSgp4ModeImproved = 'i';  // node angle left as it comes

// [SECTION] Record

struct Sgp4Record {
    // Identity and epoch as read from the element set.
    long satnum;              // catalogue number
    int32_t epochyr;          // two-digit epoch year
    double epochdays;         // day of the year with fraction
    double jdsatepoch;        // Julian date of the epoch: whole part (ends in .5) ...
    double jdsatepochF;       // ... and fraction of the day
    char classification;
    char intldesg[11];
    int32_t ephtype;
    long elnum;
    long revnum;

    int32_t error;            // 0 none; see Sgp4ErrorText for the others
    char operationmode;       // kSgp4ModeAfspc or kSgp4ModeImproved
    char init;                // 'y' while initialising
    char method;              // 'n' near Earth, 'd' deep space

    // Mean elements at epoch (radians, radians per minute).
    double bstar, ndot, nddot, inclo, nodeo, ecco, argpo, mo, no_kozai, no_unkozai;
    double a, altp, alta;     // semi-major axis and apsis altitudes, Earth radii

    // Near-Earth coefficients.
    int32_t isimp;            // 1: simplified drag (perigee below 220 km, and every deep-space orbit)
    double aycof, con41, cc1, cc4, cc5, d2, d3, d4, delmo, eta, argpdot, omgcof, sinmao, t, t2cof,
        t3cof, t4cof, t5cof, x1mth2, x7thm1, mdot, nodedot, xlcof, xmcof, nodecf;

    // Deep-space coefficients and the resonance integrator's state (atime, xli, xni).
    int32_t irez;             // 0 none, 1 one-day resonance, 2 half-day resonance
    double d2201, d2211, d3210, d3222, d4410, d4422, d5220, d5232, d5421, d5433, dedt, del1, del2,
        del3, didt, dmdt, dnodt, domdt, e3, ee2, peo, pgho, pho, pinco, plo, se2, se3, sgh2, sgh3,
        sgh4, sh2, sh3, si2, si3, sl2, sl3, sl4, gsto, xfact, xgh2, xgh3, xgh4, xh2, xh3, xi2, xi3,
        xl2, xl3, xl4, xlamo, zmol, zmos, atime, xli, xni;

    // Gravity model: minutes per time unit, km³/s², km, mean-motion unit per minute, zonal terms.
    double tumin, mu, radiusearthkm, xke, j2, j3, j4, j3oj2;

    // Singly averaged mean elements of the last propagation.
    double am, em, im, Om, om, mm, nm;
};

// [SECTION] Operations

// Writes the constants of `model` into the record. An unknown model prints one line to standard error
// and leaves the constants as they were.
void Sgp4SetGravityConstants(Sgp4Record& record, int32_t model);

// IAU-1982 Greenwich mean sidereal time in radians, [0, 2π), of a UT1 Julian date.
double Sgp4SiderealTime(double julianDateUt1);

// Initialises the model from mean elements already in record units (radians, radians per minute,
// B* per Earth radius); `epochDays1950` counts days from 1949-12-31 00:00. The record's gravity
// constants, epoch fields and operation mode must be set first. Ends by propagating to time 0, so
// record.error tells whether the epoch state is valid.
void Sgp4InitRecord(Sgp4Record& record, double epochDays1950, double bstar, double ndot, double nddot,
                    double ecco, double argpo, double inclo, double mo, double noKozai, double nodeo);

// Position (km) and velocity (km/s) in TEME at `minutes` after the epoch. False with record.error set
// when the orbit is invalid at that time; position and velocity are still written when only the decay
// test (code 6) fails.
bool Sgp4PropagateRecord(Sgp4Record& record, double minutes, double positionKm[3], double velocityKms[3]);

// The published element reader in catalogue run mode: reads two line texts (changed in place: blanks
// at fixed columns are filled so that a formatted read keeps its alignment) and initialises the record.
// The two buffers must hold at least 130 characters each and be zero-terminated.
void Sgp4ReadTwoLines(char line1[130], char line2[130], char operationMode, int32_t gravityModel,
                      Sgp4Record& record);

}  // namespace tavrin::engine::tle
