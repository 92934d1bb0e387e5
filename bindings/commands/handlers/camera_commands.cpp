/*
 * Runs the script commands that make, aim and commit cameras, switch the view, put effects on it
 * and shake it. A camera handler turns its operand into a CameraHolder through CameraOf and does
 * nothing when that yields null. Positions, targets and focus reach the holder through paired
 * SetCamera... and PrepareCamera... calls, with Commit and CommitPrepared as separate steps that
 * take a time. Night vision, thermal view, the camera list and shake sources live in the world's
 * ScriptView(), so they need a world; the shake settings are shared and do not.
 */
#include "bindings/commands/handlers/camera_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "core/diagnostics.h"
#include "core/math/matrix3.h"
#include "entities/camera_construct.h"
#include "entities/camera_holder.h"
#include "entities/entity_ai.h"
#include "world/camera_effect.h"
#include "world/camera_effects.h"
#include "world/camera_state.h"
#include "world/script_view_state.h"
#include "world/world.h"

namespace {

// The game mode in which any object may carry a camera effect's view.
constexpr int32_t kIntroGameMode = 2;

constexpr float kSmallestFov = 0.01f;
constexpr float kLargestFov = 10.0f;

// Null when the value refers to no camera, so callers test the result before they use it.
CameraHolder* CameraOf(const GameValue& value) { return AsCameraHolder(GameValueToWorldObject(value)); }

// Null while there is no world; the commands that write view state then leave it out without an
// error.
ScriptViewState* ViewState() {
  World* const world = GetWorld();
  return world != nullptr ? &world->ScriptView() : nullptr;
}

// Exactly `count` numbers, each finite: GEN for one that is not, as a
// setter of the camera's shakes takes none of them.
bool ReadNumbers(GameState& state, const GameArrayType& array, int count, float* out) {
  if (!CheckArraySize(state, array, count)) return false;
  for (int i = 0; i < count; ++i) {
    if (!CheckType(state, array[i], GameScalar)) return false;
    out[i] = array[i].GetScalar();
  }
  // Finiteness is a second pass, so a wrong type anywhere is reported ahead of a number that is
  // not finite: [NaN, "a", 1] ends in the type check. On false, `out` may be partly filled and
  // must not be used.
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(out[i])) {
      state.SetError(EvalGen);
      return false;
    }
  }
  return true;
}

// [distance, blur]: DIM and TYPE as named.
bool ReadFocus(GameState& state, const GameValue& value, float& distance, float& blur) {
  const GameArrayType& focus = value.GetArray();
  if (!CheckArraySize(state, focus, 2)) return false;
  // Both types are checked before either output is written, so a failed read leaves `distance` and
  // `blur` as the caller had them.
  if (!CheckType(state, focus[0], GameScalar) || !CheckType(state, focus[1], GameScalar)) return false;
  distance = focus[0].GetScalar();
  blur = focus[1].GetScalar();
  return true;
}

// The point an offset from the camera's target reaches: turned by the
// target object's heading when it looks at an object.
bool RelativePosition(GameState& state, const CameraHolder& camera, const GameValue& value, Vector3& point) {
  Vector3 offset;
  if (!GetVector3FromValue(&state, offset, value)) return false;
  // The target is read at the moment of the call, for the set and the prepared position alike. The
  // result is a fixed world point, so a target given later does not move it; scripts have to set
  // the target first.
  const CameraTarget& target = camera.SetParameters().target;
  if (const Object* const object = target.TargetObject()) {
    Matrix3 orientation;
    // Only the object's direction is taken and world up stands in for its own up vector, so a
    // target that banks does not roll the offset with it.
    orientation.SetDirectionAndUp(object->GetVisualState().Transform().orientation.Direction(),
                                  Vector3(0.0f, 1.0f, 0.0f));
    point = object->GetVisualState().Position() + orientation * offset;
  } else {
    // With no object to turn by, the offset is added along the world axes: in engine order, target
    // (100, 5, 200) and offset (0, 2, -10) give (100, 7, 190).
    point = target.position + offset;
  }
  return true;
}

