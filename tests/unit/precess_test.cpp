// precess_test.cpp -- catalogue places to places of date, against ERFA's matrices: a
// J2000 place is the ICRS direction (epoch 2000.0 the same), a place of another Julian
// epoch is on that epoch's mean equator and equinox and reaches the date through the
// two epochs' bias-precession matrices, epochs and dates are served within
// 10,000 years of J2000, and bad input changes nothing.
#include <cmath>

#include <erfa.h>

#include "precess.h"
#include "radians.h"
#include "sun.h"

#include <gtest/gtest.h>

namespace {

const double arcsecond = M_PI / (180 * 3600);
const double mjdOfJ2000 = 51544.5;

// Dates from 1900 to 2099, modified Julian days (UTC).
const double dates[] = {15020.5, 36934.25, mjdOfJ2000, 57754.0, 61041.8, 61222.3, 73049.9};

struct Place {
    double ra, dec;
};
const Place places[] = {{0, 0},      {1.2, 0.3},   {3.0, -1.2}, {4.9, 1.5707},
                        {6.2, -1.5}, {2.0, 0.777}, {5.5, -0.2}, {0.1, 1.5707963267948966}};

// The place of date of an ICRS direction, from ERFA's bias-precession matrix at TT.
Place icrsToDate(Place p, double mjd)
{
    const double tt = mjd + sunTtMinusUtc(mjd) / 86400;
    double m[3][3], v[3], w[3];
    eraPmat06(2400000.5, tt, m);
    eraS2c(p.ra, p.dec, v);
    eraRxp(m, v, w);
    Place out;
    eraC2s(w, &out.ra, &out.dec);
    out.ra = eraAnp(out.ra);
    return out;
}

// The catalogue place of an ICRS direction for a Julian epoch: for J2000 the direction
// itself; for any other epoch E its mean place of E, ERFA's bias-precession matrix at E.
Place icrsToEpoch(Place p, double epoch)
{
    if (epoch == 2000.0)
        return p;
    double jd1, jd2, m[3][3], v[3], w[3];
    eraEpj2jd(epoch, &jd1, &jd2);
    eraPmat06(jd1, jd2, m);
    eraS2c(p.ra, p.dec, v);
    eraRxp(m, v, w);
    Place out;
    eraC2s(w, &out.ra, &out.dec);
    return out;
}

// A place of epoch E brought to the date: eraPmat06(date) times eraPmat06(E) transposed.
Place epochToDate(Place p, double epoch, double mjd)
{
    const double tt = mjd + sunTtMinusUtc(mjd) / 86400;
    double jd1, jd2, atEpoch[3][3], atDate[3][3], back[3][3], m[3][3], v[3], w[3];
    eraEpj2jd(epoch, &jd1, &jd2);
    eraPmat06(jd1, jd2, atEpoch);
    eraPmat06(2400000.5, tt, atDate);
    eraTr(atEpoch, back);
    eraRxr(atDate, back, m);
    eraS2c(p.ra, p.dec, v);
    eraRxp(m, v, w);
    Place out;
    eraC2s(w, &out.ra, &out.dec);
    out.ra = eraAnp(out.ra);
    return out;
}

// The UTC date at which TT is the Julian epoch.
double mjdOfEpoch(double epoch)
{
    double jd1, jd2;
    eraEpj2jd(epoch, &jd1, &jd2);
    const double tt = (jd1 - 2400000.5) + jd2;
    double mjd = tt;
    for (int i = 0; i < 3; i++)
        mjd = tt - sunTtMinusUtc(mjd) / 86400;
    return mjd;
}

Place precess(double epoch, double mjd, Place p)
{
    Place out = {-1, -1};
    EXPECT_EQ(precessToDate(epoch, mjd, p.ra, p.dec, &out.ra, &out.dec), 0);
    EXPECT_GE(out.ra, 0);
    EXPECT_LT(out.ra, twoPi);
    EXPECT_LE(fabs(out.dec), piOverTwo);
    return out;
}

double separation(Place a, Place b)
{
    return eraSeps(a.ra, a.dec, b.ra, b.dec);
}

}  // namespace

TEST(PrecessToDate, J2000IsTheIcrsDirection)
{
    for (double mjd : dates)
        for (const Place& p : places)
            EXPECT_LT(separation(precess(2000.0, mjd, p), icrsToDate(p, mjd)), 1e-6 * arcsecond)
                << mjd << " " << p.ra << " " << p.dec;
}

// A place of any epoch, precessed to a date, is its J2000 place precessed there: the
// way back from the epoch to J2000 undoes the way out.
TEST(PrecessToDate, AnEpochsPlaceReachesTheDateAsItsJ2000PlaceDoes)
{
    for (double epoch : {1900.0, 1950.0, 2016.0, 2026.5, 2100.0, 2999.0}) {
        for (double mjd : dates) {
            for (const Place& p : places) {
                const Place ofEpoch = icrsToEpoch(p, epoch);
                EXPECT_LT(separation(precess(epoch, mjd, ofEpoch), precess(2000.0, mjd, p)),
                          1e-6 * arcsecond)
                    << epoch << " " << mjd << " " << p.ra << " " << p.dec;
            }
        }
    }
}

