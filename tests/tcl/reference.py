#!/usr/bin/env python3
"""A second, plain implementation of the tolvar prediction table, used by the end-to-end
tests to produce the lines the library must print. Written from the formulas (clock,
sidereal time, frame conversions with their record forms, airmass, lunar series and
topocentric correction, phase, sky brightness, formatting), in the order the formulas
are written, so that the doubles agree with the library's to the last bit as a rule.

usage:
  reference.py SECONDS START END STEP RA DEC   the lines of "tolvar START END STEP RA DEC"
                                               with the clock at SECONDS since 1970
  reference.py --tick TICK SECONDS START ...   the same with a clock that moves on by
                                               TICK seconds at every reading
  reference.py --sky SECONDS                   the local sidereal time (hours), the
                                               Moon's topocentric RA (hours), Dec and
                                               elevation (degrees) at that instant
  reference.py --serve                         for every line of standard input, the
                                               words of one of the forms above, what
                                               that form prints and then a line "."
                                               (a line "error: MESSAGE" for a request
                                               it cannot answer), flushed at once: one
                                               process serves a whole suite
"""
import math
import re
import struct
import sys
from fractions import Fraction

TWO_PI = 2 * math.pi
PI = math.pi
SIDEREAL_RATE = 1.00273790935
SITE_LONGITUDE = 111.5960278
SITE_LATITUDE = 31.9566389
EXTINCTION = 0.132
DARK_SKY = 54.0079

POLAR, CARTESIAN, NORMALIZED = 0x01, 0x02, 0x04
FRAME = 0x18
AZ_ALT, HOURANGLE, RIGHTA = 0x00, 0x08, 0x18


# --- sexagesimal text -------------------------------------------------------------

FIELD = re.compile(r"\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?")


def single(x):
    """x rounded to single precision, as a field is held."""
    return struct.unpack("f", struct.pack("f", x))[0]


def hmsvalue(text):
    """Value of a well-formed sexagesimal argument: up to three fields, ':' or blanks."""
    pos = len(text) - len(text.lstrip(" "))
    negative = False
    if text[pos:pos + 1] in ("+", "-"):
        negative = text[pos] == "-"
        pos += 1
    fields = [0.0, 0.0, 0.0]
    for i in range(3):
        if i > 0 and text[pos:pos + 1] == ":":
            pos += 1
        match = FIELD.match(text, pos)
        if not match:
            break
        fields[i] = single(float(match.group()))
        pos = match.end()
    assert text[pos:].strip() == "", f"not a well-formed argument: {text!r}"
    angle = fields[0] + (fields[1] + fields[2] / 60) / 60
    return -angle if negative else angle


def hm(value):
    """Hours as ' H:MM' or '-H:MM', rounded to the minute, 60 minutes carried."""
    prefix = " "
    if value < 0:
        prefix, value = "-", -value
    fraction, whole = math.modf(value)
    hours = int(whole)
    minutes = int(fraction * 60 + 0.5)
    if minutes >= 60:
        minutes, hours = 0, hours + 1
    return f"{prefix}{hours}:{minutes:02d}"


# --- angles and clock -------------------------------------------------------------

def rad_normalize(val, limit):
    if val > 1e12 or val < -1e12:
        return 0.0
    if val > 10 or val < -10:
        val = val - int(val / TWO_PI) * TWO_PI
    if limit > val:
        while val < limit - TWO_PI:
            val += TWO_PI
    else:
        while val >= limit:
            val -= TWO_PI
    return val


def deg2rad(degrees):
    return degrees / 360 * TWO_PI


def rad2deg(angle):
    return angle * 360 / TWO_PI


def get_mjd(secs):
    return secs / 86400.0 + 40587.0


def get_ut_rads(secs):
    return (secs % 86400) / 86400.0 * TWO_PI


def get_stime(secs):
    local_mjd = secs // 86400 - 6573
    ut_hours = (secs % 86400) / 3600.0
    sid_hours = 0.0657098242 * local_mjd - 0.8469942 + 1.00273791 * ut_hours
    count = int(sid_hours * 360000)
    while count > 8640000:
        count -= 8640000
    while count < 0:
        count += 8640000
    return count


def get_st_rads(secs):
    return get_stime(secs) / 8640000.0 * TWO_PI


