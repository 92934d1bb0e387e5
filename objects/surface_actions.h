#pragma once
// The scripted actions a terrain surface offers ("CfgSurfaceActions",
// keyed by the lower-cased surface name): tested and run without an object,
// with "this" the surface's name and "_pos" the [x, z] of the place the
// player points at. They carry the action type 98 and their own bytes: the
// surface name, the index in the surface's list and the position.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/manager/input_steppable.h"
#include "objects/object_actions.h"

class Object;

inline constexpr int32_t kSurfaceActionType = 98;
// How far, over the ground, the pointed place may be from the person.
inline constexpr float kSurfaceActionReach = 2.0f;
// Longer surface names than this are no surface of the table (the bytes
// of a request come from a player).
inline constexpr size_t kMaxSurfaceNameLength = 1024;

struct SurfaceActionParams {
  std::string surface;
  int32_t index = -1;
  Vector3 position;
};

// The bytes: the name's length (4 bytes) and its bytes, the index (4
// bytes) and the position (three floats), each little endian; no target.
InputAction MakeSurfaceAction(const std::string& surface, int32_t index, const Vector3& at);
// What a surface action's bytes hold; none for another type, for bytes
// that are not exactly that form, or for a name beyond the cap.
std::optional<SurfaceActionParams> ReadSurfaceAction(const InputAction& action);

// The surface's actions whose condition holds now for the person at the
// position, in the list's order ("_name" is "SurfaceAction").
void GetSurfaceActions(const std::string& surface, Object* person, const Vector3& at,
                       std::vector<ObjectActionOffer>& out);
// The entry's display name twice; false for another type or an entry the
// surface does not have.
bool GetSurfaceActionTexts(const InputAction& action, AutoArray<RString>& texts);
// Runs the entry's statement for the person ("_name" is the entry's name);
// false when there is no such entry.
bool ExecuteSurfaceAction(const InputAction& action, Object* person);
// Whether the entry exists and its condition holds for the person now.
bool SurfaceActionAllowed(const InputAction& action, Object* person);