float FovOf(const GameValue& value) {
  const float fov = value.GetScalar();
  // The negated test also catches NaN, which fails every comparison; written as `fov <
  // kSmallestFov` it would let NaN through, and std::min would return it. So 0 and NaN give 0.01,
  // 0.7 stays, and 25 gives 10.
  if (!(fov >= kSmallestFov)) return kSmallestFov;
  return std::min(fov, kLargestFov);
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// type added without a name here. A value outside the four gives the empty string.
const char* CameraTypeName(WorldCameraType type) {
  switch (type) {
    case WorldCameraType::kInternal:
      return "INTERNAL";
    case WorldCameraType::kGunner:
      return "GUNNER";
    case WorldCameraType::kExternal:
      return "EXTERNAL";
    case WorldCameraType::kGroup:
      return "GROUP";
  }
  return "";
}

}  // namespace

GameValue CamCreate(GameState* state, const GameValue& typeName, const GameValue& position) {
  const GameValue none = GameValueFromWorldObject(nullptr);
  Vector3 point;
  // Every refusal returns the null object, not the empty value, so a script can test the result as
  // an object in all cases.
  if (!GetWorldPosFromValue(*state, point, position)) return none;
  World* const world = GetWorld();
  if (world == nullptr) return none;
  ScriptCameraList& cameras = world->ScriptView().cameras;
  // Room is checked before anything is made, so a refused call has nothing to undo.
  if (!cameras.HasRoom()) {
    LstF("camCreate: at most %zu script cameras exist at once; no more are created", ScriptCameraList::kMaxCameras);
    return none;
  }
  const Ref<Object> made(world->NewNonAIVehicle(typeName.GetString().CStr(), "", false));
  CameraHolder* const camera = AsCameraHolder(made.Get());
  // Anything else made is let go here, and leaves nothing behind.
  if (camera == nullptr) return none;
  // Only the position is replaced; the orientation the new camera came with is kept. The move
  // comes before AddAnimal, so the world receives the camera already in its place.
  Matrix4 transform = camera->GetVisualState().Transform();
  transform.position = point;
  camera->Move(transform);
  world->AddAnimal(*camera);
  cameras.Add(*camera);
  return GameValueFromWorldObject(camera);
}

GameValue CamDestroy(GameState*, const GameValue& camera) {
  if (CameraHolder* const holder = CameraOf(camera)) holder->SetDelete();
  return GameValue();
}

// A value that is no camera gives the empty value, while a camera whose target is not an object
// gives the null object. The two results mean different things to a script.
GameValue CamTarget(GameState*, const GameValue& camera) {
  const CameraHolder* const holder = CameraOf(camera);
  if (holder == nullptr) return GameValue();
  return GameValueFromWorldObject(holder->TargetObject());
}

// No camera gives the empty value and not false, since false would say that a camera exists and
// has not finished its commit.
GameValue CamCommitted(GameState*, const GameValue& camera) {
  const CameraHolder* const holder = CameraOf(camera);
  return holder != nullptr ? GameValue(holder->IsCommitted()) : GameValue();
}

GameValue CamPreloaded(GameState*, const GameValue& camera) {
  const CameraHolder* const holder = CameraOf(camera);
  return holder != nullptr ? GameValue(holder->IsPreloaded()) : GameValue();
}

GameValue CameraOn(GameState*) {
  const World* const world = GetWorld();
  return GameValueFromWorldObject(world != nullptr ? world->GetCameraOn() : nullptr);
}

GameValue CameraViewCommand(GameState*) {
  const World* const world = GetWorld();
  if (world == nullptr) return GameValue("");
  // During a change of view the old type is reported up to and including the halfway point: a
  // blend of 0.5 still names the previous type, 0.51 the current one.
  const WorldCameraType shown =
      world->CameraTypeBlend() <= 0.5f ? world->PreviousCameraType() : world->CurrentCameraType();
  return GameValue(CameraTypeName(shown));
}

