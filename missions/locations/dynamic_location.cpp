/*
 * Saves and loads a script location together with its own variables, the base members first.
 */
#include "missions/locations/dynamic_location.h"

#include "config/param_archive.h"
#include "exprscript/game_state.h"

DynamicLocation::DynamicLocation() = default;

DynamicLocation::DynamicLocation(const char* typeName, const Vector3& at, float halfA, float halfB)
    : Location(typeName, at, halfA, halfB) {}

LSError DynamicLocation::Serialize(ParamArchive& archive) {
  if (const LSError error = Location::Serialize(archive); error != LSOK) return error;
  void* const previous = archive.SetParam(&GlobalGameState(), kArchiveGameStateParam);
  const LSError result = variables_.Serialize(archive);
  // Runs before the result is checked, so a failed variable load also leaves the archive with its
  // earlier context.
  archive.SetParam(previous, kArchiveGameStateParam);
  return result;
}
