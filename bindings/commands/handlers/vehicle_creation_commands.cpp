/*
 * Turns script values into entities placed in the world, and moves or deletes entities that are
 * already there. Commands that take a placement record resolve it through PlacementFromRecord,
 * which reads the position, may swap in a marker and then scatters the point. The commands making
 * vehicles and agents pass their point to Create, which checks it, holds it inside the world and
 * calls the shared mission creation; mines are built from a shot instead. Creation and the
 * finishing steps go through TheScriptVehicleCreation, so they follow whatever
 * InstallScriptVehicleCreation set last.
 */
#include "bindings/commands/handlers/vehicle_creation_commands.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "bindings/commands/handlers/object_command_seams.h"
#include "bindings/commands/handlers/object_placement.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/script_surface_heights.h"
#include "missions/vehicle_creation.h"
#include "objects/object.h"
#include "world/mission_markers.h"

namespace vehicle_creation_commands {
namespace {

// Not owned: nothing here deletes it, so an installed object must outlive its installation.
missions::VehicleCreationWorld* installed = nullptr;

// What the creation options of a command are.
struct CreationOptions {
  bool localOnly = false;
  // CreateAgent clears this and takes the finishing steps itself, as it must see first whether it
  // got a person.
  bool finish = true;
  bool refuseBrains = true;
  bool keepHeight = false;
  missions::PlacementSpecial special = missions::PlacementSpecial::kNone;
};

constexpr int kRecordSize = 5;
constexpr int kMineRecordSize = 4;

// Matches without regard to case, so "fly" gives kFly. An unknown word falls through to kNone
// without an error, the same as "NONE".
missions::PlacementSpecial SpecialNamed(const char* name) {
  struct Named {
    const char* name;
    missions::PlacementSpecial special;
  };
  static constexpr Named kSpecials[] = {
      {"NONE", missions::PlacementSpecial::kNone},
      {"CARGO", missions::PlacementSpecial::kCargo},
      {"FLY", missions::PlacementSpecial::kFly},
      {"FORM", missions::PlacementSpecial::kForm},
      {"CAN_COLLIDE", missions::PlacementSpecial::kCanCollide},
  };
  for (const Named& entry : kSpecials) {
    if (strcasecmp(entry.name, name) == 0) return entry.special;
  }
  return missions::PlacementSpecial::kNone;
}

bool IsFinite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float SurfaceAboveWater(float x, float z) {
  return TheScriptSurfaceHeights().SurfaceYAboveWater(x, z);
}

// The point of a marker drawn from the list: r (n + 1) - 0.5 to the nearest
// index, the last one taking what lies above it. A name the mission does
// not list keeps the point.
void PickMarker(const GameArrayType& names, Vector3& point) {
  const int count = names.Size();
  // With two names a draw of 0.2 gives 0.1 and index 0, 0.5 gives index 1, and 0.9 gives 2.2,
  // rounded to 2 and clamped to 1. The caller must pass at least one name, as the clamp needs an
  // upper bound that is not below zero.
  const int drawn = RoundToInt(RandomFloat() * static_cast<float>(count + 1) - 0.5f);
  const int index = std::clamp(drawn, 0, count - 1);
  MissionMarkers& markers = TheMissionMarkers();
  const int found = markers.FindNoCase(names[index].GetString().CStr());
  if (found >= 0) point = markers[found].position;
}

// A uniform draw inside the disc of the radius.
void Scatter(float radius, float& ox, float& oz) {
  const float squared = radius * radius;
  // Draws from the enclosing square and throws away the corners, which keeps the spread even over
  // the disc. For radius 10, the offsets 9 and 8 give 145, above 100, and are drawn again; 6 and 4
  // give 52 and are kept. Radius 0 ends after one pass with no offset.
  do {
    ox = (2.0f * RandomFloat() - 1.0f) * radius;
    oz = (2.0f * RandomFloat() - 1.0f) * radius;
  } while (ox * ox + oz * oz > squared);
}

// Creates the entity of the type at the point with the options every
// command shares: placed on the surface, the navigation updated, oriented
// by default; the rest as the command asks.
Object* Create(GameState& state, const char* typeName, const Vector3& at,
               const CreationOptions& options) {
  // Tested before the point is brought inside the world, so a NaN or an infinity reaches neither
  // that step nor the creation.
  if (!IsFinite(at)) {
    state.SetError(EvalGen);
    return nullptr;
  }
  const Vector3 point = ScriptPointInsideWorld(at);
  return missions::CreateVehicle(TheScriptVehicleCreation(), point, typeName, options.localOnly,
                                 options.finish, options.special, options.refuseBrains,
                                 options.keepHeight, Vector3(0.0f, 0.0f, 1.0f),
                                 Vector3(0.0f, 1.0f, 0.0f), false, true, true);
}

GameValue NullObject() {
  return GameValueFromWorldObject(nullptr);
}

// What deleteVehicle does: the entity's network object is destroyed and it
// leaves the World's lists and the grid.
void Remove(Object& object) {
  if (Entity* const entity = AsWorldEntity(&object)) entity->SetDelete();
}

// The type, point and special of a record [type, position, markers, radius,
// special]; false with the error reported.
bool ReadRecord(GameState& state, const GameValue& record, RString& type, Vector3& point,
                missions::PlacementSpecial& special) {
  const GameArrayType& elements = record.GetArray();
  // The size comes first because elements 0 to 4 are indexed below. The type and special are
  // written only once everything has read, but the point may already be changed when this returns
  // false.
  if (!CheckArraySize(state, elements, kRecordSize)) return false;
  if (!CheckType(state, elements[0], GameString)) return false;
  if (!PlacementFromRecord(state, elements[1], elements[2], elements[3], point)) return false;
  if (!CheckType(state, elements[4], GameString)) return false;
  type = elements[0].GetString();
  special = SpecialNamed(elements[4].GetString().CStr());
  return true;
}

// The "ammo" text of the vehicle class; "" when it has none.
RString AmmoOf(const char* typeName) {
  // Any step down the config may find nothing, so an empty entry is carried along the chain and
  // tested once at the end. An "ammo" entry that is itself a class counts as none.
  const ParamEntryPtr vehicles = GlobalConfig().FindEntry("CfgVehicles");
  const ParamClass* const classes = vehicles.IsValid() ? vehicles->GetClassInterface() : nullptr;
  const ParamEntryPtr type = classes != nullptr ? classes->FindEntry(typeName) : ParamEntryPtr();
  const ParamClass* const entries = type.IsValid() ? type->GetClassInterface() : nullptr;
  const ParamEntryPtr ammo = entries != nullptr ? entries->FindEntry("ammo") : ParamEntryPtr();
  if (!ammo.IsValid() || ammo->IsClass()) return {};
  return ammo->GetValueString();
}

}  // namespace
}  // namespace vehicle_creation_commands