GameValue CamSetPos(GameState* state, const GameValue& camera, const GameValue& position) {
  CameraHolder* const holder = CameraOf(camera);
  Vector3 point;
  // The camera is tested first, so when it is null the position is not read and a malformed one
  // raises no error. The other position, offset and focus handlers keep the same order.
  if (holder != nullptr && GetWorldPosFromValue(*state, point, position)) holder->SetCameraPosition(point);
  return GameValue();
}

GameValue CamPreparePos(GameState* state, const GameValue& camera, const GameValue& position) {
  CameraHolder* const holder = CameraOf(camera);
  Vector3 point;
  if (holder != nullptr && GetWorldPosFromValue(*state, point, position)) holder->PrepareCameraPosition(point);
  return GameValue();
}

GameValue CamSetRelPos(GameState* state, const GameValue& camera, const GameValue& offset) {
  CameraHolder* const holder = CameraOf(camera);
  Vector3 point;
  if (holder != nullptr && RelativePosition(*state, *holder, offset, point)) holder->SetCameraPosition(point);
  return GameValue();
}

GameValue CamPrepareRelPos(GameState* state, const GameValue& camera, const GameValue& offset) {
  CameraHolder* const holder = CameraOf(camera);
  Vector3 point;
  if (holder != nullptr && RelativePosition(*state, *holder, offset, point)) holder->PrepareCameraPosition(point);
  return GameValue();
}

// A wrong size or item type is ignored without an error here, unlike in the handlers that go
// through CheckArraySize and CheckType. The script direction [0, 1, 0], north, becomes (0, 0, 1)
// in the engine.
GameValue CamSetDir(GameState*, const GameValue& camera, const GameValue& direction) {
  CameraHolder* const holder = CameraOf(camera);
  const GameArrayType& items = direction.GetArray();
  if (holder == nullptr || items.Size() != 3) return GameValue();
  for (int i = 0; i < 3; ++i) {
    if (items[i].GetType() != GameScalar) return GameValue();
  }
  // Script order (x, north, up) into the engine's (x, up, north).
  const Vector3 engine(items[0].GetScalar(), items[2].GetScalar(), items[1].GetScalar());
  // A zero vector has no direction, and normalising it would divide by zero. The bound is on the
  // squared length, so a length of 1e-20 squares to 1e-40, below the smallest normal float of
  // about 1.2e-38, and the camera keeps its direction. NaN fails the test as well.
  if (engine.SquaredSize() > std::numeric_limits<float>::min())
    holder->SetCameraDirection(engine.Normalized());
  return GameValue();
}

GameValue CamSetFov(GameState*, const GameValue& camera, const GameValue& fov) {
  if (CameraHolder* const holder = CameraOf(camera)) holder->SetCameraFov(FovOf(fov));
  return GameValue();
}

GameValue CamPrepareFov(GameState*, const GameValue& camera, const GameValue& fov) {
  if (CameraHolder* const holder = CameraOf(camera)) holder->PrepareCameraFov(fov.GetScalar());
  return GameValue();
}

GameValue CamSetFocus(GameState* state, const GameValue& camera, const GameValue& focus) {
  CameraHolder* const holder = CameraOf(camera);
  float distance = 0.0f;
  float blur = 0.0f;
  if (holder != nullptr && ReadFocus(*state, focus, distance, blur)) holder->SetCameraFocus(distance, blur);
  return GameValue();
}

GameValue CamPrepareFocus(GameState* state, const GameValue& camera, const GameValue& focus) {
  CameraHolder* const holder = CameraOf(camera);
  float distance = 0.0f;
  float blur = 0.0f;
  if (holder != nullptr && ReadFocus(*state, focus, distance, blur)) holder->PrepareCameraFocus(distance, blur);
  return GameValue();
}

GameValue CamSetTargetObject(GameState*, const GameValue& camera, const GameValue& target) {
  // A target that refers to no object is passed on as null; it does not end the command.
  if (CameraHolder* const holder = CameraOf(camera)) holder->SetCameraTargetObject(GameValueToWorldObject(target));
  return GameValue();
}

