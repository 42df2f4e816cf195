/* crossing.h -- when a curve that changes with time crosses a level.
 *
 * Altitudes of the Sun, the Moon and the targets, Moon separations and sky brightness
 * all come down to one question: at what instants does a smooth curve pass a level in
 * a stretch of time. crossingSearch samples the curve on a grid, brackets every change
 * of side between neighbouring samples, refines each to a small fraction of a second,
 * and also finds a pair of crossings between two samples where the curve only grazes
 * the level (dips across it and back within one grid step). This header compiles as C
 * and as C++.
 */
#ifndef TOLVAR_CROSSING_H
#define TOLVAR_CROSSING_H

#include "UvxWorks.h"

TOLVAR_EXTERN_C_BEGIN

/* A curve to search: its value at instant t (seconds since 1970-01-01 UTC, or any
 * other time scale the caller likes), with the caller's data. It must be finite and
 * continuous over the stretch searched. */
typedef double (*CROSSING_CURVE)(double t, void* clientData);

/* One crossing: when, and which way. */
typedef struct {
    double time; /* the instant, refined to better than 0.05 s of the true crossing (far
                   * from t = 0, where doubles lie further apart, to the nearest double) */
    int rising;  /* 1 when the curve goes from below the level to above it, else 0 */
} CROSSING;

/* crossingSearch -- every crossing of a level by a curve in a stretch of time.
 *
 * Given:    curve       the curve; clientData is passed to it unchanged (may be NULL).
 *           start, end  the stretch, start < end. A value exactly on the level
 *                       counts as above it, so a curve that starts on the level and
 *                       falls gives a crossing at start, one that rises gives none.
 *           step        grid step, > 0, at most end - start; crossings are bracketed
 *                       on it, so two crossings closer than a step are only found as a
 *                       grazing pair around a sample nearer the level than both its
 *                       neighbours. Ten minutes suits the Sun and the Moon.
 *           level       the level.
 *           capacity    room in pCrossings, 0 or more (0 to only count).
 * Returned: pCrossings  the first min(count, capacity) crossings, in time order (may be
 *                       NULL when capacity is 0).
 * Returns:  the number of crossings found, possibly more than capacity; -1 (nothing
 *           written) for a null curve, a stretch or step that is not finite or not
 *           positive, more than 1,000,000 grid steps, a step smaller than the spacing
 *           of doubles at the end of the stretch farther from 0 (it could not advance
 *           the time there: 2 at 1e16, 128 at 1e18), a negative capacity, or a null
 *           pCrossings with room claimed.
 * Notes:    the curve is called about (end - start) / step + 10 per crossing times,
 *           at any distance from t = 0: the refinements stop, at the latest, where
 *           neighbouring doubles leave no instant between them to try.
 */
TOLVAR_API int crossingSearch(CROSSING_CURVE curve, void* clientData, double start, double end,
                              double step, double level, CROSSING* pCrossings, int capacity);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_CROSSING_H */