missions::VehicleCreationWorld& TheScriptVehicleCreation() {
  // Built on the first call, even when another creation is installed, and kept until the program
  // ends.
  static missions::WorldVehicleCreation running;
  missions::VehicleCreationWorld* const installed = vehicle_creation_commands::installed;
  return installed != nullptr ? *installed : running;
}

missions::VehicleCreationWorld* InstallScriptVehicleCreation(
    missions::VehicleCreationWorld* creation) {
  // Handing the returned pointer back to this function later restores what was installed before,
  // null included.
  missions::VehicleCreationWorld* const previous = vehicle_creation_commands::installed;
  vehicle_creation_commands::installed = creation;
  return previous;
}

bool PlacementFromRecord(GameState& state, const GameValue& position, const GameValue& markers,
                         const GameValue& radius, Vector3& point) {
  if (!GetWorldPosFromValue(state, point, position)) return false;
  if (!CheckType(state, markers, GameArray)) return false;
  const GameArrayType& names = markers.GetArray();
  // All names are checked before one is drawn, so a wrong element is reported every time and not
  // just when the draw lands on it.
  for (int i = 0; i < names.Size(); ++i) {
    if (!CheckType(state, names[i], GameString)) return false;
  }
  if (names.Size() > 0) vehicle_creation_commands::PickMarker(names, point);
  if (!CheckType(state, radius, GameScalar)) return false;
  const float r = radius.GetScalar();
  // A radius that is not finite would never let the draw end inside it.
  if (!std::isfinite(r) || !vehicle_creation_commands::IsFinite(point)) {
    state.SetError(EvalGen);
    return false;
  }
  float ox = 0.0f;
  float oz = 0.0f;
  vehicle_creation_commands::Scatter(r, ox, oz);
  // Keeps the height over the surface: a point at y 12 over a surface at 10, scattered to where
  // the surface is at 15, ends at 17. This has to run before x and z are shifted, since both
  // lookups start from the unscattered point.
  point.y += vehicle_creation_commands::SurfaceAboveWater(point.x + ox, point.z + oz) -
             vehicle_creation_commands::SurfaceAboveWater(point.x, point.z);
  point.x += ox;
  point.z += oz;
  return true;
}