GameValue CamSetTargetPosition(GameState* state, const GameValue& camera, const GameValue& position) {
  CameraHolder* const holder = CameraOf(camera);
  Vector3 point;
  if (holder != nullptr && GetWorldPosFromValue(*state, point, position)) holder->SetCameraTargetPosition(point);
  return GameValue();
}

GameValue CamPrepareTargetObject(GameState*, const GameValue& camera, const GameValue& target) {
  if (CameraHolder* const holder = CameraOf(camera)) holder->PrepareCameraTargetObject(GameValueToWorldObject(target));
  return GameValue();
}

GameValue CamPrepareTargetPosition(GameState* state, const GameValue& camera, const GameValue& position) {
  CameraHolder* const holder = CameraOf(camera);
  Vector3 point;
  if (holder != nullptr && GetWorldPosFromValue(*state, point, position)) holder->PrepareCameraTargetPosition(point);
  return GameValue();
}

GameValue CamCommand(GameState*, const GameValue& camera, const GameValue& text) {
  if (CameraHolder* const holder = CameraOf(camera)) holder->Command(text.GetString().CStr());
  return GameValue();
}

GameValue CamCommit(GameState*, const GameValue& camera, const GameValue& time) {
  if (CameraHolder* const holder = CameraOf(camera)) holder->Commit(time.GetScalar());
  return GameValue();
}

GameValue CamCommitPrepared(GameState*, const GameValue& camera, const GameValue& time) {
  if (CameraHolder* const holder = CameraOf(camera)) holder->CommitPrepared(time.GetScalar());
  return GameValue();
}

// Works on the prepared values, not the set ones; CamPreloaded asks the same holder how the
// preload stands.
GameValue CamPreload(GameState*, const GameValue& camera, const GameValue& time) {
  if (CameraHolder* const holder = CameraOf(camera)) holder->PreloadPrepared(time.GetScalar());
  return GameValue();
}

// Accepts the command so that scripts using it run on without an error; the second operand is not
// read.
GameValue CamInertSetter(GameState*, const GameValue& camera, const GameValue&) {
  // Only the camera test: dive and bank follow the direction here.
  (void)CameraOf(camera);
  return GameValue();
}

GameValue CamConstructionSetParams(GameState* state, const GameValue& camera, const GameValue& params) {
  CameraHolder* const holder = CameraOf(camera);
  // Any other kind of camera yields null here, and the command ends before its parameters are
  // looked at.
  CameraConstruct* const construct = holder != nullptr ? holder->AsConstructionCamera() : nullptr;
  if (construct == nullptr) return GameValue();
  const GameArrayType& items = params.GetArray();
  if (!CheckArraySize(*state, items, 3)) return GameValue();
  if (!CheckType(*state, items[0], GameArray) || !CheckType(*state, items[1], GameScalar) ||
      !CheckType(*state, items[2], GameScalar)) {
    return GameValue();
  }
  const GameArrayType& centre = items[0].GetArray();
  // A malformed centre ends the command quietly, whereas a fault in the outer array is reported.
  // Nothing reaches the camera until all five numbers have been checked for type.
  if (centre.Size() != 3) return GameValue();
  for (int i = 0; i < 3; ++i) {
    if (centre[i].GetType() != GameScalar) return GameValue();
  }
  construct->SetConstructionParams(EnginePoint(centre[0].GetScalar(), centre[1].GetScalar(), centre[2].GetScalar()),
                                   items[1].GetScalar(), items[2].GetScalar());
  return GameValue();
}

GameValue SwitchCamera(GameState*, const GameValue& object, const GameValue& mode) {
  World* const world = GetWorld();
  Entity* const entity = AsWorldEntity(GameValueToWorldObject(object));
  WorldCameraType type = WorldCameraType::kInternal;
  // The mode name is looked up last and fills `type`; an unknown name leaves the view as it is, so
  // the initial kInternal is no fallback.
  if (world == nullptr || entity == nullptr || !CameraTypeFromName(mode.GetString().CStr(), type)) return GameValue();
  world->SwitchCameraTo(entity, type, true);
  return GameValue();
}

