/*
 * Answers script calls about vehicles, the world's date and sky, players, materials, camera
 * effects, and the selections and vertices of model levels. A handler casts self or an argument to
 * the class it needs, asks the engine and writes the answer into the result or into out arguments.
 * Where the object or the world is missing, the usual answer is zero, an empty text or no action,
 * so a script cannot always tell a missing object from a real zero. Index errors are reported as
 * well as answered with zero.
 */
#include "bindings/scripting/item_vehicle_world_natives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "entities/entity.h"
#include "entities/entity_visual_state.h"
#include "bindings/scripting/inventory_operations.h"
#include "bindings/scripting/native_arguments.h"
#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/native_errors.h"
#include "bindings/scripting/object_casts.h"
#include "bindings/scripting/object_class_natives.h"
#include "bindings/scripting/shared_natives.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_link.h"
#include "src/script/containers/container_instances.h"
#include "src/script/classes/native_args.h"
#include "src/base_world/landscape.h"
#include "world/camera_effect.h"
#include "world/camera_post_process.h"
#include "world/world.h"
#include "world/world_materials.h"
#include "world/world_scene.h"

namespace game {

using zrn::native_args::Int;
using zrn::native_args::OutInt;
using zrn::native_args::ResultFloat;
using zrn::native_args::ResultInt;
using zrn::native_args::ResultVector;

namespace item_vehicle_world_natives {

// An hour has 3600 seconds and a kilometre 1000 metres, so 10 metres per second become 36
// kilometres per hour.
constexpr float kKilometresPerHourPerMetrePerSecond = 3.6f;
// The moon's light fades out as it rises from just below the horizon.
constexpr float kMoonFadeLow = -0.07f;
constexpr float kMoonFadeHigh = 0.006f;
// The inverse of the fade's width: 1 / (0.006 + 0.07) = 1 / 0.076 = 13.157895. Changing either
// limit means changing this too, or the fade will jump at its upper end.
constexpr float kMoonFadeScale = 13.157895f;

// Any Entity passes this cast, not just vehicles, so the Vehicles() calls that follow have to deal
// with entities of other kinds.
Entity* VehicleOf(zrn::Instance* self) {
  return dynamic_cast<Entity*>(self);
}

// An argument that offers no place to write is skipped, and the others are still filled.
void StoreOut(void** arguments, int n, int32_t value) {
  if (int32_t* const out = OutInt(arguments, n)) *out = value;
}

void ResultFluid(zrn::Instance* self, zrn::Variable* result, VehicleOperations::Fluid fluid) {
  Entity* const vehicle = VehicleOf(self);
  ResultFloat(result, vehicle != nullptr ? Vehicles().FluidFraction(*vehicle, fluid) : 0.0f);
}

}  // namespace item_vehicle_world_natives

// CarSpeed is asked first and its value keeps its sign. Otherwise the speed along the model's own
// z axis is used without its sign, so -5 metres per second reads as 18 kilometres per hour.
float SpeedometerValue(Entity& vehicle) {
  float speed = 0.0f;
  if (Vehicles().CarSpeed(vehicle, speed))
    return speed * item_vehicle_world_natives::kKilometresPerHourPerMetrePerSecond;
  return std::fabs(vehicle.CurrentState().ModelSpeed().z) *
         item_vehicle_world_natives::kKilometresPerHourPerMetrePerSecond;
}

// Turns a position in the selection's list into the vertex index stored there. With the list 4, 7,
// 9, index 1 gives 7 and index 3 reports an error and gives 0. Since 0 can also be a real vertex
// index, the error is the only sign of a bad one.
int32_t SelectionVertexIndex(const NamedSelection& selection, int32_t index) {
  const int32_t count = selection.Points().Size();
  if (index < 0 || index >= count) {
    NativeIndexError("Selection::GetLODVertexIndex", index, count);
    return 0;
  }
  return selection.Points().Indices()[index];
}

Vector3 LevelVertexPosition(const Shape& level, int32_t index) {
  const VertexTableData* const data = level.Data();
  // A level without vertex data counts as having no positions, so each index is out of range and
  // the data is not touched below.
  const int32_t count = data != nullptr ? data->positions.Size() : 0;
  if (index < 0 || index >= count) {
    NativeIndexError("LOD::GetVertexPosition", index, count);
    return Vector3{};
  }
  return data->positions[index];
}

void TransportAudible(zrn::Instance* self, void**, zrn::Variable* result) {
  Entity* const vehicle = item_vehicle_world_natives::VehicleOf(self);
  // The louder of the two is taken and they are not added: 3 and 5 give 5.
  const float audible = vehicle != nullptr ? std::max(Vehicles().MovementNoise(*vehicle),
                                                      Vehicles().Audibility(*vehicle))
                                           : 0.0f;
  ResultFloat(result, audible);
}

void TransportGetRPM(zrn::Instance* self, void**, zrn::Variable* result) {
  Entity* const vehicle = item_vehicle_world_natives::VehicleOf(self);
  float rpm = 0.0f;
  const bool engine = vehicle != nullptr && Vehicles().EngineRpm(*vehicle, rpm);
  // The result is in thousands of revolutions, so 2500 gives 2.5. Without a vehicle, or when
  // EngineRpm answers false, it is 0.
  ResultFloat(result, engine ? rpm * 0.001f : 0.0f);
}

void TransportGetSpeedometerValue(zrn::Instance* self, void**, zrn::Variable* result) {
  Entity* const vehicle = item_vehicle_world_natives::VehicleOf(self);
  ResultFloat(result, vehicle != nullptr ? SpeedometerValue(*vehicle) : 0.0f);
}

void TankOrCarGetMinRPM(zrn::Instance* self, void**, zrn::Variable* result) {
  Entity* const vehicle = item_vehicle_world_natives::VehicleOf(self);
  // Passed on as MinRpm gives it, without the factor of 0.001 that TransportGetRPM applies; the
  // maximum below is treated the same way.
  ResultFloat(result, vehicle != nullptr ? Vehicles().MinRpm(*vehicle) : 0.0f);
}

void TankOrCarGetMaxRPM(zrn::Instance* self, void**, zrn::Variable* result) {
  Entity* const vehicle = item_vehicle_world_natives::VehicleOf(self);
  ResultFloat(result, vehicle != nullptr ? Vehicles().MaxRpm(*vehicle) : 0.0f);
}

void TankOrCarGetEngagedGear(zrn::Instance* self, void**, zrn::Variable* result) {
  Entity* const vehicle = item_vehicle_world_natives::VehicleOf(self);
  ResultInt(result, vehicle != nullptr ? Vehicles().EngagedGear(*vehicle) : 0);
}

void TankOrCarGetBrakeFluidFraction(zrn::Instance* self, void**, zrn::Variable* result) {
  item_vehicle_world_natives::ResultFluid(self, result, VehicleOperations::Fluid::kBrakeFluid);
}

void TankOrCarGetOilFraction(zrn::Instance* self, void**, zrn::Variable* result) {
  item_vehicle_world_natives::ResultFluid(self, result, VehicleOperations::Fluid::kOil);
}

void TankOrCarGetCoolantFraction(zrn::Instance* self, void**, zrn::Variable* result) {
  item_vehicle_world_natives::ResultFluid(self, result, VehicleOperations::Fluid::kCoolant);
}

void TankOrCarGetElectricPowerFraction(zrn::Instance* self, void**, zrn::Variable* result) {
  item_vehicle_world_natives::ResultFluid(self, result, VehicleOperations::Fluid::kElectricPower);
}

void WorldGetDate(zrn::Instance*, void** arguments, zrn::Variable*) {
  // The values start at zero so that the out arguments receive defined numbers whatever the call
  // below fills in.
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  GetGameDateTime(year, month, day, hour, minute);
  item_vehicle_world_natives::StoreOut(arguments, 0, year);
  item_vehicle_world_natives::StoreOut(arguments, 1, month);
  item_vehicle_world_natives::StoreOut(arguments, 2, day);
  item_vehicle_world_natives::StoreOut(arguments, 3, hour);
  item_vehicle_world_natives::StoreOut(arguments, 4, minute);
}

void WorldGetLongitude(zrn::Instance*, void**, zrn::Variable* result) {
  const World* const world = GetWorld();
  ResultFloat(result, world != nullptr ? world->Longitude() : 0.0f);
}

void WorldGetLatitude(zrn::Instance*, void**, zrn::Variable* result) {
  const World* const world = GetWorld();
  ResultFloat(result, world != nullptr ? world->Latitude() : 0.0f);
}

void WorldSetDate(zrn::Instance*, void** arguments, zrn::Variable*) {
  if (World* const world = GetWorld()) {
    // The five values go on in argument order with no range check here.
    world->SetDate(Int(arguments, 0), Int(arguments, 1), Int(arguments, 2), Int(arguments, 3),
                   Int(arguments, 4));
  }
}

// Combines how far sun and moon stand apart with a fade by the moon's height. When SunMoonState
// has no answer the intensity stays 0.
void WorldGetMoonIntensity(zrn::Instance*, void**, zrn::Variable* result) {
  Vector3 sun;
  Vector3 moon;
  float sunOrMoon = 0.0f;
  float intensity = 0.0f;
  if (TheWorldScene().SunMoonState(sun, moon, sunOrMoon)) {
    float fade = 1.0f;
    if (moon.y > item_vehicle_world_natives::kMoonFadeHigh) {
      fade = 0.0f;
    } else if (moon.y >= item_vehicle_world_natives::kMoonFadeLow) {
      // Falls evenly from 1 at y = -0.07 to 0 at y = 0.006, so it meets the branches on both sides
      // without a step. At y = -0.032 it is 1 - 0.038 * 13.157895, which is 0.5.
      fade = 1.0f - (moon.y - item_vehicle_world_natives::kMoonFadeLow) *
                        item_vehicle_world_natives::kMoonFadeScale;
    }
    // For unit vectors, opposite directions have a dot product of -1 and give 1, a right angle
    // gives 0.5 and equal directions give 0, before the fade is applied.
    intensity = (1.0f - sun.Dot(moon)) * 0.5f * fade;
  }
  ResultFloat(result, intensity);
}

void WorldGetSunOrMoon(zrn::Instance*, void**, zrn::Variable* result) {
  // Sun and moon are needed only to make the call; the third value is the answer.
  Vector3 sun;
  Vector3 moon;
  float sunOrMoon = 0.0f;
  ResultFloat(result, TheWorldScene().SunMoonState(sun, moon, sunOrMoon) ? sunOrMoon : 0.0f);
}

void WorldGetPlayerList(zrn::Instance*, void** arguments, zrn::Variable*) {
  zrn::BaseScriptedArray* const players = ArgContainer(arguments, 0);
  // Only an array of managed objects takes tracked references.
  if (players == nullptr ||
      players->InstantiationId() != zrn::ScriptArrayOfManaged::kId)
    return;
  // Cleared before the world is looked up, so without a world the script gets an empty list and
  // not the players of an earlier call.
  players->Clear();
  const World* const world = GetWorld();
  if (world == nullptr) return;
  // The counted references keep the persons alive while the script array is being filled.
  std::vector<Ref<Entity>> persons;
  world->GetPlayerPersons(persons);
  for (const Ref<Entity>& person : persons) {
    // The array takes the instance and keeps a reference to its tracker.
    zrn::Instance* instance = person.Get();
    players->Insert(&instance);
  }
}

void WorldGetMaterial(zrn::Instance*, void** arguments, zrn::Variable* result) {
  // This handler writes to the result directly instead of through a Result helper, so it must test
  // the pointer itself.
  if (result == nullptr) return;
  // The scripts hold a material as a plain reference; a result declared
  // counted gets nothing rather than a pointer read as a tracker.
  result->value.p = nullptr;
  if (zrn::VarType::IsStrongClassRef(*result)) return;
  result->value.p = GetWorldMaterial(zrn::native_args::Text(arguments, 0));
}

void WorldSetCameraPostProcessEffect(zrn::Instance*, void** arguments, zrn::Variable*) {
  const CameraPostProcessResult bound =
      SetCameraPostProcessEffect(zrn::GetLandscape(), Int(arguments, 0), Int(arguments, 1),
                                 zrn::native_args::Text(arguments, 2), zrn::native_args::Text(arguments, 3));
  // Of the outcomes the call can have, this is the one reported to the script; others pass without
  // a message.
  if (bound == CameraPostProcessResult::kPathTooLong) {
    NativeError("SetCameraPostProcessEffect", "material path longer than 250 characters");
  }
}

void WorldSetCameraEffect(zrn::Instance*, void** arguments, zrn::Variable*) {
  World* const world = GetWorld();
  if (world == nullptr) return;
  NetworkObject* const target = CastToObjectKind(zrn::native_args::Object(arguments, 0), NetworkObjectKind::Object);
  // A null target is allowed: the effect is then created without an object. The conversion is made
  // only for a target that passed the cast to the Object kind.
  Object* const object = target != nullptr ? NetworkObjectToObject(target) : nullptr;
  world->SetCameraEffect(CameraEffect::Create(object, zrn::native_args::Text(arguments, 1), Int(arguments, 2),
                                              Int(arguments, 3) != 0));
}

void SelectionGetVertexCount(zrn::Instance* self, void**, zrn::Variable* result) {
  int32_t count = 0;
  // Two classes can stand behind a selection: one counts its points, the other carries a stored
  // count. Any other object gives 0.
  if (const auto* const selection = dynamic_cast<const NamedSelection*>(self)) {
    count = selection->Points().Size();
  } else if (const auto* const made = dynamic_cast<const SelectionNative*>(self)) {
    count = made->vertexCount;
  }
  ResultInt(result, count);
}

void SelectionGetLODVertexIndex(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const auto* const selection = dynamic_cast<const NamedSelection*>(self);
  // Only a NamedSelection has indices to give. For the other kind of selection the answer is 0
  // with no error, even though its vertex count may be above zero.
  ResultInt(result, selection != nullptr ? SelectionVertexIndex(*selection, Int(arguments, 0)) : 0);
}

void SelectionGetName(zrn::Instance* self, void**, zrn::Variable* result) {
  const auto* const selection = dynamic_cast<const NamedSelection*>(self);
  // The name itself may also be null, so the text is tested again before it becomes the result.
  const char* const name = selection != nullptr ? selection->GetName().CStr() : nullptr;
  zrn::native_args::ResultText(result, name != nullptr ? name : "");
}

void LevelGetSelectionCount(zrn::Instance* self, void**, zrn::Variable* result) {
  const auto* const level = dynamic_cast<const Shape*>(self);
  ResultInt(result, level != nullptr ? level->namedSelections.Size() : 0);
}

void LevelGetSelections(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  zrn::BaseScriptedArray* const array = ArgContainer(arguments, 0);
  // An array of another element type is left untouched and answered with false, since what is
  // inserted below are pointers to class instances.
  if (array == nullptr || array->InstantiationId() != zrn::ScriptArrayOfClass::kId) {
    ResultBool(result, false);
    return;
  }
  array->Clear();
  // If self is not a level, the array has already been emptied and the answer is still true.
  if (auto* const level = dynamic_cast<Shape*>(self)) {
    for (int32_t n = 0; n < level->namedSelections.Size(); ++n) {
      // This points at the level's own element and is no copy, so it holds only while the level
      // lives and namedSelections keeps the element in place.
      zrn::Instance* const cell = &level->namedSelections[n];
      array->Insert(&cell);
    }
  }
  ResultBool(result, true);
}

void LevelGetName(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const auto* const object = dynamic_cast<const ::Object*>(zrn::native_args::Object(arguments, 0));
  // Both the shape and the level may be null here, so ModelLevelName has to accept either.
  zrn::native_args::ResultText(
      result, ModelLevelName(object != nullptr ? object->GetShape() : nullptr,
                             dynamic_cast<const Shape*>(self)));
}

void LevelGetVertexPosition(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const auto* const level = dynamic_cast<const Shape*>(self);
  // A missing level gives the zero vector silently, while a bad index gives the same vector after
  // reporting an error.
  const Vector3 position =
      level != nullptr ? LevelVertexPosition(*level, Int(arguments, 0)) : Vector3{};
  const float xyz[3] = {position.x, position.y, position.z};
  ResultVector(result, xyz);
}

}  // namespace game