GameValue CreateVehicleAt(GameState* state, const GameValue& type, const GameValue& position) {
  if (!CheckServerRole(*state, "createVehicle")) return vehicle_creation_commands::NullObject();
  Vector3 point;
  if (!GetWorldPosFromValue(*state, point, position))
    return vehicle_creation_commands::NullObject();
  Object* const made = vehicle_creation_commands::Create(
      *state, type.GetString().CStr(), point, vehicle_creation_commands::CreationOptions{});
  if (made == nullptr) return vehicle_creation_commands::NullObject();
  // A vehicle made this way rests until something wakes it, where its
  // type lets its simulation be switched off.
  if (Entity* const entity = AsWorldEntity(made)) entity->SetSimulationDisabled(true);
  return GameValueFromWorldObject(made);
}

GameValue CreateVehicleFromRecord(GameState* state, const GameValue& record) {
  namespace here = vehicle_creation_commands;
  if (!CheckServerRole(*state, "createVehicle")) return here::NullObject();
  RString type;
  Vector3 point;
  here::CreationOptions options;
  if (!here::ReadRecord(*state, record, type, point, options.special)) return here::NullObject();
  // Of the callers of Create only this one asks to keep the height; the record's y has already
  // been worked out over the surface at the scattered point. Unlike CreateVehicleAt, it does not
  // switch the simulation off.
  options.keepHeight = true;
  return GameValueFromWorldObject(here::Create(*state, type.CStr(), point, options));
}

GameValue CreateVehicleLocal(GameState* state, const GameValue& type, const GameValue& position) {
  namespace here = vehicle_creation_commands;
  Vector3 point;
  if (!GetWorldPosFromValue(*state, point, position)) return here::NullObject();
  here::CreationOptions options;
  options.localOnly = true;
  options.refuseBrains = false;
  Object* const made = here::Create(*state, type.GetString().CStr(), point, options);
  if (made == nullptr) return here::NullObject();
  // A shot made here would fly on this machine alone.
  if (TheScriptVehicleCreation().KindOf(*made) == missions::VehicleCreationWorld::Kind::kShot) {
    here::Remove(*made);
    return here::NullObject();
  }
  return GameValueFromWorldObject(made);
}

// Makes the entity unfinished, turns away whatever is no person, and only then runs the finishing
// steps, so an entity of the wrong kind is removed before this command raises its init.
GameValue CreateAgent(GameState* state, const GameValue& record) {
  namespace here = vehicle_creation_commands;
  if (!CheckServerRole(*state, "createAgent")) return here::NullObject();
  RString type;
  Vector3 point;
  here::CreationOptions options;
  if (!here::ReadRecord(*state, record, type, point, options.special)) return here::NullObject();
  options.finish = false;
  options.refuseBrains = false;
  Object* const made = here::Create(*state, type.CStr(), point, options);
  if (made == nullptr) return here::NullObject();
  if (!made->IsKindOf(NetworkObjectKind::Person)) {
    here::Remove(*made);
    return here::NullObject();
  }
  // A person is finished here, its agent first.
  missions::VehicleCreationWorld& world = TheScriptVehicleCreation();
  if (world.IsLightAI(*made)) world.CreateAIAgent(*made);
  world.SendEngineEvent2(*made);
  world.InitPlacement(*made, ObjectWorldTransform(*made));
  // Comes last, after the agent has been created and the placement initialised.
  world.RaiseInit(*made);
  return GameValueFromWorldObject(made);
}

