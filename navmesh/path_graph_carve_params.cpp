/*
 * Turns a type's configuration class into carve parameters, starting from the struct's defaults
 * and overwriting what can be read. The scalars come first; the cylinders follow only if both
 * Shapes and the Cylindric class inside it exist. An out-of-range number is logged and replaced on
 * its own, so one bad value does not cost the rest of the class.
 */
#include "navmesh/path_graph_carve_params.h"

#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "src/system/engine_log.h"

namespace zrn {

namespace {

constexpr uint32_t kCarveLogChannel = 32;
// No entity's shape or timing comes near these; beyond them a value is a
// broken class, and would make boxes no tile lies under.
constexpr float kMostSize = 100.0f;
constexpr float kMostOffset = 1000.0f;
constexpr float kMostSeconds = 3600.0f;

// Gives an empty pointer for a missing entry and also for a class or array under that name, so
// either case keeps the default without a log line.
ParamEntryPtr ValueEntry(const ParamEntry& entry, const char* name) {
  ParamEntryPtr value = entry.FindEntry(name);
  if (!value || value->IsClass() || value->IsArray()) return {};
  return value;
}

bool ReadCarveBool(const ParamEntry& entry, const char* name, bool fallback) {
  const ParamEntryPtr value = ValueEntry(entry, name);
  return value ? value->GetBool() : fallback;
}

// A number from 0 to the ceiling, else the fallback with a line.
float ReadCarveFloat(const ParamEntry& entry, const char* name, float fallback, float ceiling) {
  const ParamEntryPtr value = ValueEntry(entry, name);
  if (!value) return fallback;
  const float read = value->GetFloat();
  // Both comparisons are false for NaN, so it falls through to the warning like any value out of
  // range. The ceiling itself is accepted.
  if (read >= 0.0f && read <= ceiling) return read;
  EngineLog(kLogWarning, kCarveLogChannel, "%s must be a number from 0 to %g; %g is used",
            value->GetContext().CStr(), static_cast<double>(ceiling), static_cast<double>(fallback));
  return fallback;
}

// Each component is judged alone: {1, 2000, 3} becomes (1, 0, 3) with one warning. Items after the
// third are ignored.
Vector3 ReadCenter(const ParamEntry& cylinder) {
  Vector3 center;
  const ParamEntryPtr array = cylinder.FindEntry("center");
  if (!array || !array->IsArray()) return center;
  const int size = array->GetSize();
  for (int i = 0; i < size && i < 3; ++i) {
    const IParamArrayValue& item = array->GetItem(i);
    // A nested array has no number to read, so NAN stands in and fails the range test below. That
    // test is negated because a plain "greater than" would let NaN pass.
    const float value = item.IsArrayValue() ? NAN : item.GetFloat();
    if (!(std::fabs(value) <= kMostOffset)) {
      EngineLog(kLogWarning, kCarveLogChannel, "%s[%d] must be a number from -%g to %g; 0 is used",
                array->GetContext().CStr(), i, static_cast<double>(kMostOffset), static_cast<double>(kMostOffset));
      continue;
    }
    center[i] = value;
  }
  return center;
}

}  // namespace

PathGraphCarveParams ReadCarveParams(const ParamEntry& typeClass) {
  PathGraphCarveParams params;
  params.carve = ReadCarveBool(typeClass, "carve", params.carve);
  params.carveStationary = ReadCarveBool(typeClass, "carveStationary", params.carveStationary);
  params.timeToStationary = ReadCarveFloat(typeClass, "timeToStationary", params.timeToStationary, kMostSeconds);
  params.moveThreshold = ReadCarveFloat(typeClass, "moveThreshold", params.moveThreshold, kMostOffset);
  const ParamEntryPtr shapes = typeClass.FindEntry("Shapes");
  if (!shapes || !shapes->IsClass()) return params;
  const ParamEntryPtr cylindric = shapes->FindEntry("Cylindric");
  if (!cylindric || !cylindric->IsClass()) return params;
  const int count = cylindric->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr entry = cylindric->GetEntryByIndex(i);
    // Entries that are not classes are passed over and do not count towards the cylinder limit.
    if (!entry || !entry->IsClass()) continue;
    if (params.cylinders.size() >= PathGraphCarveParams::kMaxCylinders) {
      EngineLog(kLogWarning, kCarveLogChannel, "%s: more than %zu cylinders; the rest are ignored",
                cylindric->GetContext().CStr(), PathGraphCarveParams::kMaxCylinders);
      // Leaving the loop here means the warning appears once, not for each surplus entry.
      break;
    }
    CarveCylinder cylinder;
    cylinder.radius = ReadCarveFloat(*entry, "radius", cylinder.radius, kMostSize);
    cylinder.height = ReadCarveFloat(*entry, "height", cylinder.height, kMostSize);
    cylinder.center = ReadCenter(*entry);
    params.cylinders.push_back(cylinder);
  }
  return params;
}

}  // namespace zrn
