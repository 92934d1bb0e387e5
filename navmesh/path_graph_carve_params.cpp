#include "navmesh/path_graph_carve_params.h"

#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "src/system/engine_log.h"

namespace zrn {

namespace {

constexpr uint32_t kCarveLogChannel = 32;

ParamEntryPtr ValueEntry(const ParamEntry& entry, const char* name) {
  ParamEntryPtr value = entry.FindEntry(name);
  if (!value || value->IsClass() || value->IsArray()) return {};
  return value;
}

bool ReadCarveBool(const ParamEntry& entry, const char* name, bool fallback) {
  const ParamEntryPtr value = ValueEntry(entry, name);
  return value ? value->GetBool() : fallback;
}

// A finite number at or above the floor, else the fallback with a line.
float ReadCarveFloat(const ParamEntry& entry, const char* name, float fallback, float floor) {
  const ParamEntryPtr value = ValueEntry(entry, name);
  if (!value) return fallback;
  const float read = value->GetFloat();
  if (std::isfinite(read) && read >= floor) return read;
  EngineLog(kLogWarning, kCarveLogChannel, "%s must be a number of at least %g; %g is used",
            value->GetContext().CStr(), static_cast<double>(floor), static_cast<double>(fallback));
  return fallback;
}

Vector3 ReadCenter(const ParamEntry& cylinder) {
  Vector3 center;
  const ParamEntryPtr array = cylinder.FindEntry("center");
  if (!array || !array->IsArray()) return center;
  const int size = array->GetSize();
  for (int i = 0; i < size && i < 3; ++i) {
    const IParamArrayValue& item = array->GetItem(i);
    const float value = item.IsArrayValue() ? NAN : item.GetFloat();
    if (!std::isfinite(value)) {
      EngineLog(kLogWarning, kCarveLogChannel, "%s[%d] is not a number; 0 is used", array->GetContext().CStr(), i);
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
  params.timeToStationary = ReadCarveFloat(typeClass, "timeToStationary", params.timeToStationary, 0.0f);
  params.moveThreshold = ReadCarveFloat(typeClass, "moveThreshold", params.moveThreshold, 0.0f);
  const ParamEntryPtr shapes = typeClass.FindEntry("Shapes");
  if (!shapes || !shapes->IsClass()) return params;
  const ParamEntryPtr cylindric = shapes->FindEntry("Cylindric");
  if (!cylindric || !cylindric->IsClass()) return params;
  const int count = cylindric->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr entry = cylindric->GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    if (params.cylinders.size() >= PathGraphCarveParams::kMaxCylinders) {
      EngineLog(kLogWarning, kCarveLogChannel, "%s: more than %zu cylinders; the rest are ignored",
                cylindric->GetContext().CStr(), PathGraphCarveParams::kMaxCylinders);
      break;
    }
    CarveCylinder cylinder;
    cylinder.radius = ReadCarveFloat(*entry, "radius", cylinder.radius, 0.0f);
    cylinder.height = ReadCarveFloat(*entry, "height", cylinder.height, 0.0f);
    cylinder.center = ReadCenter(*entry);
    params.cylinders.push_back(cylinder);
  }
  return params;
}

}  // namespace zrn
