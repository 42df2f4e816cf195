// targets.h -- targets as the planning commands of the ::tolvar namespace read them: a
// right ascension in hours or, with a d suffix, in degrees; a declination; a target
// list's elements {name ra dec ?pmra pmdec ?epoch? ?parallax? ?rv??}; and a catalogue
// place moved by its proper motion and precessed to the date.
//
// Internal to the library; not installed.
#ifndef TOLVAR_TARGETS_H
#define TOLVAR_TARGETS_H

#include <tcl.h>

#include <stddef.h>

#include <string>
#include <vector>

#include "checkedBuffer.h"
#include "otime.h"
#include "radians.h"

namespace planTcl {

// A right ascension: hours from 0 up to 24, sexagesimal as the tolvar command reads its
// arguments ("13:22:30", "13.375"), or degrees from 0 up to 360 with a d suffix
// ("200.5d", "200:30:00d"), given back in hours. Anything else is "bad ra ..." with
// -errorcode {TOLVAR VALUE ra}; hours from 24 up to 360 get the hint to write them with
// the d suffix.
bool getRightAscension(Tcl_Interp* interp, Tcl_Obj* value, double* pHours);
// A right ascension (getRightAscension) and a declination (degrees, -90 to 90).
bool getRaDec(Tcl_Interp* interp, Tcl_Obj* ra, Tcl_Obj* dec, double* pRaHours, double* pDecDegrees);

// A target's motion, as the fields after its declination give it. Without them (given
// false) the place is fixed.
struct TargetMotion {
    bool given = false;   // fields beyond the declination were given
    bool moving = false;  // a proper motion that is not zero: only then is the place moved
    double pmRa = 0;      // milliarcseconds a year, times cos dec
    double pmDec = 0;     // milliarcseconds a year
    double epoch = NAN;   // the epoch of the position, Julian year; NAN: the equinox's
    double parallax = 0;  // milliarcseconds
    double rv = 0;        // km/s, positive receding
};
// The motion fields pmra pmdec ?epoch? ?parallax? ?rv? (count of them, 2 to 5): numbers
// within bounds, the epoch a Julian year such as 2016.0 or J2016.0 (empty: the
// equinox's). An error names the bad field, {TOLVAR VALUE pmra} and so on.
bool getMotion(Tcl_Interp* interp, int count, Tcl_Obj* const fields[], TargetMotion* pMotion);
// -pm {pmra pmdec ?epoch? ?parallax? ?rv?}: the same fields as one list.
bool getMotionOption(Tcl_Interp* interp, const char* option, Tcl_Obj* value, TargetMotion* pMotion);
// The error of a motion given with -epoch date, whose places have no equinox to move
// on: "... give -epoch ..." with -errorcode {TOLVAR VALUE -epoch}; what names the place
// ("the target", "target 3"). Returns false.
bool motionNeedsEquinox(Tcl_Interp* interp, const char* what);

// A target of a list: {name ra dec ?motion?}.
struct Target {
    std::string name;
    double raHours;
    double decDegrees;
    TargetMotion motion;
};
// A list of targets, at most maxCount of them, their names copied, at most 1,000,000
// bytes of them in all; a malformed element names its index and text.
bool getTargets(Tcl_Interp* interp, Tcl_Obj* list, size_t maxCount, std::vector<Target>* pTargets);

// A target of a list as a long list is read: its name the list's own object, not a copy.
struct TargetItem {
    Tcl_Obj* name;  // a reference held by the TargetList
    double raHours;
    double decDegrees;
    TargetMotion motion;
};
// The targets of a list, in memory that may be refused; releases the names it holds.
class TargetList {
public:
    TargetList() = default;
    ~TargetList();
    TargetList(const TargetList&) = delete;
    TargetList& operator=(const TargetList&) = delete;
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    const TargetItem& operator[](size_t i) const { return items[i]; }
    // The index of the first target with motion fields, or -1 for none.
    long firstWithMotion() const { return firstMotion; }

private:
    friend bool getTargetList(Tcl_Interp*, Tcl_Obj*, size_t, TargetList*);
    CheckedBuffer<TargetItem> items;
    long firstMotion = -1;
};
// As getTargets, into an empty list; "not enough memory for N targets" when the list's
// memory is refused.
bool getTargetList(Tcl_Interp* interp, Tcl_Obj* list, size_t maxCount, TargetList* pTargets);

// The error of a target list with motion fields under -epoch date (motionNeedsEquinox
// for target index). Returns false.
bool listMotionNeedsEquinox(Tcl_Interp* interp, long index);

// A target's right ascension and declination of date, radians: unchanged for epoch NAN
// (coordinates of date), else moved by its motion (when moving) from the epoch of its
// position (the equinox's when not given) to mjd, then precessed from the equinox
// (Julian epoch) to mjd. A motion under epoch NAN is the caller's error to refuse
// (motionNeedsEquinox); it is not applied. False (nothing written) where the motion
// cannot be applied.
bool targetOfDate(double epoch, MJD mjd, double raHours, double decDegrees,
                  const TargetMotion& motion, RADIANS* pRa, RADIANS* pDec);
// The place at mjd of a moving target, still on the equator and equinox of epoch,
// radians; false (nothing written) where the motion cannot be applied.
bool movedPlace(double epoch, MJD mjd, double raHours, double decDegrees,
                const TargetMotion& motion, RADIANS* pRa, RADIANS* pDec);
// The error of a motion that cannot be applied: "the proper motion of WHAT cannot be
// applied", {TOLVAR VALUE pmra}. Returns false.
bool motionFailed(Tcl_Interp* interp, const char* what);

}  // namespace planTcl

#endif  // TOLVAR_TARGETS_H