GameValue CameraEffectCommand(GameState* state, const GameValue& object, const GameValue& effect) {
  World* const world = GetWorld();
  Object* const target = GameValueToWorldObject(object);
  if (world == nullptr || target == nullptr) return GameValue();
  const GameArrayType& items = effect.GetArray();
  if (items.Size() < 2) {
    state->SetError(EvalDim, {items.Size(), 2});
    return GameValue();
  }
  // Two items set the world's current effect, exactly three feed a render target. With four or
  // more the third must still be a string, but the two-item route is taken.
  const int strings = items.Size() >= 3 ? 3 : 2;
  for (int i = 0; i < strings; ++i) {
    if (!CheckType(*state, items[i], GameString)) return GameValue();
  }
  const RString name = items[0].GetString();
  if (!CameraEffect::FindClass(name.CStr())) return GameValue();
  const int32_t position = CameraEffectPositionOf(items[1].GetString().CStr());
  if (position < 0) return GameValue();
  const bool infinite = AsCameraHolder(target) != nullptr || world->Mode() == kIntroGameMode;
  if (items.Size() != 3) {
    // The render target sources are cleared before the effect is made, so they are gone even when
    // Create yields null; the current effect stays in that case.
    world->ClearR2TSources();
    const Ref<CameraEffect> made = CameraEffect::Create(target, name.CStr(), position, infinite);
    if (made == nullptr) return GameValue();
    world->SetCameraEffect(made);
    return GameValue();
  }
  // Here the current effect is dropped first, and stays dropped whether or not a source is added
  // below.
  world->SetCameraEffect(Ref<CameraEffect>());
  const Ref<CameraEffect> made = CameraEffect::Create(target, name.CStr(), position, infinite);
  const RString renderTarget = items[2].GetString();
  // A render target that already has a source keeps it; the new effect does not replace it.
  if (made != nullptr && !renderTarget.IsEmpty() && !world->HasR2TSource(renderTarget.CStr())) {
    world->AddR2TSource(made, AsWorldEntity(target), renderTarget);
  }
  return GameValue();
}

GameValue CameraEffectEnableHUD(GameState*, const GameValue& enable) {
  World* const world = GetWorld();
  // The switch goes to the effect in force now and is not remembered: with no effect nothing
  // happens, and one set later does not get it.
  if (world != nullptr && world->CurrentCameraEffect() != nullptr) {
    world->CurrentCameraEffect()->SetShowsUI(enable.GetBool());
  }
  return GameValue();
}

GameValue PreloadCamera(GameState*, const GameValue& position) {
  // Nothing is drawn here, so there is nothing to load for the place.
  Vector3 point;
  // Reads the position without the game state, so a malformed one gives false and no script error.
  return GameValue(GetWorldPosFromValue(point, position));
}

GameValue CamUseNVG(GameState*, const GameValue& enable) {
  if (ScriptViewState* const view = ViewState()) view->nightVision = enable.GetBool();
  return GameValue();
}

GameValue SetCamUseTi(GameState* state, const GameValue& enable, const GameValue& mode) {
  // Checked before either field is written, so a wrong mode leaves the thermal view wholly
  // unchanged. The mode is rounded to a whole number, 1.6 to 2.
  if (!CheckType(*state, mode, GameScalar)) return GameValue();
  if (ScriptViewState* const view = ViewState()) {
    view->thermalImaging = enable.GetBool();
    view->thermalMode = RoundToInt(mode.GetScalar());
  }
  return GameValue();
}

namespace {

EntityAIFull* FullEntityOf(const GameValue& value) {
  Object* const object = GameValueToWorldObject(value);
  // The kind test is what makes the static_cast valid; the two must stay together.
  return object != nullptr && object->IsKindOf(NetworkObjectKind::EntityAIFull) ? static_cast<EntityAIFull*>(object)
                                                                                 : nullptr;
}

}  // namespace

