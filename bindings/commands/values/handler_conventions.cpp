#include "bindings/commands/values/handler_conventions.h"

#include <climits>
#include <cmath>
#include <utility>

#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/script_surface_heights.h"
#include "bindings/commands/values/script_team_members.h"
#include "world/world_network.h"

namespace {

// The datum of a live value of the type, else null.
template <typename Data>
const Data* DataOf(const GameValue& value, const GameType& type) {
  if (value.IsNilOrEmpty() || value.GetType() != type) return nullptr;
  return static_cast<const Data*>(value.GetData());
}

float SurfaceUnder(const Vector3& point) {
  return TheScriptSurfaceHeights().SurfaceYAboveWater(point.x, point.z);
}

// Elements from first on must be numbers; TYPE for the first that is not.
bool ElementsAreNumbers(GameState* state, const GameArrayType& elements, int count) {
  for (int i = 0; i < count; ++i) {
    if (elements[i].IsInlineScalar() || elements[i].GetType() == GameScalar) continue;
    if (state != nullptr) state->TypeError(GameScalar, elements[i].GetType());
    return false;
  }
  return true;
}

}  // namespace

ScriptGameObject* GameValueToEntityAI(const GameValue& value) {
  const GameDataObject* const data = DataOf<GameDataObject>(value, GameObject);
  ScriptObject* const object = data != nullptr ? data->GetObject() : nullptr;
  return object != nullptr ? TheScriptObjectClasses().AsGameObject(*object) : nullptr;
}

ScriptTeamMember* GameValueToTeamMember(const GameValue& value) {
  const GameDataTeamMember* const data = DataOf<GameDataTeamMember>(value, GameTeamMember);
  ScriptTeamMember* const member = data != nullptr ? data->GetMember() : nullptr;
  return member != nullptr ? TheScriptTeamMembers().AsAITeamMember(*member) : nullptr;
}

ScriptNetworkId GameValueNetworkId(const GameValue& value) {
  const GameDataObject* const data = DataOf<GameDataObject>(value, GameObject);
  const ScriptObject* const object = data != nullptr ? data->GetObject() : nullptr;
  return object != nullptr ? object->GetNetworkId() : ScriptNetworkId{};
}

GameValue GameValueFromObject(ScriptObject* object) {
  return GameValueExt(object);
}

namespace handler_conventions {

// An array of two or three numbers [x, north, height]; the height 0 when
// left out.
bool ArrayPosition(GameState* state, const GameValue& value, Vector3& point) {
  const GameArrayType& elements = value.GetArray();
  const int count = elements.Size();
  if (count != 2 && count != 3) {
    if (state != nullptr) state->SetError(EvalDim, {count, 3});
    return false;
  }
  if (!ElementsAreNumbers(state, elements, count)) return false;
  const float height = count == 3 ? elements[2].GetScalar() : 0.0f;
  point = EnginePoint(elements[0].GetScalar(), elements[1].GetScalar(), height);
  return true;
}

// Where an object stands, above sea level; false for anything but an object
// with an entity behind it, and TYPE (array expected) for a value that is
// no object.
bool ObjectPosition(GameState* state, const GameValue& value, Vector3& point) {
  if (const ScriptGameObject* const object = GameValueToEntityAI(value)) {
    point = object->VisualPosition();
    return true;
  }
  if (state != nullptr) state->TypeError(GameArray, value.GetType());
  return false;
}

}  // namespace handler_conventions

// Positions are read on nearly every script step that touches the world:
// the type is asked once, and an array is never an object.
bool GetPosFromValue(GameState* state, Vector3& point, const GameValue& value) {
  if (value.GetType() == GameArray) return handler_conventions::ArrayPosition(state, value, point);
  if (!handler_conventions::ObjectPosition(state, value, point)) return false;
  point.y -= SurfaceUnder(point);
  return true;
}

bool GetWorldPosFromValue(GameState& state, Vector3& point, const GameValue& value) {
  if (value.GetType() != GameArray) return handler_conventions::ObjectPosition(&state, value, point);
  if (!handler_conventions::ArrayPosition(&state, value, point)) return false;
  point.y += SurfaceUnder(point);
  return true;
}

bool GetWorldPosFromValue(Vector3& point, const GameValue& value) {
  if (value.GetType() != GameArray) return handler_conventions::ObjectPosition(nullptr, value, point);
  if (!handler_conventions::ArrayPosition(nullptr, value, point)) return false;
  point.y += SurfaceUnder(point);
  return true;
}

bool GetVector3FromValue(GameState* state, Vector3& point, const GameValue& value) {
  if (value.GetType() != GameArray) return false;
  const GameArrayType& elements = value.GetArray();
  if (elements.Size() != 3) {
    if (state != nullptr) state->SetError(EvalDim, {elements.Size(), 3});
    return false;
  }
  if (!ElementsAreNumbers(state, elements, 3)) return false;
  point = EnginePoint(elements[0].GetScalar(), elements[1].GetScalar(), elements[2].GetScalar());
  return true;
}

bool CheckArraySize(GameState& state, const GameArrayType& array, int expected) {
  if (array.Size() == expected) return true;
  state.SetError(EvalDim, {array.Size(), expected});
  return false;
}

bool ReportTypeMismatch(GameState& state, const GameValue& value, const GameType& expected) {
  state.TypeError(expected, value.GetType());
  return false;
}

bool CheckServerRole(GameState& state, const char* text) {
  if (TheWorldNetwork().IsServer()) return true;
  state.AccessError(text);
  return false;
}

int32_t RoundToInt(float value) {
  const float rounded = std::nearbyint(value);
  // Out of range and not-a-number saturate instead of being undefined.
  if (!(rounded > static_cast<float>(INT32_MIN))) return rounded != rounded ? 0 : INT32_MIN;
  if (rounded >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(rounded);
}

GameValue ScriptPosition(const Vector3& point) {
  GameArrayType elements;
  elements.Realloc(3);
  elements.Add(GameValue(point.x));
  elements.Add(GameValue(point.z));
  elements.Add(GameValue(point.y));
  return GameValue(std::move(elements));
}
