#!/usr/bin/env python3
"""Writes the ephemeris reference the engine tests compare against.

Geocentric positions of the Sun, the Moon and the planets from JPL's DE421 (through the registry
packages de421 and jplephem), turned from the ICRF into the mean equator and equinox of date with the
IAU 1976 precession, in metres, equatorial Z-up axes. Dates are UTC Julian dates spread over 2000 to
2050; DE421 is evaluated at TT = UTC + 69.184 s (TDB taken equal to TT).

Run with the project's venv python:  python tools/make_ephemeris_reference.py > tests/engine/data/de421_geocentric.csv
"""
import math
import sys

import de421
import numpy as np
from jplephem.ephem import Ephemeris

TT_MINUS_UTC_DAYS = 69.184 / 86400.0
J2000 = 2451545.0
ARCSEC = math.pi / (180.0 * 3600.0)

# EphemerisBody id -> DE421 body (positions from the solar-system barycentre, km).
PLANETS = {1: "mercury", 2: "venus", 5: "mars", 6: "jupiter", 7: "saturn", 8: "uranus", 9: "neptune"}


def precession_matrix(jd_tt):
    """IAU 1976 (Lieske 1977) precession from J2000 to the mean equator and equinox of date."""
    t = (jd_tt - J2000) / 36525.0
    zeta = (2306.2181 * t + 0.30188 * t * t + 0.017998 * t ** 3) * ARCSEC
    z = (2306.2181 * t + 1.09468 * t * t + 0.018203 * t ** 3) * ARCSEC
    theta = (2004.3109 * t - 0.42665 * t * t - 0.041833 * t ** 3) * ARCSEC

    def r3(a):
        c, s = math.cos(a), math.sin(a)
        return np.array([[c, s, 0.0], [-s, c, 0.0], [0.0, 0.0, 1.0]])

    def r2(a):
        c, s = math.cos(a), math.sin(a)
        return np.array([[c, 0.0, -s], [0.0, 1.0, 0.0], [s, 0.0, c]])

    return r3(-z) @ r2(theta) @ r3(-zeta)


def main():
    kernel = Ephemeris(de421)
    jd0 = 2451544.5                      # 2000-01-01 00:00 UTC
    last = 2469807.5                     # 2050-12-31 00:00 UTC
    count = 120
    out = sys.stdout
    out.write("# DE421 geocentric positions, mean equator and equinox of date, metres\n")
    out.write("julianDateUtc,body,x,y,z\n")
    for i in range(count):
        # Even spread with an irrational fraction of a day so the times of day vary too.
        jd = jd0 + (last - jd0) * i / (count - 1) + ((i * 0.6180339887498949) % 1.0)
        if jd > last:
            jd -= 1.0
        tt = jd + TT_MINUS_UTC_DAYS

        def at(name):
            return np.asarray(kernel.position(name, tt)).reshape(3)

        moon = at("moon")                # geocentric
        earth = at("earthmoon") - moon / (1.0 + kernel.EMRAT)
        rows = {0: at("sun") - earth, 4: moon}
        for body, name in PLANETS.items():
            rows[body] = at(name) - earth
        p = precession_matrix(tt)
        for body in sorted(rows):
            v = p @ (rows[body] * 1000.0)
            out.write("%.9f,%d,%.3f,%.3f,%.3f\n" % (jd, body, v[0], v[1], v[2]))


if __name__ == "__main__":
    main()
