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
#include "placeOfDate.h"
#include "radians.h"

namespace planTcl {

// A right ascension: hours from 0 up to 24, sexagesimal as the tolvar command reads its
// arguments ("13:22:30", "13.375"), or degrees from 0 up to 360 with a d suffix
// ("200.5d", "200:30:00d"), given back in hours. Anything else is "bad ra ..." with
// -errorcode {TOLVAR VALUE ra}; hours from 24 up to 360 get the hint to write them with
// the d suffix.
bool getRightAscension(Tcl_Interp* interp, Tcl_Obj* value, double* pHours);
// readPlainSexagesimal -- the value the tolvar command's reader (readArgument) gives
// for the length bytes at text, where they are of the plain form ?sign?field?:field?
// ?:field?, each field digits with at most one point (at most 7 significant digits, 10
// after the point), to the bit; false, with nothing written, for any other text, which
// that reader must then read.
bool readPlainSexagesimal(const char* text, size_t length, double* pValue);
// A right ascension (getRightAscension) and a declination (degrees, -90 to 90).
bool getRaDec(Tcl_Interp* interp, Tcl_Obj* ra, Tcl_Obj* dec, double* pRaHours, double* pDecDegrees);

// A target's motion, as the fields after its declination give it. Without them (given
// false) the place is fixed.
// A target's motion as read (the place's fields: moving, pmRa, pmDec, epoch, parallax,
// rv, as the core's place of date takes them), and whether any was written.
struct TargetMotion : ephemInternal::PlaceMotion {
    bool given = false;  // fields beyond the declination were given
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
// What a command keeps with a target list it has read, for its next call on the same
// list (tolvar::observable keeps its records): freed with the list's reading.
class TargetListMemo {
public:
    virtual ~TargetListMemo() = default;
};

// A target list's reading: its targets, in memory that may be refused, holding their
// names; shared by the interpreter's cache and the calls that use it.
struct TargetListData;

// The targets of a list as a command reads them (getTargetList): a handle on the
// reading, which an interpreter keeps for the last few lists it was given, so that a
// list passed again is not read again.
class TargetList {
public:
    TargetList() = default;
    ~TargetList();
    TargetList(const TargetList&) = delete;
    TargetList& operator=(const TargetList&) = delete;
    size_t size() const;
    bool empty() const { return size() == 0; }
    const TargetItem& operator[](size_t i) const;
    // The index of the first target with motion fields, or -1 for none.
    long firstWithMotion() const;
    // What a command kept with this reading, or null; setMemo hands one over (the
    // reading frees it, and any it held before), and does nothing but free it where
    // the reading is not kept for later calls.
    TargetListMemo* memo() const;
    void setMemo(TargetListMemo* memo);

private:
    friend bool getTargetList(Tcl_Interp*, Tcl_Obj*, size_t, TargetList*);
    TargetListData* data = nullptr;
};
// As getTargets, into an empty list; "not enough memory for N targets" when the list's
// memory is refused. The interpreter keeps the readings of its last four lists, each
// with a reference to its list object (which makes the object shared, and so keeps its
// value as it is): the same object passed again is taken from there, whatever its type.
// A list that is not already a Tcl list is read from its text where its elements are
// all of the plain {name ra dec} form, without making Tcl objects of them or changing
// the object's type (the same values as Tcl's reading of the list); any other is read
// through Tcl's list, with its errors.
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
