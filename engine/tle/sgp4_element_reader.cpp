// The published element reader (twoline2rv) in catalogue run mode, with the epoch conversions it uses.
// It reads the two lines with fixed formatted reads, so it first fills blanks at fixed columns: the
// assumed decimal points of the exponent fields and the eccentricity, zeros for blank digits.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/core/c_locale.h"
#include "engine/tle/sgp4_record.h"

namespace tavrin::engine::tle {
namespace {

// Whole day of the year of a fractional day, guarded: only a value in range becomes an integer.
int32_t WholeDayOfYear(double days) {
    if (!std::isfinite(days) || days < 0.0 || days > 1000.0) return 0;
    return static_cast<int32_t>(std::floor(days));
}

// Month, day and time of day of a fractional day of the year (days2mdhms).
void DaysToCalendar(int32_t year, double days, int32_t& mon, int32_t& day, int32_t& hr, int32_t& minute,
                    double& sec) {
    int32_t lmonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int32_t dayofyr = WholeDayOfYear(days);
    if ((year % 4) == 0) lmonth[2] = 29;

    int32_t i = 1;
    int32_t inttemp = 0;
    while (dayofyr > inttemp + lmonth[i] && i < 12) {
        inttemp = inttemp + lmonth[i];
        i++;
    }
    mon = i;
    day = dayofyr - inttemp;

    // The fraction of a day in [0, 1) gives hours and minutes in range.
    double temp = (days - dayofyr) * 24.0;
    if (!std::isfinite(temp) || temp < 0.0 || temp >= 48.0) temp = 0.0;
    hr = static_cast<int32_t>(std::floor(temp));
    temp = (temp - hr) * 60.0;
    minute = static_cast<int32_t>(std::floor(temp));
    sec = (temp - minute) * 60.0;
}

// Julian date of a calendar date as a whole part and a fraction of the day (jday).
void CalendarToJulianParts(int32_t year, int32_t mon, int32_t day, int32_t hr, int32_t minute, double sec,
                           double& jd, double& jdFrac) {
    jd = 367.0 * year - std::floor((7 * (year + std::floor((mon + 9) / 12.0))) * 0.25) +
         std::floor(275 * mon / 9.0) + day + 1721013.5;
    jdFrac = (sec + minute * 60.0 + hr * 3600.0) / 86400.0;
    if (std::fabs(jdFrac) > 1.0) {
        const double dtt = std::floor(jdFrac);
        jd = jd + dtt;
        jdFrac = jdFrac - dtt;
    }
}

// The fixed-column fills write up to column 69; a shorter text is padded with blanks first so that
// they never land behind its terminating zero.
void PadToColumn69(char* line) {
    bool ended = false;
    for (int j = 0; j < 69; ++j) {
        if (line[j] == '\0') ended = true;
        if (ended) line[j] = ' ';
    }
    if (ended) line[69] = '\0';
}

void FillFixedColumns(char* longstr1, char* longstr2) {
    for (int j = 10; j <= 15; j++)
        if (longstr1[j] == ' ') longstr1[j] = '_';
    if (longstr1[44] != ' ') longstr1[43] = longstr1[44];
    longstr1[44] = '.';
    if (longstr1[7] == ' ') longstr1[7] = 'U';
    if (longstr1[9] == ' ') longstr1[9] = '.';
    for (int j = 45; j <= 49; j++)
        if (longstr1[j] == ' ') longstr1[j] = '0';
    if (longstr1[51] == ' ') longstr1[51] = '0';
    if (longstr1[53] != ' ') longstr1[52] = longstr1[53];
    longstr1[53] = '.';
    longstr2[25] = '.';
    for (int j = 26; j <= 32; j++)
        if (longstr2[j] == ' ') longstr2[j] = '0';
    if (longstr1[62] == ' ') longstr1[62] = '0';
    if (longstr1[68] == ' ') longstr1[68] = '0';
}

}  // namespace

void Sgp4ReadTwoLines(char longstr1[130], char longstr2[130], char operationMode, int32_t gravityModel,
                      Sgp4Record& rec) {
    constexpr double deg2rad = std::numbers::pi / 180.0;
    constexpr double xpdotp = 1440.0 / (2.0 * std::numbers::pi);  // 229.1831180523293

    Sgp4SetGravityConstants(rec, gravityModel);
    rec.error = 0;
    rec.operationmode = operationMode;

    PadToColumn69(longstr1);
    PadToColumn69(longstr2);
    FillFixedColumns(longstr1, longstr2);

    int cardnumb = 0;
    int nexp = 0;
    int ibexp = 0;
    int epochyr = 0;
    int ephtype = 0;
    {
        core::ScopedCLocale cLocale;
        std::sscanf(longstr1, "%2d %5ld %1c %10s %2d %12lf %11lf %7lf %2d %7lf %2d %2d %6ld ", &cardnumb,
                    &rec.satnum, &rec.classification, rec.intldesg, &epochyr, &rec.epochdays, &rec.ndot,
                    &rec.nddot, &nexp, &rec.bstar, &ibexp, &ephtype, &rec.elnum);
        // A mean motion of 10 or more revolutions per day fills column 53.
        if (longstr2[52] == ' ')
            std::sscanf(longstr2, "%2d %5ld %9lf %9lf %8lf %9lf %9lf %10lf %6ld \n", &cardnumb, &rec.satnum,
                        &rec.inclo, &rec.nodeo, &rec.ecco, &rec.argpo, &rec.mo, &rec.no_kozai, &rec.revnum);
        else
            std::sscanf(longstr2, "%2d %5ld %9lf %9lf %8lf %9lf %9lf %11lf %6ld \n", &cardnumb, &rec.satnum,
                        &rec.inclo, &rec.nodeo, &rec.ecco, &rec.argpo, &rec.mo, &rec.no_kozai, &rec.revnum);
    }
    rec.epochyr = epochyr;
    rec.ephtype = ephtype;

    rec.no_kozai = rec.no_kozai / xpdotp;  // radians per minute
    rec.nddot = rec.nddot * std::pow(10.0, nexp);
    rec.bstar = rec.bstar * std::pow(10.0, ibexp);
    rec.ndot = rec.ndot / (xpdotp * 1440.0);
    rec.nddot = rec.nddot / (xpdotp * 1440.0 * 1440);
    rec.inclo = rec.inclo * deg2rad;
    rec.nodeo = rec.nodeo * deg2rad;
    rec.argpo = rec.argpo * deg2rad;
    rec.mo = rec.mo * deg2rad;

    // Two-digit years cover 1957 to 2056.
    const int32_t year = rec.epochyr < 57 ? rec.epochyr + 2000 : rec.epochyr + 1900;
    int32_t mon = 0, day = 0, hr = 0, minute = 0;
    double sec = 0.0;
    DaysToCalendar(year, rec.epochdays, mon, day, hr, minute, sec);
    CalendarToJulianParts(year, mon, day, hr, minute, sec, rec.jdsatepoch, rec.jdsatepochF);

    // The catalogue run mode's time span (-1440 to +1440 minutes in steps of 10) is not used here.
    Sgp4InitRecord(rec, (rec.jdsatepoch + rec.jdsatepochF) - 2433281.5, rec.bstar, rec.ndot, rec.nddot, rec.ecco,
                   rec.argpo, rec.inclo, rec.mo, rec.no_kozai, rec.nodeo);
}

}  // namespace tavrin::engine::tle