GameValue CameraInterest(GameState*, const GameValue& object) {
  const EntityAIFull* const entity = FullEntityOf(object);
  // An object of another kind counts as 0, so the result is a number for every operand.
  return GameValue(entity != nullptr ? entity->GetCameraInterest() : 0.0f);
}

GameValue SetCameraInterest(GameState*, const GameValue& object, const GameValue& interest) {
  if (EntityAIFull* const entity = FullEntityOf(object)) entity->cameraInterest = interest.GetScalar();
  return GameValue();
}

GameValue AddCamShake(GameState* state, const GameValue& shake) {
  float values[3] = {};
  // All three numbers must pass before the source is added, so a bad array adds no shake at all.
  if (!ReadNumbers(*state, shake.GetArray(), 3, values)) return GameValue();
  if (ScriptViewState* const view = ViewState()) {
    view->shakes.AddSource(CameraShakeSource::kScriptKind, values[0], values[1], values[2],
                           nullptr);
  }
  return GameValue();
}

GameValue ResetCamShake(GameState*) {
  // Removes the running shakes only; the parameters and the enabled flag in
  // CameraShake::Settings() stay.
  if (ScriptViewState* const view = ViewState()) view->shakes.Clear();
  return GameValue();
}

GameValue EnableCamShake(GameState* state, const GameValue& enable) {
  if (!CheckType(*state, enable, GameBool)) return GameValue();
  // The flag belongs to the shared settings, so it is written even without a world, and sources
  // already added are not touched.
  CameraShake::Settings().enabled = enable.GetBool();
  return GameValue();
}

namespace {

// Items in order into the fields as long as each is a finite number; the
// first other item ends the command, keeping what was set.
bool SetShakeNumbers(GameState& state, const GameArrayType& items, float* const* fields, int count) {
  // A short array is allowed: [0.5, 2] sets the first two fields, leaves the others and returns
  // true. Items beyond `count` are not looked at. `fields` must hold at least `count` pointers.
  for (int i = 0; i < count && i < items.Size(); ++i) {
    if (!CheckType(state, items[i], GameScalar)) return false;
    const float value = items[i].GetScalar();
    if (!std::isfinite(value)) {
      state.SetError(EvalGen);
      return false;
    }
    *fields[i] = value;
  }
  return true;
}

}  // namespace

GameValue SetCamShakeParams(GameState* state, const GameValue& params) {
  CameraShakeSettings& settings = CameraShake::Settings();
  // The order of these pointers is the order of the items in the script's array, so moving one
  // changes what scripts set.
  float* const fields[] = {&settings.posChangeCoef, &settings.rotXChangeCoef, &settings.rotYChangeCoef,
                           &settings.rotZChangeCoef};
  const GameArrayType& items = params.GetArray();
  if (!SetShakeNumbers(*state, items, fields, 4)) return GameValue();
  // Reached only when the numbers before it were accepted. A fifth item that is no boolean is
  // reported, but the four coefficients already stored stay.
  if (items.Size() > 4 && CheckType(*state, items[4], GameBool)) settings.performLERP = items[4].GetBool();
  return GameValue();
}

GameValue SetCamShakeDefParams(GameState* state, const GameValue& params) {
  CameraShakeSettings& s = CameraShake::Settings();
  float* const fields[] = {&s.defaultPower,     &s.defaultDuration, &s.defaultMaxDistance,
                           &s.defaultFrequency, &s.defaultMinSpeed, &s.defaultMinMass,
                           &s.defaultCaliberCoefPlayerHit, &s.defaultCaliberCoefWeaponFire,
                           &s.defaultPassingVehicleCoef};
  // The result is not needed, as nothing follows the numbers. An array of three sets the default
  // power, duration and largest distance and leaves the other six alone.
  SetShakeNumbers(*state, params.GetArray(), fields, 9);
  return GameValue();
}
