/* parallel_sites.c -- the planning of six sites on eight threads at once, beside a
 * thread that runs the command through a Tcl interpreter and moves the engine's site
 * between its calls, in a host of plain POSIX threads built with ThreadSanitizer, as is
 * the library it links and loads: the site-explicit routines (nightOfDateAtSite,
 * nightAtSite, eventsOfTargetAtSite, observeNightNewAtSite and observeNightWindows,
 * observeWindowsAtSite, observeSeasonAtSite) neither read nor write the engine's site,
 * so ThreadSanitizer reports nothing and every result is, to the bit, the one the same
 * call gives when it runs alone; so is the command's, each time.
 *
 * usage: parallel_sites LIBRARY ROUNDS
 *   LIBRARY  the library this program is linked with, for Tcl's load; ROUNDS  how many
 *   times each thread runs its work. With the clock frozen by the fakeclock preload.
 * Exits 0 when every result matched (ThreadSanitizer gives its own exit status when it
 * reported anything), 1 otherwise.
 */
#include <math.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tcl.h>

#include "coord.h"
#include "events.h"
#include "night.h"
#include "observe.h"
#include "site.h"

enum { plannerCount = 8, plannedSites = 6, nightCount = 3, targetCount = 12, seasonTargets = 3 };

/* Everything one site's work gives, compared byte for byte (the structure is filled
 * from zero, padding included). */
typedef struct {
    NIGHT nights[nightCount];
    NIGHT_STATES states[nightCount];
    NIGHT byInstant[nightCount];
    TARGET_EVENTS events[nightCount][targetCount];
    OBSERVE_SUMMARY summaries[nightCount][targetCount];
    int windowCounts[nightCount][targetCount];
    OBSERVE_WINDOW firstWindows[nightCount][targetCount];
    OBSERVE_SUMMARY oneCall[nightCount];
    double seasonHours[seasonTargets * OBSERVE_MONTHS];
    int bestMonths[seasonTargets];
    int status; /* 0, or the first call that failed */
} RESULTS;

static const char* library;
static int rounds;
static TOLVAR_SITE sites[plannedSites];
static RESULTS serial[plannedSites];
static char* serialCommand;
static pthread_barrier_t startTogether;

static const int dates[nightCount][3] = {{2026, 6, 21}, {2026, 12, 21}, {2027, 3, 15}};

/* Sites of the table, and one of the hard places by hand. */
static void makeSites(void)
{
    const char* names[] = {"default", "Paranal", "Siding Spring", "Hanle", "South Pole"};
    for (int i = 0; i < 5; ++i) {
        if (siteGet(siteFind(names[i]), &sites[i]) != 0) {
            fprintf(stderr, "no site %s\n", names[i]);
            exit(1);
        }
    }
    siteInit(&sites[5]);
    snprintf(sites[5].name, sizeof sites[5].name, "Svalbard");
    sites[5].longitude = 15.6469;
    sites[5].latitude = 78.2233;
    sites[5].elevation = 500;
    sites[5].utcOffset = 1;
    sites[5].zone[0] = '\0';
    sites[5].darkSky = 21.5;
    sites[5].extinction = 0.2;
}

/* One site's work: its nights, a grid of targets' events and windows, a season. */
static void planSite(const TOLVAR_SITE* site, RESULTS* r)
{
    memset(r, 0, sizeof *r);
    OBSERVE_CONSTRAINTS c;
    observeConstraintsDefault(&c);
    c.moonSeparation = 25;
    c.sky = 20;
    c.sunBelow = -12;
    for (int k = 0; k < nightCount; ++k) {
        if (nightOfDateAtSite(site, dates[k][0], dates[k][1], dates[k][2], &r->nights[k],
                              &r->states[k]) != 0 ||
            nightAtSite(site, r->nights[k].start + 40000, &r->byInstant[k], NULL) != 0) {
            r->status = 1;
            return;
        }
        OBSERVE_NIGHT* context = observeNightNewAtSite(site, &r->nights[k], &c);
        if (context == NULL) {
            r->status = 2;
            return;
        }
        for (int t = 0; t < targetCount; ++t) {
            const RADIANS ra = 0.52 * t, dec = -1.4 + 0.25 * t;
            if (eventsOfTargetAtSite(site, &r->nights[k], ra, dec, 20, &r->events[k][t]) != 0)
                r->status = 3;
            r->windowCounts[k][t] = observeNightWindows(context, ra, dec, &r->firstWindows[k][t], 1,
                                                        &r->summaries[k][t]);
        }
        observeNightFree(context);
        if (observeWindowsAtSite(site, &r->nights[k], 1.0, -0.5, &c, NULL, 0, &r->oneCall[k]) < 0)
            r->status = 4;
    }
    const RADIANS ra[seasonTargets] = {0.7, 3.1, 5.0}, dec[seasonTargets] = {0.7, -0.1, -1.0};
    OBSERVE_CONSTRAINTS plain;
    observeConstraintsDefault(&plain);
    if (observeSeasonAtSite(site, seasonTargets, ra, dec, 2000.0, 2026, &plain, r->seasonHours,
                            r->bestMonths, NULL, NULL) != 0)
        r->status = 5;
}