def fold_hours(hours):
    """What adding 24 while below 0, then taking 24 while above 24, gives: every step of
    those loops is exact except the last addition on the negative side, so the value is
    reduced exactly with rationals and rounded once."""
    exact = Fraction(hours)
    if hours < 0:
        rest = exact + 24 * math.floor(-exact / 24)   # in (-24, 0]
        return 0.0 if rest == 0 else float(rest + 24)
    if hours > 24:
        rest = exact - 24 * math.ceil((exact - 24) / 24)  # in (0, 24]
        return float(rest)
    return hours


# --- the coordinate record and its conversions ------------------------------------

class Site:
    sin_lat = 0.0
    cos_lat = 0.0
    lat = 0.0


def site_init(longitude, latitude):
    Site.lat = deg2rad(latitude)
    Site.sin_lat, Site.cos_lat = math.sin(Site.lat), math.cos(Site.lat)


class Coord:
    def __init__(self, flag, a, b, stime):
        self.flag, self.a, self.b, self.stime = flag, a, b, stime
        self.x = self.y = self.z = 0.0

    def copy(self):
        other = Coord(self.flag, self.a, self.b, self.stime)
        other.x, other.y, other.z = self.x, self.y, self.z
        return other


def unit_from_polar(c):
    c.z = math.sin(c.b)
    c.x = math.cos(c.a) * math.cos(c.b)
    c.y = math.sin(c.a) * math.cos(c.b)


def horizon_rotate(c):
    s, k = Site.sin_lat, Site.cos_lat
    x, y, z = c.x, c.y, c.z
    c.x = -x * s + z * k
    c.y = -y
    c.z = x * k + z * s


def ra_reflect(c):
    s, k = math.sin(c.stime), math.cos(c.stime)
    x, y = c.x, c.y
    c.x = x * k + y * s
    c.y = x * s - y * k


def conv(c, kind):
    if kind < 0:
        return represent(c, (-kind) & 7)
    if (kind & FRAME) != (c.flag & FRAME):
        # leave the current frame for the hour-angle frame
        if (c.flag & FRAME) == RIGHTA:
            if c.flag & POLAR:
                c.a = c.stime - c.a
                if c.a > PI:
                    c.a -= TWO_PI
                elif c.a < -PI:
                    c.a += TWO_PI
            if c.flag & CARTESIAN:
                ra_reflect(c)
            c.flag &= ~0x10
        elif (c.flag & FRAME) == AZ_ALT:
            if not c.flag & CARTESIAN:
                conv(c, 2)
            horizon_rotate(c)
            c.flag = (c.flag & ~(POLAR | FRAME)) | HOURANGLE
        # enter the wanted frame
        if (kind & FRAME) == AZ_ALT:
            if not c.flag & CARTESIAN:
                conv(c, 10)
            horizon_rotate(c)
            c.flag &= ~(POLAR | FRAME)
        elif (kind & FRAME) == RIGHTA:
            if c.flag & POLAR:
                c.a = c.stime - c.a
                if c.a > TWO_PI:
                    c.a -= TWO_PI
                elif c.a < 0:
                    c.a += TWO_PI
            if c.flag & CARTESIAN:
                ra_reflect(c)
            c.flag |= 0x10
    return represent(c, kind & 7)


def represent(c, wanted):
    if wanted & NORMALIZED and not c.flag & NORMALIZED:
        if c.flag & CARTESIAN:
            length = math.sqrt(c.x * c.x + c.y * c.y + c.z * c.z)
            if length != 0:
                c.x, c.y, c.z = c.x / length, c.y / length, c.z / length
        elif c.flag & POLAR:
            unit_from_polar(c)
        c.flag |= CARTESIAN | NORMALIZED
    if wanted & CARTESIAN and not c.flag & CARTESIAN:
        if c.flag & POLAR:
            unit_from_polar(c)
        c.flag |= CARTESIAN | NORMALIZED
    if wanted & POLAR and not c.flag & POLAR:
        if c.flag & CARTESIAN:
            c.a = math.atan2(c.y, c.x)
            c.b = math.atan2(c.z, math.sqrt(c.x * c.x + c.y * c.y))
            if (c.flag & FRAME) != HOURANGLE and c.a < 0:
                c.a += TWO_PI
        c.flag |= POLAR
    return c


def get_polar(c, kind):
    """Component pair after bringing c into kind's frame with polar angles, in place."""
    if (c.flag & (FRAME | POLAR)) != kind:
        conv(c, kind)
    return c.a, c.b


