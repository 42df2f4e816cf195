// benchFigures.h -- what the timing benchmarks of the C routines share: the median and
// least of their rounds, and the places uniform on the sky they time.
//
// The figures are of the real clock: they measure, they do not test.
#ifndef TOLVAR_BENCHFIGURES_H
#define TOLVAR_BENCHFIGURES_H

#include <math.h>

#include <algorithm>
#include <vector>

// The median and the least of a benchmark's rounds, in the unit of its values.
struct Figure {
    double median;
    double least;
};

// figureOf -- the median (the middle value of the sorted rounds, the upper of the two
// middle ones for an even count) and the least of values, which must not be empty.
inline Figure figureOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front()};
}

// uniformSky -- count places uniform on the sky, the same every run (a 64-bit linear
// congruential generator from 12345, its top 53 bits a fraction in [0, 1)), appended
// to *pRa and *pDec, radians: right ascension 2 pi u, declination asin(2 u - 1).
inline void uniformSky(int count, std::vector<double>* pRa, std::vector<double>* pDec)
{
    unsigned long long state = 12345;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < count; ++i) {
        pRa->push_back(2 * M_PI * uniform());
        pDec->push_back(asin(2 * uniform() - 1));
    }
}

#endif  // TOLVAR_BENCHFIGURES_H