/* Planner i: sites i % plannedSites and (i + 3) % plannedSites, ROUNDS times. */
static void* planner(void* arg)
{
    const int i = (int)(intptr_t)arg;
    RESULTS* r = malloc(sizeof *r);
    long differing = 0;
    pthread_barrier_wait(&startTogether);
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            const int s = (i + 3 * which) % plannedSites;
            planSite(&sites[s], r);
            if (r->status != 0 || memcmp(r, &serial[s], sizeof *r) != 0) {
                fprintf(stderr, "planner %d, round %d: %s differs (status %d)\n", i, round,
                        sites[s].name, r->status);
                ++differing;
            }
        }
    }
    free(r);
    return (void*)(intptr_t)differing;
}

/* The result of a script that must succeed, copied; a failing script ends the program. */
static char* resultOf(Tcl_Interp* interp, const char* script)
{
    if (Tcl_Eval(interp, script) != TCL_OK) {
        fprintf(stderr, "%s failed: %s\n", script, Tcl_GetStringResult(interp));
        exit(1);
    }
    return strdup(Tcl_GetStringResult(interp));
}

static const char* commandScript =
    "list [tolvar 0 6 0:20 5:35:17 -5:23:28] [tolvar -2 2 0:15 18:36:56 38:47:01]"
    " [tolvar::night -date 2026-06-21]";

static Tcl_Interp* commandInterp(void)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    Tcl_SetVar(interp, "library", library, TCL_GLOBAL_ONLY);
    free(resultOf(interp, "load $library Tolvar"));
    return interp;
}

/* The command's thread: its calls ROUNDS x 4 times, the engine's site moved elsewhere
 * (as a host of the library may move it) before each. */
static void* commander(void* arg)
{
    (void)arg;
    Tcl_Interp* interp = commandInterp();
    long differing = 0;
    pthread_barrier_wait(&startTogether);
    for (int round = 0; round < 4 * rounds; ++round) {
        coordSysInit(-20.0 - round, -60.0 + round);
        char* answer = resultOf(interp, commandScript);
        if (strcmp(answer, serialCommand) != 0) {
            fprintf(stderr, "the command's round %d differs\n", round);
            ++differing;
        }
        free(answer);
    }
    Tcl_DeleteInterp(interp);
    return (void*)(intptr_t)differing;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("usage: parallel_sites LIBRARY ROUNDS\n", stderr);
        return 2;
    }
    library = argv[1];
    rounds = atoi(argv[2]);
    Tcl_FindExecutable(argv[0]);
    makeSites();
    for (int s = 0; s < plannedSites; ++s) {
        planSite(&sites[s], &serial[s]);
        if (serial[s].status != 0) {
            fprintf(stderr, "%s: call %d failed\n", sites[s].name, serial[s].status);
            return 1;
        }
    }
    Tcl_Interp* alone = commandInterp();
    serialCommand = resultOf(alone, commandScript);
    Tcl_DeleteInterp(alone);

    pthread_t threads[plannerCount + 1];
    pthread_barrier_init(&startTogether, NULL, plannerCount + 1);
    for (int i = 0; i < plannerCount; ++i)
        pthread_create(&threads[i], NULL, planner, (void*)(intptr_t)i);
    pthread_create(&threads[plannerCount], NULL, commander, NULL);
    long differing = 0;
    for (int i = 0; i <= plannerCount; ++i) {
        void* answer;
        pthread_join(threads[i], &answer);
        differing += (long)(intptr_t)answer;
    }
    printf("%ld of %d site plans and %d command rounds differed from the same run alone\n",
           differing, plannerCount * 2 * rounds, 4 * rounds);
    free(serialCommand);
    return differing == 0 ? 0 : 1;
}