def airmass_of(c):
    tmp = c.copy()
    if (tmp.flag & (FRAME | NORMALIZED)) != NORMALIZED:
        conv(tmp, 4)
    s = tmp.z
    x = math.sqrt((552.5 * s) ** 2 + 1106) - 552.5 * s
    return 1.0 if x < 1 else 99.9 if x > 99.9 else x


def separation(one, two):
    d = (one.x * two.x + one.y * two.y) + one.z * two.z
    return math.atan2(math.sqrt(max(0.0, 1 - d * d)), d)


# --- the Moon ---------------------------------------------------------------------

def series(t, constant, terms, wave):
    total = constant
    for amplitude, phase, rate in terms:
        total = total + deg2rad(amplitude) * wave(deg2rad(phase + rate * t))
    return rad_normalize(total, TWO_PI)


LONGITUDE_TERMS = [(6.29, 134.9, 477198.85), (-1.27, 259.2, -413335.38),
                   (0.66, 235.7, 890534.23), (0.21, 269.9, 954397.7),
                   (-0.19, 357.5, 35999.05), (-0.11, 186.6, 966404.05)]
LATITUDE_TERMS = [(5.13, 93.3, 483202.03), (0.28, 228.2, 960400.87),
                  (-0.28, 318.3, 6003.18), (-0.17, 217.6, -407332.2)]
PARALLAX_TERMS = [(0.0518, 134.9, 477198.85), (0.0095, 259.2, -413335.38),
                  (0.0078, 235.7, 890534.23), (0.0028, 269.9, 954397.7)]


def moon_topo(mjd, stime):
    t = (mjd - 51544.5) / 36525
    lng = series(t, 0.6064444444444445 * TWO_PI + deg2rad(481267.883 * t),
                 LONGITUDE_TERMS, math.sin)
    lat = series(t, 0.0, LATITUDE_TERMS, math.sin)
    parallax = series(t, 0.002641111111111111 * TWO_PI, PARALLAX_TERMS, math.cos)
    dist = 1 / math.sin(parallax)
    slat, clat = math.sin(lat), math.cos(lat)
    slng, clng = math.sin(lng), math.cos(lng)
    l = clat * clng
    m = 0.9175 * clat * slng - 0.3978 * slat
    n = 0.3978 * clat * slng + 0.9175 * slat
    moon = Coord(RIGHTA | POLAR, rad_normalize(math.atan2(m, l), TWO_PI),
                 math.atan2(n, math.sqrt(1 - n * n)), stime)
    conv(moon, 28)
    moon.x, moon.y, moon.z = moon.x * dist, moon.y * dist, moon.z * dist
    observer = Coord(RIGHTA | POLAR, stime, Site.lat, stime)
    conv(observer, 26)
    moon.flag = RIGHTA | CARTESIAN
    moon.x, moon.y, moon.z = moon.x - observer.x, moon.y - observer.y, moon.z - observer.z
    return conv(moon, 25)


def moon_phase(mjd):
    d = deg2rad(12.19074913 * (mjd - 47891) + 38.948447)
    return rad_normalize(PI - d, PI)


# --- sky brightness ---------------------------------------------------------------

def exp10(x):
    return math.exp(x * math.log(10)) if x >= 0 else 1 / math.exp(-x * math.log(10))


def model_airmass(zdist):
    s = math.sin(deg2rad(zdist))
    return 1 / math.exp(0.5 * math.log(1 - 0.96 * (s * s)))


def scatter(rho_degrees):
    rho = rad_normalize(deg2rad(abs(rho_degrees)), PI)
    rayleigh = exp10(5.36) * (1.06 + math.cos(rho) ** 2)
    if rho > TWO_PI * 0.027777777777777776:
        mie = exp10(6.15 - 1.43239 * rho)
    else:
        # closer than a thousandth of an arc second the aureole keeps its value there
        distance = max(abs(rho), deg2rad(1 / 3600000))
        mie = 18886.27996 / (distance * distance)
    return rayleigh + mie


def moon_bright(alpha, rho, k, zmoon, zsky):
    f = scatter(rho)
    illuminance = exp10(-0.4 * (3.84 + 0.026 * abs(alpha) + 4e-9 * (alpha * alpha * alpha * alpha)))
    t = -0.4 * k
    return f * illuminance * exp10(t * model_airmass(zmoon)) * (1 - exp10(t * model_airmass(zsky)))


def dark_sky(zdist):
    x = model_airmass(zdist)
    return DARK_SKY * exp10(-0.4 * EXTINCTION * (x - 1)) * x


