// siteTable.cpp -- the named observing sites (site.h: siteCount, siteGet, siteFind,
// siteAlias, siteSource).
//
// Each entry gives the site's name, its aliases, its geodetic longitude (east positive)
// and latitude and its elevation above sea level as a published page gives them (the
// page's address and its figures, quoted as the page writes them, stand above the
// entry; sexagesimal figures are written with dms so that they read as published), its
// standard UTC offset and its IANA zone. Where a page gives a telescope's place, the
// site is that telescope's. The first entry is the library's fixed site, under the
// name "default", with the command's own figures.
//
// Planning layer: uses the engine's constants of the fixed site (prediction.h) and
// libc; never Tcl. The table is constant: any thread may read it.
#include "site.h"

#include <string.h>

#include "prediction.h"
#include "siteNames.h"

namespace {

// The most aliases an entry has.
constexpr int maxAliases = 4;

struct NamedSite {
    const char* name;
    const char* aliases[maxAliases];  // lower case; unused ones NULL
    double longitude;                 // degrees east
    double latitude;                  // degrees north
    double elevation;                 // metres
    double utcOffset;                 // hours east of UTC, the zone's standard offset
    const char* zone;
    const char* source;  // where the place comes from
};

// dms -- degrees, minutes and seconds of arc as degrees; sign -1 for west and south.
constexpr double dms(int sign, double degrees, double minutes, double seconds)
{
    return sign * (degrees + minutes / 60 + seconds / 3600);
}
constexpr int east = 1, north = 1, west = -1, south = -1;

// hms -- a longitude published in hours, minutes and seconds of time, as degrees.
constexpr double hms(int sign, double hours, double minutes, double seconds)
{
    return sign * 15 * (hours + minutes / 60 + seconds / 3600);
}

const NamedSite sites[] = {
    // The library's fixed site: the command's longitude and latitude (prediction.h),
    // UTC-7 all year; the command's model has no elevation.
    {"default",
     {"fixed"},
     -tolvarInternal::siteLongitude,
     tolvarInternal::siteLatitude,
     0,
     -7,
     "America/Phoenix",
     "the library's fixed site"},

    // ---- North America and Hawaii ----------------------------------------------------

    // http://pds-geosciences.wustl.edu/geo/mk88-l-120cvf-3-rdr-120color-v1/mkls_0001/catalog/insthost.cat
    // (the University of Hawaii 2.2-m telescope): "The telescope is located at an
    // altitude of 4,214 m (13,824 ft), latitude +19 deg 49 min 34 sec, longitude 155 deg
    // 28 min 20 sec West."
    {"Mauna Kea",
     {"maunakea", "mko", "mauna kea observatories"},
     dms(west, 155, 28, 20),
     dms(north, 19, 49, 34),
     4214,
     -10,
     "Pacific/Honolulu",
     "http://pds-geosciences.wustl.edu/geo/mk88-l-120cvf-3-rdr-120color-v1/mkls_0001/catalog/insthost.cat"},

    // http://pdssbn.astro.umd.edu/gbdata/pal200host.cat (the Hale telescope):
    // "Latitude: 33.356 Degrees Longitude: -116.864 Degrees";
    // http://www.daviddarling.info/encyclopedia/P/PalomarObs.html: "Palomar Observatory
    // is located on Palomar Mountain, at an altitude of 1,706 m".
    {"Palomar",
     {"palomar observatory", "palomar mountain", "hale"},
     -116.864,
     33.356,
     1706,
     -8,
     "America/Los_Angeles",
     "http://pdssbn.astro.umd.edu/gbdata/pal200host.cat "
     "http://www.daviddarling.info/encyclopedia/P/PalomarObs.html"},

    // http://pdssbn.astro.umd.edu/gbdata/lick1mhost.cat (the Nickel 1-m telescope, values
    // of the Astronomical Almanac 1989): "Latitude: 37.343 Degrees Longitude: -121.637
    // Degrees", to which the finer figures of
    // http://en.academic.ru/dic.nsf/enwiki/137941 agree: "coords = coord|37|20|35|N|121|38|14|W|"
    // "altitude = 1,283 m (4,209 ft)".
    {"Lick",
     {"lick observatory", "mount hamilton", "mt hamilton"},
     dms(west, 121, 38, 14),
     dms(north, 37, 20, 35),
     1283,
     -8,
     "America/Los_Angeles",
     "http://pdssbn.astro.umd.edu/gbdata/lick1mhost.cat "
     "http://en.academic.ru/dic.nsf/enwiki/137941"},

    // https://sbnarchive.psi.edu/pds3/non_mission/EAR_A_COMPIL_3_TNO_CEN_POLARIM_V3_0/catalog/mcd21host.cat
    // (the Otto Struve 2.1-m telescope): "LONGITUDE = -104.022255 /* -104 01 20.12 E */
    // LATITUDE = 30.671583 /* +30 40 17.7 */ ALTITUDE = 2069".
    {"McDonald",
     {"mcdonald observatory", "mount locke", "mt locke"},
     -104.022255,
     30.671583,
     2069,
     -6,
     "America/Chicago",
     "https://sbnarchive.psi.edu/pds3/non_mission/EAR_A_COMPIL_3_TNO_CEN_POLARIM_V3_0/catalog/mcd21host.cat"},

    // http://piglix.com/piglix/Apache_Point_Observatory: "Coordinates | 32°46′49″N
    // 105°49′13″W" "Altitude | 2,788 meters (9,147 ft)".
    {"Apache Point",
     {"apache point observatory", "apo", "sunspot"},
     dms(west, 105, 49, 13),
     dms(north, 32, 46, 49),
     2788,
     -7,
     "America/Denver",
     "http://piglix.com/piglix/Apache_Point_Observatory"},

    // http://pdssbn.astro.umd.edu/holdings/di_ear-c-lo72ccd-3-9p-images-phot-v1.0/catalog/lo72.cat
    // (the Perkins 1.83-m telescope): "Lontitude : 111d 32' 09.28'' W (248d 27' 50.72''
    // E) Latitude : +35d 05' 48.62'' Altitude : 2200m".
    {"Anderson Mesa",
     {"lowell", "lowell observatory", "perkins"},
     dms(west, 111, 32, 9.28),
     dms(north, 35, 5, 48.62),
     2200,
     -7,
     "America/Phoenix",
     "http://pdssbn.astro.umd.edu/holdings/di_ear-c-lo72ccd-3-9p-images-phot-v1.0/catalog/lo72.cat"},

    // http://www.pbs.org/soptv/400years/en/resources/individual_telescope.php?k=6 (the
    // Large Binocular Telescope): "Latitude: 32.701520" "Longitude: -109.889585"
    // "Elevation: 3170 meters".
    {"Mount Graham",
     {"mount graham international observatory", "mgio", "lbt"},
     -109.889585,
     32.701520,
     3170,
     -7,
     "America/Phoenix",
     "http://www.pbs.org/soptv/400years/en/resources/individual_telescope.php?k=6"},

    // http://pdssbn.astro.umd.edu/holdings/di_ear-c-i0276-2_3-martir15m-tmpl1-v1.0/catalog/obs211t2.cat
    // (the 1.5-m telescope): "Longitude : 115.466667 degrees West (-115 deg 28' 00'')
    // Latitude : 31.045278 degrees North ( +31 deg 02' 43'') Altitude : 2790 meters".
    {"San Pedro Martir",
     {"spm", "oan-spm", "san pedro martir observatory"},
     -115.466667,
     31.045278,
     2790,
     -8,
     "America/Tijuana",
     "http://pdssbn.astro.umd.edu/holdings/di_ear-c-i0276-2_3-martir15m-tmpl1-v1.0/catalog/obs211t2.cat"},

    // ---- South America -------------------------------------------------------------

    // https://eso.org/observing/etc/doc/viscalc/vltistations.html (the centre of the
    // VLT array): "Longitude: -70.40479659 degrees Latitude: -24.62794830 degrees";
    // https://www.eso.org/public/images/vlt_fl_c/: "Cerro Paranal is a 2,635-m high
    // mountain".
    {"Paranal",
     {"cerro paranal", "vlt", "paranal observatory"},
     -70.40479659,
     -24.62794830,
     2635,
     -4,
     "America/Santiago",
     "https://eso.org/observing/etc/doc/viscalc/vltistations.html "
     "https://www.eso.org/public/images/vlt_fl_c/"},

    // http://gemini-observatoriet.dk/interessefelter/foredrag/071007/index.html (the
    // Danish 1.54-m telescope): "The telescope is at a geographical location of
    // 70°44'7"662W 29°15'14"235S and an altitude of 2340 metres".
    {"La Silla",
     {"lasilla", "eso la silla", "la silla observatory"},
     dms(west, 70, 44, 7.662),
     dms(south, 29, 15, 14.235),
     2340,
     -4,
     "America/Santiago",
     "http://gemini-observatoriet.dk/interessefelter/foredrag/071007/index.html"},

    // https://www.ctio.noirlab.edu/noao/content/Coordinates-Observatories-Cerro-Tololo-and-Cerro-Pachon
    // (WGS-84, the Blanco 4-m telescope; latitude, longitude, geodetic height, geoid
    // height, elevation): "Víctor M. Blanco 4-meter Telescope | Tololo (plateau) |
    // -30 10 10.78 | -70 48 23.49 | 2241.4 | 34.6 | 2206.8".
    {"Cerro Tololo",
     {"ctio", "tololo", "blanco"},
     dms(west, 70, 48, 23.49),
     dms(south, 30, 10, 10.78),
     2206.8,
     -4,
     "America/Santiago",
     "https://www.ctio.noirlab.edu/noao/content/Coordinates-Observatories-Cerro-Tololo-and-Cerro-Pachon"},

    // http://www.pbs.org/soptv/400years/en/resources/individual_telescope.php?k=16 (the
    // Magellan telescopes; the longitude in hours): "Latitude: 29 00.2 S" "Longitude:
    // 4 42 48 W" "Elevation: 2282 meters".
    {"Las Campanas",
     {"las campanas observatory", "lco", "magellan"},
     hms(west, 4, 42, 48),
     dms(south, 29, 0.2, 0),
     2282,
     -4,
     "America/Santiago",
     "http://www.pbs.org/soptv/400years/en/resources/individual_telescope.php?k=16"},

    // https://en.m.wikipedia.org/wiki/Pico_dos_Dias_Observatory: "Coordinates
    // 22°32′04″S 45°34′57″W" "Altitude 1,864 m (6,115 ft)".
    {"Pico dos Dias",
     {"pico dos dias observatory", "opd", "lna"},
     dms(west, 45, 34, 57),
     dms(south, 22, 32, 4),
     1864,
     -3,
     "America/Sao_Paulo",
     "https://en.m.wikipedia.org/wiki/Pico_dos_Dias_Observatory"},

    // ---- Oceania --------------------------------------------------------------------

    // http://pdssbn.astro.umd.edu/gbdata/aathost.cat (the Anglo-Australian Telescope):
    // "Longitude 149 03 57.91 degrees East Latitude 31 16 37.34 degrees South Elevation
    // 1164 m (3819 ft)".
    {"Siding Spring",
     {"siding spring observatory", "sso", "aat"},
     dms(east, 149, 3, 57.91),
     dms(south, 31, 16, 37.34),
     1164,
     10,
     "Australia/Sydney",
     "http://pdssbn.astro.umd.edu/gbdata/aathost.cat"},

    // ---- Africa ---------------------------------------------------------------------

    // http://www.saao.ac.za/science/observing/observer-notes/sutherland/: "The
    // observatory is about 18 km to the East of the village, at an elevation of 1798 m.
    // The precise geographical position of the 1.0-m telescope is 20° 48´ 38.5´´ E;
    // 32° 22´ 46´´ S."
    {"Sutherland",
     {"saao", "south african astronomical observatory", "salt"},
     dms(east, 20, 48, 38.5),
     dms(south, 32, 22, 46),
     1798,
     2,
     "Africa/Johannesburg",
     "http://www.saao.ac.za/science/observing/observer-notes/sutherland/"},

    // ---- Europe and the Atlantic ----------------------------------------------------

    // https://ocan.iac.es/?p=6: "Altitude: 2.396 metres" "Coordinates (GTC): : 17º 53′
    // 33″ West Latitude: 28º 45′ 25″ North".
    {"Roque de los Muchachos",
     {"orm", "la palma", "gtc", "roque"},
     dms(west, 17, 53, 33),
     dms(north, 28, 45, 25),
     2396,
     0,
     "Atlantic/Canary",
     "https://ocan.iac.es/?p=6"},

    // https://iac.es/en/observatorios-de-canarias/teide-observatory: "Altitude 2390.00 m."
    // "Latitude 28°18'04" N" "Longitude 16°30'38" W".
    {"Teide",
     {"teide observatory", "izana", "tenerife"},
     dms(west, 16, 30, 38),
     dms(north, 28, 18, 4),
     2390,
     0,
     "Atlantic/Canary",
     "https://iac.es/en/observatorios-de-canarias/teide-observatory"},

    // http://pdssbn.astro.umd.edu/gbdata/cao12mhost.cat: "Longitude: 2.54625 degrees West
    // Latitude: 37.2236 degrees North Altitude: 2168 meters".
    {"Calar Alto",
     {"calar alto observatory", "caha"},
     -2.54625,
     37.2236,
     2168,
     1,
     "Europe/Madrid",
     "http://pdssbn.astro.umd.edu/gbdata/cao12mhost.cat"},

    // https://wiki.livda.fr/content/wikipedia_fr_all_nopic_2025-08/Observatoire_de_Haute-Provence:
    // "Altitude | 650 m" "Coordonnées | 43° 55′ 51″ N, 5° 42′ 48″ E".
    {"Haute-Provence",
     {"ohp", "observatoire de haute-provence", "saint-michel"},
     dms(east, 5, 42, 48),
     dms(north, 43, 55, 51),
     650,
     1,
     "Europe/Paris",
     "https://wiki.livda.fr/content/wikipedia_fr_all_nopic_2025-08/Observatoire_de_Haute-Provence"},

    // http://skinakas.physics.uoc.gr/en/skinakas-observatory/site.html (the degree signs
    // printed as 0): "at an altitude of 1750m. Its Longitude is 240 53 ' 57 '' East and
    // its Latitude 350 12 ' 43 '' North."
    {"Skinakas",
     {"skinakas observatory", "crete"},
     dms(east, 24, 53, 57),
     dms(north, 35, 12, 43),
     1750,
     2,
     "Europe/Athens",
     "http://skinakas.physics.uoc.gr/en/skinakas-observatory/site.html"},

    // http://www.sao.ru/Doc-en/Telescopes/bta/descrip.html (the observatory's own page of
    // the 6-m telescope): "located near Mt.Pastukhova at the altitude of 2070 m above
    // sea-level. The co-ordinates of the site are longitude 41o26'30", latitude +43o 39'12"".
    {"Special Astrophysical Observatory",
     {"sao ras", "bta", "zelenchukskaya"},
     dms(east, 41, 26, 30),
     dms(north, 43, 39, 12),
     2070,
     3,
     "Europe/Moscow",
     "http://www.sao.ru/Doc-en/Telescopes/bta/descrip.html"},

    // http://tug.tubitak.gov.tr/en/node/305: "Observatory (Bakirlitepe) Site: Latitude:
    // 36º 49' 27" N  (36.824166) Longitude:  30º 20' 08" E  (30.335555) Elevation:  2500 m."
    {"TUBITAK National Observatory",
     {"tug", "bakirlitepe", "saklikent"},
     dms(east, 30, 20, 8),
     dms(north, 36, 49, 27),
     2500,
     3,
     "Europe/Istanbul",
     "http://tug.tubitak.gov.tr/en/node/305"},

    // ---- Asia -----------------------------------------------------------------------

    // https://www.iiap.res.in/iao_site: "Latitude 32d46m46s N" "78d57m51s E" "4500 meters
    // above msl".
    {"Hanle",
     {"indian astronomical observatory", "iao", "mount saraswati"},
     dms(east, 78, 57, 51),
     dms(north, 32, 46, 46),
     4500,
     5.5,
     "Asia/Kolkata",
     "https://www.iiap.res.in/iao_site"},

    // https://aas.aanda.org/articles/aas/full/2000/11/ds8858/node3.html (Devasthal site
    // 1): "The altitude is 2420 ± 5 m, while longitude and latitude are 79° 40' 57'' E
    // ± 1'' and 29° 22' 46'' N ± 1'' respectively."
    {"Devasthal",
     {"devasthal observatory", "aries", "dot"},
     dms(east, 79, 40, 57),
     dms(north, 29, 22, 46),
     2420,
     5.5,
     "Asia/Kolkata",
     "https://aas.aanda.org/articles/aas/full/2000/11/ds8858/node3.html"},

    // http://english.nao.cas.cn/research/researchdivisions/opticalastronomy/202103/t20210321_265660.html
    // (the page has lost its minute and second marks: 117°34'38"E, 40°23'36"N): "with an
    // average altitude of about 900 meters. The geographical coordinates are 117°3438E
    // and 40°2336”N."
    {"Xinglong",
     {"xinglong observatory", "xinglong station", "lamost"},
     dms(east, 117, 34, 38),
     dms(north, 40, 23, 36),
     900,
     8,
     "Asia/Shanghai",
     "http://english.nao.cas.cn/research/researchdivisions/opticalastronomy/202103/t20210321_265660.html"},

    // https://pdssbn.astro.umd.edu/holdings/oao-j-oasis-3-rdr-sl9-v1.0/catalog/oaohost.cat:
    // "It is located at longitude E133.60deg, and latitude N34.57deg, and elevation 372m
    // above sea surface."
    {"Okayama",
     {"okayama astrophysical observatory", "oao"},
     133.60,
     34.57,
     372,
     9,
     "Asia/Tokyo",
     "https://pdssbn.astro.umd.edu/holdings/oao-j-oasis-3-rdr-sl9-v1.0/catalog/oaohost.cat"},

    // http://maidanak.uz/about.php (the western summit, which holds the telescopes):
    // "MAIDANAK Longitude: 66° 53' 47'' Latitude: 38° 40' 22'' Altitude: 2593 m".
    {"Maidanak",
     {"maidanak observatory", "mao"},
     dms(east, 66, 53, 47),
     dms(north, 38, 40, 22),
     2593,
     5,
     "Asia/Samarkand",
     "http://maidanak.uz/about.php"},

    // https://indico.narit.or.th/event/167/page/440-tnt-site-and-observation-planning
    // (the Thai 2.4-m National Telescope): "The geographical coordinates are 18° 34´
    // 25.41” N, 98° 28´ 56.06” E, and the elevation is 2457 meters msl."
    {"Doi Inthanon",
     {"thai national observatory", "tno", "narit"},
     dms(east, 98, 28, 56.06),
     dms(north, 18, 34, 25.41),
     2457,
     7,
     "Asia/Bangkok",
     "https://indico.narit.or.th/event/167/page/440-tnt-site-and-observation-planning"},

    // ---- Antarctica -----------------------------------------------------------------

    // https://wiki.charlieakan.net/content/wikipedia_en_simple_all_nopic_2025-09/Amundsen-Scott_South_Pole_Station:
    // "Coordinates: 90°S 0°E" "Elevation | 2,835 m (9,301 ft)" "Time zone | UTC+12
    // (NZST)". The station keeps New Zealand time (Antarctica/South_Pole is a link to
    // the zone named here).
    {"South Pole",
     {"amundsen-scott", "amundsen-scott south pole station", "pole"},
     0,
     -90,
     2835,
     12,
     "Pacific/Auckland",
     "https://wiki.charlieakan.net/content/wikipedia_en_simple_all_nopic_2025-09/Amundsen-Scott_South_Pole_Station"},

    // http://www.polarnet.cnr.it/content/view/165/58/lang,en/: "Concordia is a joint
    // French-Italian research facility opened in 2005 on the Antarctic Plateau,
    // Antarctica (75°6 0 S, 123°20 0 E)" "It is built at 3,233 m above sea level";
    // http://french-polar-team.fr/MNS_Concordia_Station_Antarctica.php: "Time : UTC +8".
    {"Dome C",
     {"concordia", "concordia station", "dome concordia"},
     dms(east, 123, 20, 0),
     dms(south, 75, 6, 0),
     3233,
     8,
     "Etc/GMT-8",
     "http://www.polarnet.cnr.it/content/view/165/58/lang,en/ "
     "http://french-polar-team.fr/MNS_Concordia_Station_Antarctica.php"},
};

constexpr int siteTotal = static_cast<int>(sizeof sites / sizeof sites[0]);

// Copy a text into an array of a site, cut to fit.
void copyText(char* to, size_t size, const char* from)
{
    const size_t length = strnlen(from, size - 1);
    memcpy(to, from, length);
    to[length] = '\0';
}

}  // namespace

