/*
 * Turns a mission's unit record into a live vehicle. CreateVehicle drives the work: it checks the
 * config class, makes the entity, picks a spot with RandomPlacement, sets name, damage, fuel and
 * ammunition, and lets PlaceVehicle compute the transform before the World lists the entity.
 * Announcement, init events, lock and plate follow, in that order. What depends on other layers
 * goes through the installed MissionVehicleServices, and the plate and ammunition routines also
 * work on their own from their arguments.
 */
#include "world/mission_vehicles.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "core/random/integer_hash.h"
#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_namespace.h"
#include "missions/records/mission_unit.h"
#include "missions/records/template_enumerations.h"
#include "objects/object_type.h"
#include "world/game_globals.h"
#include "world/mission_vehicle_services.h"
#include "world/world.h"
#include "world/world_mission_entities.h"
#include "world/world_progress.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kLeastHealth = 0.03f;
constexpr int kPlacementTries = 100;
constexpr float kUnusableScore = 1e10f;
constexpr float kScoreSpread = 5.0f;
// Water deeper than this under a type that floats or lands on helipads
// stands it upright on the surface.
constexpr float kDeepWater = 2.0f;
constexpr int32_t kVehicleInitEvent = 13;
constexpr int32_t kSlowListCode = 6;
// This is 2 to the 24th, up to which a float holds each whole number exactly.
constexpr float kPlateRange = 16777216.0f;

struct Candidate {
  float x;
  float z;
  float score;
};

// A missing entry reads as empty text, so callers need no separate check for it.
RString TextMember(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr entry = owner.FindEntry(name);
  return entry ? entry->GetValueText() : RString();
}

// The current world's "plateFormat" and "plateLetters".
std::string PlateFor(int32_t unitId, int32_t plateSeed) {
  const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
  const ParamEntryPtr world = worlds ? worlds->FindEntry(TheGameGlobals().worldName.CStr()) : ParamEntryPtr();
  // Without a class for the current world the format is empty, and so is the plate.
  if (!world || !world->IsClass()) return MakeLicencePlate({}, {}, unitId, plateSeed);
  return MakeLicencePlate(TextMember(*world, "plateFormat").CStr(), TextMember(*world, "plateLetters").CStr(),
                          unitId, plateSeed);
}

}  // namespace

// The number is used up from its low end, each slot taking a remainder and dividing by its own
// base. With format "$$-##", letters "ABC" and number 1000, the letters are B (1000 % 3 = 1) and A
// (333 % 3 = 0), then 111 gives the digits 1 and 1: "BA-11". The same id and seed give the same
// plate.
std::string MakeLicencePlate(const std::string& format, const std::string& letters, int32_t unitId,
                             int32_t plateSeed) {
  // Wrapping arithmetic: ids and seeds come from mission files.
  const uint32_t seed = static_cast<uint32_t>(unitId) * 4586u + static_cast<uint32_t>(plateSeed) * 871u;
  int64_t number = std::llround(RandomFromSeed(static_cast<int32_t>(seed)) * kPlateRange);
  const auto alphabet = static_cast<int64_t>(letters.size());
  std::string plate;
  plate.reserve(format.size());
  for (const char c : format) {
    if (c == '$') {
      // Skipping the slot also avoids a remainder by zero; the number stays untouched for the next
      // slot.
      if (alphabet == 0) continue;
      plate += letters[static_cast<size_t>(number % alphabet)];
      number /= alphabet;
    } else if (c == '#') {
      plate += static_cast<char>('0' + number % 10);
      number /= 10;
    } else {
      plate += c;
    }
  }
  return plate;
}