GameValue CreateMine(GameState* state, const GameValue& record) {
  namespace here = vehicle_creation_commands;
  const GameArrayType& elements = record.GetArray();
  if (!CheckArraySize(*state, elements, here::kMineRecordSize)) return here::NullObject();
  if (!CheckType(*state, elements[0], GameString)) return here::NullObject();
  Vector3 point;
  if (!PlacementFromRecord(*state, elements[1], elements[2], elements[3], point))
    return here::NullObject();
  const RString ammo = here::AmmoOf(elements[0].GetString().CStr());
  // A class that is unknown or has no ammo gives the null object without an error.
  if (ammo.IsEmpty()) return here::NullObject();
  const Ref<Object> shot = TheScriptShots().CreateForAmmo(ammo);
  if (shot == nullptr) return here::NullObject();
  missions::VehicleCreationWorld& world = TheScriptVehicleCreation();
  // Starts from the shot's own transform and replaces the position alone, so its orientation is
  // kept. The transform is set before the shot is added to the world, and the announcement follows
  // both.
  Matrix4 transform = shot->GetVisualState().Transform();
  transform.position = ScriptPointInsideWorld(point);
  world.SetTransform(*shot, transform);
  world.AddFastVehicle(*shot);
  if (world.Multiplayer()) world.AnnounceByClass(*shot, missions::kShotClassNumber);
  return GameValueFromWorldObject(shot.Get());
}

GameValue SetVehiclePosition(GameState* state, const GameValue& object, const GameValue& record) {
  namespace here = vehicle_creation_commands;
  Entity* const entity = AsWorldEntity(GameValueToWorldObject(object));
  if (entity == nullptr) return {};
  if (!MayReposition(*entity)) {
    state->AccessError("setVehiclePosition");
    return {};
  }
  const GameArrayType& elements = record.GetArray();
  // Three and four elements are both allowed, which a single CheckArraySize call cannot express.
  // It is called here to report the error, against the longer form.
  if (elements.Size() != 3 && elements.Size() != 4) {
    CheckArraySize(*state, elements, 4);
    return {};
  }
  if (elements.Size() == 4 && !CheckType(*state, elements[3], GameString)) return {};
  Vector3 point;
  if (!PlacementFromRecord(*state, elements[0], elements[1], elements[2], point)) return {};
  // "FLY" puts an aircraft at the height it flies at by itself.
  missions::VehicleCreationWorld& world = TheScriptVehicleCreation();
  // The size test comes first because element 3 may not exist. A point at y 20 with a flying
  // height of 100 ends at 120. Other words, and "FLY" on anything that is no aircraft, leave the
  // height as the record gave it.
  if (elements.Size() == 4 && here::SpecialNamed(elements[3].GetString().CStr()) == missions::PlacementSpecial::kFly &&
      world.IsAir(*entity))
    point.y += world.FlyingHeight(*entity);
  Matrix4 transform = entity->GetVisualState().Transform();
  transform.position = ScriptPointInsideWorld(point);
  entity->ResetStateHistory();
  entity->Move(transform);
  return {};
}

GameValue DeleteVehicle(GameState* state, const GameValue& object) {
  Entity* const entity = AsWorldEntity(GameValueToWorldObject(object));
  if (entity == nullptr) return {};
  // What the network shares only the server takes away.
  if (entity->GetNetworkId().creator != 0 && !CheckServerRole(*state, "deleteVehicle")) return {};
  // With everything it holds.
  entity->DeleteFromWorld();
  return {};
}