namespace siteNames {

bool sameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
}

}  // namespace siteNames

extern "C" TOLVAR_API int siteCount(void)
{
    return siteTotal;
}

extern "C" TOLVAR_API STATUS siteGet(int index, TOLVAR_SITE* pSite)
{
    if (pSite == nullptr || index < 0 || index >= siteTotal)
        return ERROR;
    const NamedSite& s = sites[index];
    TOLVAR_SITE site;
    memset(&site, 0, sizeof site);
    copyText(site.name, sizeof site.name, s.name);
    site.longitude = s.longitude;
    site.latitude = s.latitude;
    site.elevation = s.elevation;
    site.utcOffset = s.utcOffset;
    copyText(site.zone, sizeof site.zone, s.zone);
    site.extinction = SITE_DEFAULT_EXTINCTION;
    site.darkSky = SITE_DEFAULT_DARK_SKY;
    site.maskCount = 0;
    *pSite = site;
    return OK;
}

extern "C" TOLVAR_API int siteFind(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < siteTotal; ++i) {
        if (siteNames::sameName(name, sites[i].name))
            return i;
        for (const char* alias : sites[i].aliases)
            if (alias != nullptr && siteNames::sameName(name, alias))
                return i;
    }
    return -1;
}

extern "C" TOLVAR_API const char* siteAlias(int index, int which)
{
    if (index < 0 || index >= siteTotal || which < 0 || which >= maxAliases)
        return nullptr;
    return sites[index].aliases[which];
}

extern "C" TOLVAR_API const char* siteSource(int index)
{
    if (index < 0 || index >= siteTotal)
        return nullptr;
    return sites[index].source;
}
