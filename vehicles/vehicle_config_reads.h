#pragma once
// The reads the vehicle and turret types share beyond the entity types'
// key reads: move names without their "ManAct" prefix, angles in degrees,
// packed colours, lists of views and lists of numbers. Missing required
// keys are reported by the configuration tree and read as 0 or empty.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/strings/rstring.h"
#include "entities/camera_shake.h"
#include "entities/view_pars.h"

inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kKmhToMetresPerSecond = 0.2777778f;

// The name without a leading "ManAct" (any case); otherwise unchanged.
RString StripManAct(const RString& name);
// A required move name, stripped.
RString RequiredMoveName(const ParamEntryPtr& cls, const char* name);
// A required angle in degrees, in radians.
float RequiredRadians(const ParamEntryPtr& cls, const char* name);
// An optional angle in degrees into radians; false, `out` unchanged, when absent.
bool TryReadRadians(const ParamEntryPtr& cls, const char* name, float& out);
// A required colour array (r, g, b, a or r, g, b) packed as 0xAARRGGBB;
// opaque white for anything else.
PackedColor RequiredPackedColor(const ParamEntryPtr& cls, const char* name);
// A required array of numbers as integers, or of texts each stripped of
// "ManAct"; as long as the array present (empty for a missing key or a
// value that is no array).
AutoArray<int32_t> RequiredInts(const ParamEntryPtr& cls, const char* name);
AutoArray<RString> RequiredMoveNames(const ParamEntryPtr& cls, const char* name);
// One view per member class of `listName` when the class has it, else
// exactly one view from the required class `singleName`.
AutoArray<ViewPars> ReadViewList(const ParamEntryPtr& cls, const char* listName, const char* singleName);
// The outermost class the entry lies in (the configuration's root).
ParamEntryPtr ConfigRoot(const ParamEntryPtr& entry);
// The optics effects a list of "CfgOpticsEffect" class names gives; a name
// without its class leaves its entry empty, a value that is no list gives
// none.
AutoArray<OpticsEffect> ReadOpticsEffects(const ParamEntryPtr& cls, const char* name);
