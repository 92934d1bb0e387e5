#include <cmath>

#include "config/param_archive.h"
#include "entities/archive_defaults.h"
#include "vehicles/aircraft/helicopter_auto.h"

namespace helicopter_messages {
namespace {

constexpr int32_t kReducedArchiveBits = 0x10000;

bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == kReducedArchiveBits; }

// An entry by name from the table that is not written when it holds the
// default and reads as the default when missing.
LSError SerializeNamed(ParamArchive& archive, const char* name, int32_t& value, int32_t fallback,
                       const EnumName* names) {
  if (archive.GetArVersion() < 1) {
    if (archive.IsLoading()) value = fallback;
    return LSOK;
  }
  if (archive.IsSaving() && value == fallback) return LSOK;
  if (archive.IsLoading() && !archive.Exists(name)) {
    if (archive.GetPass() == 1) value = fallback;
    return LSOK;
  }
  return archive.SerializeEnum(name, value, 1, names);
}

}  // namespace
}  // namespace helicopter_messages

// --- the save --------------------------------------------------------------------------------------

LSError HelicopterAuto::Serialize(ParamArchive& archive) {
  using namespace helicopter_messages;
  if (const LSError error = Helicopter::Serialize(archive); error != LSOK) return error;
  if (ReducedArchive(archive)) return LSOK;
  if (const LSError error = SerializeWithDefault(archive, "defPilotHeight", defPilotHeight, 50.0f); error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeWithDefault(archive, "_pilotHeight", pilotHeight, 2.5f); error != LSOK) {
    return error;
  }
  const Vector3 zero(0.0f, 0.0f, 0.0f);
  if (const LSError error = SerializeWithDefault(archive, "_pilotSpeed", pilotSpeed, zero); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "_stopPosition", stopPosition, zero); error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeNamed(archive, "stopMode", stopMode, kStopNone, GetStopModeNames());
      error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeNamed(archive, "state", state, kNear, StateNames()); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "hoveringAutopilot", hoveringAutopilot, false);
      error != LSOK) {
    return error;
  }
  if (archive.IsLoading()) {
    // A save is outside input.
    if (!std::isfinite(defPilotHeight)) defPilotHeight = 50.0f;
    if (!std::isfinite(pilotHeight)) pilotHeight = 2.5f;
    if (!pilotSpeed.IsFinite()) pilotSpeed = zero;
    if (!stopPosition.IsFinite()) stopPosition = zero;
    if (stopMode < kStopNone || stopMode > kStopGetOut) stopMode = kStopNone;
    if (state < kFar || state > kReached) state = kNear;
  }
  return LSOK;
}