// A place of an epoch other than J2000 is on the mean equator and equinox of that epoch:
// it reaches a date as ERFA's matrix of the date times the transpose of the epoch's, in
// which the frame bias cancels.
TEST(PrecessToDate, AnEpochsPlaceReachesTheDateThroughTheTwoPrecessionMatrices)
{
    for (double epoch : {1950.0, 2050.5}) {
        for (double mjd : dates) {
            for (const Place& p : places) {
                EXPECT_LT(separation(precess(epoch, mjd, p), epochToDate(p, epoch, mjd)),
                          1e-6 * arcsecond)
                    << epoch << " " << mjd << " " << p.ra << " " << p.dec;
            }
        }
    }
}

// A place of an epoch other than J2000, taken to the date of that epoch, is unchanged.
TEST(PrecessToDate, AnEpochsPlaceAtItsOwnDateIsUnchanged)
{
    for (double epoch : {1900.0, 1950.0, 2016.0, 2050.5, 2099.0}) {
        const double mjd = mjdOfEpoch(epoch);
        for (const Place& p : places)
            EXPECT_LT(separation(precess(epoch, mjd, p), p), 1e-9 * arcsecond)
                << epoch << " " << p.ra << " " << p.dec;
    }
}

// At J2000 itself the place of date differs from the ICRS one by the frame bias alone
// (some 0.02 arcsecond); fifty years on, precession has moved it by some 0.7 degree.
TEST(PrecessToDate, TheFrameBiasAtJ2000AndFiftyYearsOfPrecession)
{
    const double ttMinusUtcDays = sunTtMinusUtc(mjdOfJ2000) / 86400;
    for (const Place& p : places) {
        const double bias = separation(precess(2000.0, mjdOfJ2000 - ttMinusUtcDays, p), p);
        EXPECT_LT(bias, 0.025 * arcsecond) << p.ra << " " << p.dec;
        const double fiftyYears = separation(precess(2000.0, mjdOfJ2000 + 50 * 365.25, p), p);
        EXPECT_LT(fiftyYears, 0.71 * M_PI / 180) << p.ra << " " << p.dec;
    }
    // The pole of the equator moves by 20.04 arcseconds a year.
    const Place pole = {0, piOverTwo};
    EXPECT_NEAR(separation(precess(2000.0, mjdOfJ2000 + 50 * 365.25, pole), pole) / arcsecond,
                50 * 20.04, 1);
}

// Epochs and dates within 10,000 years of J2000 are served, the Sun's span: to the edges
// the place is ERFA's; a day beyond, or at 1e10 or 1e300 days, where the precession
// polynomials give no number, nothing is written.
TEST(PrecessToDate, ServesTenThousandYearsEitherSideOfJ2000)
{
    const double span = 10000 * 365.25;  // days
    EXPECT_EQ(SUN_YEARS_FROM_J2000, 10000);
    struct Case {
        double epoch, mjd;
        bool served;
    };
    const Case cases[] = {
        {2000, mjdOfJ2000 + span, true},
        {2000, mjdOfJ2000 - span, true},
        {12000, 61000, true},
        {-8000, 61000, true},
        {10000.5, 61000, true},
        {-8000, mjdOfJ2000 + span, true},
        {2000, mjdOfJ2000 + span + 1, false},
        {2000, mjdOfJ2000 - span - 1, false},
        {12000.001, 61000, false},
        {-8000.001, 61000, false},
        {2000, 1e9, false},
        {2000, 1e10, false},
        {2000, -1e10, false},
        {2000, 1e300, false},
        {2000, -1e300, false},
        {1e300, 61000, false},
    };
    const Place p = {1.2, 0.3};
    for (const Case& c : cases) {
        double ra = 7, dec = 8;
        const Place ofEpoch = c.served ? icrsToEpoch(p, c.epoch) : p;
        const STATUS status = precessToDate(c.epoch, c.mjd, ofEpoch.ra, ofEpoch.dec, &ra, &dec);
        EXPECT_EQ(status, c.served ? 0 : -1) << c.epoch << " " << c.mjd;
        if (c.served && status == 0) {
            EXPECT_LT(separation({ra, dec}, icrsToDate(p, c.mjd)), 1e-6 * arcsecond)
                << c.epoch << " " << c.mjd;
        } else if (!c.served) {
            EXPECT_EQ(ra, 7) << c.epoch << " " << c.mjd;
            EXPECT_EQ(dec, 8) << c.epoch << " " << c.mjd;
        }
    }
}

TEST(PrecessToDate, BadInputChangesNothing)
{
    struct Case {
        double epoch, mjd, ra, dec;
    };
    const Case cases[] = {{NAN, 61000, 1, 0.5},     {INFINITY, 61000, 1, 0.5},
                          {2000, NAN, 1, 0.5},      {2000, -INFINITY, 1, 0.5},
                          {2000, 61000, NAN, 0.5},  {2000, 61000, 1, INFINITY},
                          {12000.5, 61000, 1, 0.5}, {-10001, 61000, 1, 0.5}};
    for (const Case& c : cases) {
        double ra = 7, dec = 8;
        EXPECT_EQ(precessToDate(c.epoch, c.mjd, c.ra, c.dec, &ra, &dec), -1) << c.epoch;
        EXPECT_EQ(ra, 7);
        EXPECT_EQ(dec, 8);
    }
    double ra = 7;
    EXPECT_EQ(precessToDate(2000, 61000, 1, 0.5, &ra, nullptr), -1);
    EXPECT_EQ(precessToDate(2000, 61000, 1, 0.5, nullptr, &ra), -1);
    EXPECT_EQ(ra, 7);
}