# --- the table --------------------------------------------------------------------

class Clock:
    """The system clock as the tests freeze it: at secs, moving on by tick seconds at
    every reading (tick 0: frozen)."""

    def __init__(self, secs, tick=0):
        self.secs, self.tick = secs, tick

    def read(self):
        secs = self.secs
        self.secs += self.tick
        return secs


def line(clock, look_ahead, target):
    # one reading each for UT, LST and the date, in that order
    utime = fold_hours(get_ut_rads(clock.read()) * 24 / TWO_PI + look_ahead)
    stime = fold_hours(get_st_rads(clock.read()) * 24 / TWO_PI + SIDEREAL_RATE * look_ahead)
    mjd = get_mjd(clock.read()) + look_ahead / 24
    if (target.flag & (FRAME | POLAR)) != (RIGHTA | POLAR):
        conv(target, RIGHTA | POLAR)
    target.stime = stime / 24 * TWO_PI
    ha = get_polar(target, HOURANGLE | POLAR)[0] * 24 / TWO_PI
    airmass = airmass_of(target)
    zen_dist = 90 - rad2deg(get_polar(target, POLAR)[1])
    azimuth = rad2deg(get_polar(target, POLAR)[0])
    moon = moon_topo(mjd, target.stime)
    sky = dark_sky(zen_dist)
    moon_elev = rad2deg(get_polar(moon, POLAR)[1])
    alpha = rad2deg(moon_phase(mjd))
    fraction = 1 - abs(alpha / 180)
    moonlight = 0.0
    if moon_elev > -6:
        for c in (target, moon):
            if (c.flag & (FRAME | NORMALIZED)) != (HOURANGLE | NORMALIZED):
                conv(c, HOURANGLE | NORMALIZED)
        rho = rad2deg(separation(target, moon))
        moonlight = moon_bright(alpha, rho, EXTINCTION, 90 - moon_elev, zen_dist)
    sky_bright = (24.2520107 - math.log(sky + moonlight)) / 0.92104
    mark = "no " if airmass < 2.15 else "yes"
    return "%6s %6s %6s %6s %8.4f %6.2f %6.2f %s %6.1f  %2.0f  %4.2f" % (
        hm(look_ahead), hm(utime), hm(stime), hm(ha), airmass, zen_dist, azimuth, mark,
        sky_bright, moon_elev, fraction)


def table(clock, start, end, step, ra, dec):
    site_init(SITE_LONGITUDE, SITE_LATITUDE)
    hour, last, step = hmsvalue(start), hmsvalue(end), hmsvalue(step)
    target = Coord(RIGHTA | POLAR, hmsvalue(ra) / 24 * TWO_PI, hmsvalue(dec) / 360 * TWO_PI,
                   get_st_rads(clock.read()))
    lines = []
    while hour <= last:
        lines.append(line(clock, hour, target))
        hour = hour + step
    return "".join(text + "\n" for text in lines)


def answer(words):
    """What one of the command-line forms (its words, without --serve) prints."""
    if words[0] == "--sky":
        secs = int(words[1])
        site_init(SITE_LONGITUDE, SITE_LATITUDE)
        stime = get_st_rads(secs)
        moon = moon_topo(get_mjd(secs), stime)
        ra, dec = moon.a * 24 / TWO_PI, rad2deg(moon.b)
        elevation = rad2deg(get_polar(moon, POLAR)[1])
        return "%.12f %.12f %.12f %.12f\n" % (stime * 24 / TWO_PI, ra, dec, elevation)
    if words[0] == "--tick":
        if len(words) != 8:
            raise ValueError("--tick takes TICK SECONDS START END STEP RA DEC")
        return table(Clock(int(words[2]), int(words[1])), *words[3:8])
    if len(words) != 6:
        raise ValueError("a table takes SECONDS START END STEP RA DEC")
    return table(Clock(int(words[0])), *words[1:6])


def serve():
    """Answers request after request, one a line, until standard input ends."""
    while True:
        request = sys.stdin.readline()
        if not request:
            return 0
        words = request.split()
        if not words:
            continue
        try:
            reply = answer(words)
        except (ValueError, IndexError) as e:
            reply = "error: %s\n" % e
        sys.stdout.write(reply + ".\n")
        sys.stdout.flush()


def main(argv):
    if argv[1] == "--serve":
        return serve()
    sys.stdout.write(answer(argv[1:]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