// Draws points in the square around the position, keeps those inside the circle, scores them by
// terrain cell and picks one at random among the better ones. The height of the result doesn't
// matter to CreateVehicle, because PlaceVehicle overwrites it.
Vector3 MissionTemplate::RandomPlacement(const Vector3& position, float radius) {
  if (!std::isfinite(radius) || radius <= 0.1f) return position;
  MissionVehicleServices& services = TheMissionVehicleServices();
  const EntityType* const paperCar = services.PaperCarType();
  const float invGrid = paperCar != nullptr ? 1.0f / services.TerrainGrid() : 0.0f;
  std::array<Candidate, kPlacementTries> candidates;
  int stored = 0;
  const float radius2 = radius * radius;
  for (int attempt = 0; attempt < kPlacementTries; ++attempt) {
    const float u = (2.0f * RandomFloat() - 1.0f) * radius;
    const float v = (2.0f * RandomFloat() - 1.0f) * radius;
    // Dropping the corners of the square keeps the points evenly spread over the circle; about 21
    // of 100 tries are lost this way.
    if (u * u + v * v > radius2) continue;
    const float x = position.x + u;
    const float z = position.z + v;
    float score = 1.0f;
    if (paperCar != nullptr) {
      // Subtracting a half before rounding gives the cell that contains the point: on a grid of
      // 50, x = 120 gives 2.4 - 0.5 = 1.9, which rounds to cell 2.
      const auto cellX = static_cast<int32_t>(std::lround(x * invGrid - 0.5f));
      const auto cellZ = static_cast<int32_t>(std::lround(z * invGrid - 0.5f));
      bool usable = true;
      // One unusable cell among the nine around the point rejects the try, which keeps the vehicle
      // off the edge of bad ground. Only the middle cell supplies the score.
      for (int dz = -1; dz <= 1 && usable; ++dz) {
        for (int dx = -1; dx <= 1 && usable; ++dx) {
          const float cell = services.PlacementScore(*paperCar, cellX + dx, cellZ + dz);
          if (cell > kUnusableScore) usable = false;
          if (dx == 0 && dz == 0) score = cell;
        }
      }
      if (!usable) continue;
    }
    candidates[static_cast<size_t>(stored++)] = Candidate{x, z, score};
  }
  if (stored == 0) return position;
  // Only the first stored entries were written; the rest of the array is uninitialised and must
  // not be read.
  const auto begin = candidates.begin();
  const auto end = begin + stored;
  const auto [lowest, highest] =
      std::minmax_element(begin, end, [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
  int count = stored;
  // Equal scores (as every type of this program gives) need no order.
  if (lowest->score != highest->score) {
    std::sort(begin, end, [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
    // Keeps the candidates within five times the best score: sorted scores 1, 2, 4 and 6 give a
    // limit of 5 and a count of 3.
    const float limit = candidates[0].score * kScoreSpread;
    count = 1;
    while (count < stored && candidates[static_cast<size_t>(count)].score <= limit) ++count;
  }
  // Maps the random number to equal shares of the count: 0.6 of 4 gives 2.4 - 0.5 = 1.9, so index
  // 2. The clamp catches the ends, as a draw of 0 rounds -0.5 to -1.
  const int index = std::clamp(static_cast<int>(std::lround(RandomFloat() * static_cast<float>(count) - 0.5f)),
                               0, count - 1);
  const Candidate& chosen = candidates[static_cast<size_t>(index)];
  return Vector3(chosen.x, 0.0f, chosen.z);
}

// Chooses between two stances: upright on the road or object surface, or tilted to the slope of
// the terrain or water. Each path sets position.y, so the incoming height is ignored. An entity
// without a type stands upright.
Matrix4 MissionTemplate::PlaceVehicle(Entity& entity, Vector3& position, const Matrix3& heading, bool fly,
                                      bool playerPosition) {
  MissionVehicleServices& services = TheMissionVehicleServices();
  const EntityType* const type = entity.GetEntityType();
  Vector3 up(0.0f, 1.0f, 0.0f);
  bool upright = type == nullptr || services.IsPersonType(*type);
  if (!upright) {
    const bool waterType = services.FloatsOnWater(*type) || services.IsOfCategory(*type, VehicleCategories::kHelipad);
    // With the sea at 0, ground at -3 counts as deep and ground at -1.5 does not.
    if (waterType && services.SurfaceY(position.x, position.z) < services.SeaLevel() - kDeepWater) {
      upright = true;
    } else {
      float slopeX = 0.0f;
      float slopeZ = 0.0f;
      position.y = services.SurfaceYAboveWater(position.x, position.z, slopeX, slopeZ);
      // The normal of a height field is (-dy/dx, 1, -dy/dz), so ground rising 0.5 per metre along
      // x tilts the up vector to (-0.5, 1, 0).
      up = Vector3(-slopeX, 1.0f, -slopeZ);
    }
  }
  if (upright) {
    position.y = services.RoadSurfaceYAboveWater(position.x, position.z);
    // Bare terrain lower than the chosen surface means the entity stands on something, such as a
    // road, an object or water.
    if (services.SurfaceY(position.x, position.z) < position.y) services.SetStartsAboveGround(entity);
  }
  Matrix4 transform;
  // Flying starts level whatever the slope, and returns before PlaceOnSurface so that the added
  // height isn't undone.
  if (fly && type != nullptr && services.IsOfCategory(*type, VehicleCategories::kAir)) {
    Matrix3 level;
    level.SetUpAndDirection(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    transform.orientation = level * heading;
    // StartHeight is given the transform at surface level, so the position is stored once before
    // the height is added and again after.
    transform.position = position;
    position.y += services.StartHeight(entity, transform, playerPosition);
    transform.position = position;
    return transform;
  }
  Matrix3 orientation;
  orientation.SetUpAndDirection(up, Vector3(0.0f, 0.0f, 1.0f));
  // The heading turns the vehicle about its vertical axis first, then the product tilts it to the
  // surface.
  transform.orientation = orientation * heading;
  transform.position = position;
  services.PlaceOnSurface(entity, transform);
  position = transform.position;
  return transform;
}

// Works per magazine type, in two passes: grouping reads the magazines, then filling changes them.
// Three magazines of 30 at a fraction of 0.5 share 45 cartridges and end as 30, 15 and removed. A
// fraction of 0 removes each grouped magazine, while those without capacity are left alone.
void SetUnitAmmo(UnitMagazines& magazines, float fraction) {
  struct Group {
    RString type;
    std::vector<int32_t> members;
  };
  std::vector<Group> groups;
  groups.reserve(32);
  const int32_t count = magazines.Count();
  for (int32_t i = 0; i < count; ++i) {
    if (magazines.Capacity(i) <= 0) continue;
    const RString& type = magazines.Type(i);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.type == type; });
    if (group == groups.end()) {
      groups.push_back(Group{type, {}});
      // push_back may move the groups, so the iterator has to be taken again.
      group = groups.end() - 1;
    }
    group->members.push_back(i);
  }
  for (const Group& group : groups) {
    // The first magazine's capacity stands for the whole group when the total is computed; each
    // one is still filled only up to its own.
    const int32_t capacity = magazines.Capacity(group.members.front());
    // A fraction outside 0..1 (or none at all) leaves the magazines empty
    // or full, never more than they hold.
    const float kept = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 1.0f;
    auto cartridges = static_cast<int64_t>(std::lround(static_cast<double>(group.members.size()) * kept * capacity));
    for (const int32_t index : group.members) {
      if (cartridges > 0) {
        const auto amount = static_cast<int32_t>(std::min<int64_t>(cartridges, magazines.Capacity(index)));
        magazines.SetAmmoCount(index, amount);
        cartridges -= amount;
      } else {
        magazines.Remove(index);
      }
    }
  }
}

void ApplyPlayerIdentity(Entity& person) { TheMissionVehicleServices().ApplyPlayerIdentity(person); }

void SetAmmo(EntityAIFull& unit, float fraction) {
  if (UnitMagazines* const magazines = TheMissionVehicleServices().Magazines(unit)) SetUnitAmmo(*magazines, fraction);
}

// Returns a plain pointer whose lifetime rests on the World's list, because the local reference
// ends with this call.
Entity* MissionTemplate::CreateVehicle(const MissionUnit& unit, int32_t plateSeed, bool announce) {
  World* const world = GetWorld();
  if (world == nullptr) return nullptr;
  // 1.
  const ParamEntryPtr vehicles = GlobalConfig().FindEntry("CfgVehicles");
  const ParamEntryPtr vehicleClass = vehicles ? vehicles->FindEntry(unit.vehicle.CStr()) : ParamEntryPtr();
  // This comes before the type is looked at, so even a record that carries its own type needs a
  // config class.
  if (!vehicleClass || !vehicleClass->IsClass()) {
    LstF("Vehicle type %s does not exist", unit.vehicle.CStr());
    return nullptr;
  }
  if (strcasecmp(TextMember(*vehicleClass, "vehicleClass").CStr(), "Sounds") == 0) return nullptr;
  // 2.
  const Ref<EntityType> type(unit.type.Get() != nullptr ? unit.type.Get() : GVehicleTypeBank().New(unit.vehicle.CStr(), ""));
  if (type == nullptr) return nullptr;
  TheWorldProgress().Refresh();
  // 3.
  Object* const created = unit.type.Get() != nullptr ? world->NewVehicleOfType(*type, true)
                                    : world->NewVehicle(unit.vehicle.CStr(), "", true);
  // Holds the new entity through the steps before the World lists it.
  const Ref<Entity> vehicle(dynamic_cast<Entity*>(created));
  if (vehicle == nullptr) {
    // Not an entity: nothing holds it.
    if (created != nullptr) Ref<Object> drop(created);
    return nullptr;
  }
  MissionVehicleServices& services = TheMissionVehicleServices();
  // 4.
  Vector3 position = RandomPlacement(unit.position, unit.placement);
  Matrix3 heading;
  heading.SetRotationY(-unit.azimut * kRadiansPerDegree);
  // 5.
  if (!unit.text.IsEmpty()) {
    vehicle->SetVarName(unit.text);
    if (GameDataNamespace* const space = world->MissionNamespace()) {
      space->VarSet(unit.text.CStr(), TheWorldMissionEntities().ObjectValue(vehicle.Get()), false);
    }
  }
  // 6.
  vehicle->SetDamage(1.0f - std::max(unit.health, kLeastHealth), true);
  // 7.
  services.Refuel(*vehicle, services.FuelCapacity(*vehicle) * unit.fuel - services.Fuel(*vehicle));
  // 8.
  if (auto* const full = dynamic_cast<EntityAIFull*>(vehicle.Get())) {
    SetAmmo(*full, unit.ammo);
    services.SetDescription(*full, unit.description);
  }
  // 9.
  const bool playerPosition = unit.IsPlayer();
  const Matrix4 transform = PlaceVehicle(*vehicle, position, heading,
                                         unit.special == static_cast<int32_t>(PlacementSpecial::Fly),
                                         playerPosition);
  // Set before the entity is added below, so that it joins the World at its final place.
  vehicle->SetFrameTransformDetect(transform);
  // 10.
  const bool slow = services.SimulatesSlowly(*vehicle);
  if (slow) {
    world->AddSlowVehicle(*vehicle);
  } else {
    world->AddVehicle(*vehicle);
  }
  // The list code has to match the list the entity was just added to.
  if (announce) services.AnnounceCreation(*vehicle, slow ? kSlowListCode : 0, unit.text, unit.id);
  // 11.
  services.SendEngineInitEvent(*vehicle);
  // By now the vehicle is named, armed, placed and listed, but its lock and plate are set only
  // afterwards.
  if (auto* const ai = dynamic_cast<EntityAI*>(vehicle.Get())) ai->OnEvent(kVehicleInitEvent);
  // 12.
  if (vehicle->IsTransport()) {
    services.SetLock(*vehicle, unit.lock);
    services.SetLicencePlate(*vehicle, PlateFor(unit.id, plateSeed));
  }
  // 13.
  return vehicle.Get();
}
