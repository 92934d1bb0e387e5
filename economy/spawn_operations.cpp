// The spawn operations every part of the economy puts objects into the world
// with: animals, infected characters, vehicles and loot items, and the
// filling of a new object's attachments and cargo from its class.

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/random/random_generator.h"
#include "core/strings/enum_name_table.h"
#include <functional>
#include <string>
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_class.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_nav_query.h"
#include "economy/economy_world.h"
#include "economy/log_with_flags.h"
#include "economy/loot_groups.h"
#include "economy/loot_manager.h"

namespace {

constexpr EconomyNavFilter kGroundFilter{0x0009, 0x01B0};
constexpr EconomyNavFilter kOnMeshFilter{0x0001, 0x01B8};
// Placing searches 1.5 around a position and the on-mesh test only 0.5, so a position that
// IsOnNavMesh refuses may still take a spawn.
constexpr float kGroundMeshRadius = 1.5f;
constexpr float kOnMeshRadius = 0.5f;
// The placement value of an item's creation.
constexpr int32_t kItemPlacement = 4;

// Where a character or an animal stands: the ground, then the navigation
// mesh's nearest point. None off the server, on water or off the mesh.
std::optional<Vector3> GroundPosition(const Vector3& position) {
  const IEconomyWorld& world = TheEconomyWorld();
  if (!world.IsServer() || world.IsWater(position.x, position.z)) return std::nullopt;
  Vector3 at(position.x, world.GroundHeight(position.x, position.z), position.z);
  const IEconomyNavQuery& mesh = TheEconomyNavQuery();
  // Without a mesh the ground height stands. A position above the ground
  // height (a point a spawner took from the mesh itself, on a rise the ground
  // height does not follow) is looked for where it was given first, then at
  // the ground under it; a position given at or below the ground, at the
  // ground only.
  if (mesh.HasMesh()) {
    std::optional<Vector3> point;
    if (position.y > at.y) point = mesh.NearestPoint(position, kGroundMeshRadius, kGroundFilter);
    if (!point) point = mesh.NearestPoint(at, kGroundMeshRadius, kGroundFilter);
    if (!point) return std::nullopt;
    // Only the height comes from the mesh. x and z stay as given, even when the nearest point lies
    // to one side.
    at.y = point->y;
  }
  return at;
}

// The bounding-box placement mode of a class's items.
int32_t PlacementMode(const WRClass* economyClass) {
  constexpr int32_t kPlain = 8;
  // kRotateNever wins over the other rotation flags, and an unknown class is placed the same plain
  // way.
  if (economyClass == nullptr || (economyClass->flags & WRClass::kRotateNever) != 0) return kPlain;
  const int32_t flags = economyClass->flags;
  // Each flag adds its own bit to 8, so every combination has its own value: kRotateZ with
  // kRotateAlways gives 8 + 4 + 1 = 13.
  return kPlain + 4 * ((flags & WRClass::kRotateZ) != 0 ? 1 : 0) +
         2 * ((flags & WRClass::kRotateInvert) != 0 ? 1 : 0) +
         ((flags & WRClass::kRotateAlways) != 0 ? 1 : 0);
}

// Quantity 0 below 1, 1 at 1, else 1 to the maximum.
int32_t RandomQuantity(int32_t maximum) {
  if (maximum < 1) return 0;
  if (maximum == 1) return 1;
  // The 1 is added before the fraction is cut: with a maximum of 5, a draw of 0.5 gives 3.5 and so
  // 3. A draw of 1 would give 6, which the clamp brings back to 5.
  const auto drawn = static_cast<int32_t>(RandomFloat() * static_cast<float>(maximum) + 1.0f);
  return std::clamp(drawn, 1, maximum);
}

// The quantity, damage (and for a new item its resources) of an inventory
// item with an item type.
void RandomiseItem(Entity& entity, bool cargo) {
  IEconomyEntityStore& store = TheEconomyEntityStore();
  const EconomyItemType type = store.ItemType(entity);
  if (!type.present) return;
  const int32_t quantity = RandomQuantity(type.maxQuantity);
  // Cargo with script variables takes the quantity even when it is 0; a new item takes it only
  // above 0 and otherwise keeps what it was created with.
  if (cargo ? store.HasScriptVariables(entity) : quantity > 0) store.SetQuantity(entity, quantity);
  // The cap cuts the draw instead of scaling it: with a cap of 0.3, a draw of 0.1 stays 0.1 and a
  // draw of 0.8 becomes 0.3, so a low cap gives many items exactly the cap.
  if (type.damageCap > 0.0f) store.SetDamage(entity, std::min(type.damageCap, RandomFloat()));
  if (!cargo) store.LoadTooltipResources(entity);
}

// A magazine's ammunition from its type's quantity range, when both ends
// are not negative.
void RandomiseAmmunition(Entity& entity, const WRStatItem* type) {
  if (type == nullptr || type->quantityMinimum < 0 || type->quantityMaximum < 0) return;
  if (!TheEconomyWorld().IsKindOf(entity, EconomyEntityClass::kMagazine)) return;
  const float minimum = static_cast<float>(type->quantityMinimum);
  const float range = static_cast<float>(type->quantityMaximum - type->quantityMinimum);
  // The 0.5 rounds to the nearest whole number: a range of 10 to 20 with a draw of 0.52 gives 15.7
  // and so 15. The two ends are drawn half as often as the values between them.
  TheEconomyEntityStore().SetAmmoCount(entity,
                                       static_cast<int32_t>(minimum + RandomFloat() * range + 0.5f));
}

// Ties a new object to its type and raises the type's storedFirst, even when the object gets no
// link. Each call adds one, so it must run once per object. A null type is allowed: the link then
// holds null and nothing is counted.
void CountSpawn(Entity& entity, WRStatItem* type, int32_t sourceKind) {
  EconomyLink* const link = TheEconomyEntityStore().EnsureLink(entity);
  if (link != nullptr) {
    link->type = type;
    link->sourceKind = sourceKind;
  }
  if (type != nullptr) ++type->storedFirst;
}

}  // namespace

// An empty name and an unknown one both answer -1, while "NONE" answers 0, so callers can tell no
// flag from a bad name.
int32_t CentralEconomy::LookUpPlacementFlag(std::string_view name) {
  static const EnumName kPlacementFlags[] = {
      {0, "NONE"}, {1, "CARGO"}, {2, "FLY"}, {3, "FORM"}, {4, "CAN_COLLIDE"}, {-1, RString()},
  };
  if (name.empty()) return -1;
  const int32_t value = EnumNameTable::GetValue(kPlacementFlags, std::string(name).c_str());
  return value == EnumNameTable::kNotFound ? -1 : value;
}

bool CentralEconomy::IsOnNavMesh(const Vector3& position) const {
  const IEconomyNavQuery& mesh = TheEconomyNavQuery();
  // Without a mesh every position passes, in line with GroundPosition, which then keeps the plain
  // ground height.
  if (!mesh.HasMesh()) return true;
  return mesh.NearestPoint(position, kOnMeshRadius, kOnMeshFilter).has_value();
}

Entity* CentralEconomy::SpawnAnimal(const Vector3& position, std::string_view typeName,
                                    void* aiGroup, bool counted, bool updateNavMesh) {
  return SpawnOnGround(position, typeName, aiGroup, counted, updateNavMesh, true);
}

Entity* CentralEconomy::SpawnCharacter(const Vector3& position, std::string_view typeName,
                                       bool counted, bool updateNavMesh) {
  return SpawnOnGround(position, typeName, nullptr, counted, updateNavMesh, false);
}

// The shared path of SpawnAnimal and SpawnCharacter; `animal` only chooses the link's source kind
// and which log flag applies. The position is settled before anything is created, and an object of
// the wrong kind is deleted again, so a null answer leaves nothing in the world.
Entity* CentralEconomy::SpawnOnGround(const Vector3& position, std::string_view typeName,
                                      void* aiGroup, bool counted, bool updateNavMesh,
                                      bool animal) {
  const std::optional<Vector3> ground = GroundPosition(position);
  if (!ground) return nullptr;
  IEconomyWorld& world = TheEconomyWorld();
  EconomyCreation creation;
  creation.typeName = typeName;
  creation.position = *ground;
  creation.placement = LookUpPlacementFlag("CAN_COLLIDE");
  creation.placeOnSurface = true;
  // Set-up waits for InitialiseCharacter below, which runs only once the object is known to be an
  // entity with AI and which also takes the group.
  creation.initialise = false;
  creation.refuseAIBrain = false;
  creation.updateNavMesh = updateNavMesh;
  Entity* const entity = world.CreateVehicle(creation);
  if (entity == nullptr) return nullptr;
  if (!world.IsKindOf(*entity, EconomyEntityClass::kEntityAI)) {
    world.DeleteObject(*entity);
    return nullptr;
  }
  IEconomyEntityStore& store = TheEconomyEntityStore();
  store.InitialiseCharacter(*entity, aiGroup);
  WRStatItem* const type = classHierarchy_->FindType(typeName);
  if (counted) {
    // A counted spawn records its source and raises the type's storedFirst. An uncounted one only
    // has its link pointed at the type, so the totals do not move.
    CountSpawn(*entity, type, animal ? EconomyLink::kAnimal : EconomyLink::kCharacter);
  } else if (EconomyLink* const link = store.EnsureLink(*entity)) {
    link->type = type;
  }
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  const std::string name(typeName);
  if (animal && settings.LogFlag(kLogAnimalSpawner)) {
    LogWithFlags(1, "!!! SpawnAnimal \"%s\" at %0f, %0f", name.c_str(),
                 static_cast<double>(ground->x), static_cast<double>(ground->z));
  } else if (!animal && settings.LogFlag(kLogRespawner)) {
    LogWithFlags(1, "!!! SpawnCharacter \"%s\" at %0f, %0f", name.c_str(),
                 static_cast<double>(ground->x), static_cast<double>(ground->z));
  }
  return entity;
}

Entity* CentralEconomy::SpawnVehicleObject(const Vector3& position, float heading,
                                           std::string_view typeName, bool counted,
                                           bool updateNavMesh) {
  // Zero and negative headings ask for a random one. A caller that wants exactly the direction of
  // heading 0 must pass 360.
  if (heading <= 0.0f) heading = RandomFloat() * 360.0f;
  constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
  const float angle = heading * kRadiansPerDegree;
  IEconomyWorld& world = TheEconomyWorld();
  EconomyCreation creation;
  creation.typeName = typeName;
  creation.position = position;
  // Headings turn from +z towards +x: 90 gives (1, 0, 0) and 360 gives (0, 0, 1), up to rounding.
  creation.direction = Vector3(std::sin(angle), 0.0f, std::cos(angle));
  creation.placeOnSurface = true;
  creation.initialise = true;
  // The storage restore (not counted) brings back types with an AI brain too.
  creation.refuseAIBrain = counted;
  creation.updateNavMesh = updateNavMesh;
  const std::string name(typeName);
  Entity* const entity = world.CreateVehicle(creation);
  if (entity == nullptr) {
    LogWithFlags(1, "!!! SpawnVehicleObject, unable to create %s", name.c_str());
    return nullptr;
  }
  if (!world.IsKindOf(*entity, EconomyEntityClass::kEntityAI)) {
    LogWithFlags(1, "!!! DynamicEvent requires properly configured AI.");
    return nullptr;
  }
  // An uncounted vehicle gets no link here and leaves storedFirst alone.
  if (counted) CountSpawn(*entity, classHierarchy_->FindType(typeName), EconomyLink::kVehicle);
  return entity;
}

Entity* CentralEconomy::SpawnItem(const Vector3& position, int32_t placementValue,
                                  std::string_view typeName, bool setUp, bool placeOnSurface,
                                  bool lift, bool updateNavMesh) {
  // Neither class nor point is passed, so the item takes its position from the argument and its
  // rotation from the class SpawnLoot finds by name.
  Entity* const entity = SpawnLoot(nullptr, nullptr, position, placementValue, typeName, setUp,
                                   placeOnSurface, lift, updateNavMesh);
  // Without setUp the object is neither linked nor counted, and SpawnLoot leaves its quantity,
  // damage and placement as created.
  if (entity != nullptr && setUp)
    CountSpawn(*entity, classHierarchy_->FindType(typeName), EconomyLink::kLoot);
  return entity;
}

Entity* CentralEconomy::SpawnLootAt(WRClass& economyClass, WRLoot_Point& point, bool setUp,
                                    bool placeOnSurface, bool lift, bool updateNavMesh) {
  Entity* const entity = SpawnLoot(&economyClass, &point, point.position, 0, economyClass.name,
                                   setUp, placeOnSurface, lift, updateNavMesh);
  if (entity == nullptr || !setUp) return entity;
  WRStatItem* const type = economyClass.statItem;
  CountSpawn(*entity, type, EconomyLink::kLoot);
  // storedFirst was raised by CountSpawn for any type; `count` rises at once only for types with
  // bit 0x1 in countFlags. SpawnItem does not touch `count`.
  if (type != nullptr && (type->countFlags & 0x1) != 0) ++type->count;
  return entity;
}

// Creates one loot object for SpawnItem (name only) and SpawnLootAt (class and point). With setUp
// it is randomised, then placed, then given ammunition; loot set-up, switching off simulation and
// publishing follow either way, with publishing last so that it comes after every change made
// here.
Entity* CentralEconomy::SpawnLoot(WRClass* economyClass, WRLoot_Point* point,
                                  const Vector3& position, int32_t placementValue,
                                  std::string_view typeName, bool setUp, bool placeOnSurface,
                                  bool lift, bool updateNavMesh) {
  // A point's own mark says whether it lies on the terrain.
  const bool onSurface =
      placeOnSurface && (point == nullptr || (point->flags & kLootPointOnTerrain) != 0);
  const std::string_view name = economyClass != nullptr ? economyClass->name : typeName;
  IEconomyWorld& world = TheEconomyWorld();
  EconomyCreation creation;
  creation.typeName = name;
  creation.position = position;
  creation.placement = kItemPlacement;
  creation.placeOnSurface = onSurface;
  creation.initialise = true;
  creation.refuseAIBrain = true;
  creation.updateNavMesh = updateNavMesh;
  Entity* const entity = world.CreateVehicle(creation);
  if (entity == nullptr) return nullptr;
  IEconomyEntityStore& store = TheEconomyEntityStore();
  if (setUp) {
    RandomiseItem(*entity, false);
    EconomyItemPlacement placement;
    placement.position = position;
    placement.placeOnSurface = onSurface;
    placement.placementValue = placementValue;
    if (lift) placement.offset = Vector3(0.0f, store.GroundOffsetY(*entity), 0.0f);
    // The class is needed for the rotation flags and the ammunition range. It may still be null
    // afterwards, which gives the plain placement mode and leaves the ammunition alone.
    if (economyClass == nullptr && rootClass_ != nullptr)
      economyClass = rootClass_->FindByName(name);
    // A point without the memory flag carries its own axes, which the item takes over. A memory
    // point, or no point, leaves the rotation to the class's flags.
    if (point == nullptr || (point->flags & kLootPointMemory) != 0) {
      placement.placementMode = PlacementMode(economyClass);
    } else {
      placement.fromPoint = true;
      placement.up = point->GetUp();
      placement.direction = point->GetDirection();
    }
    store.Place(*entity, placement);
    if (economyClass != nullptr) RandomiseAmmunition(*entity, economyClass->statItem);
  }
  if (world.IsKindOf(*entity, EconomyEntityClass::kEntityAI)) store.SetUpAsLoot(*entity);
  store.DisableSimulation(*entity);
  store.Publish(*entity, setUp);
  return entity;
}

// Fills attachments first, then cargo, each from the class's groups if it has any and otherwise
// from its plain list. Answers the number of items attached; cargo is not in it, and 0 also stands
// for an entity of the wrong kind.
int32_t CentralEconomy::FillContents(Entity& entity, const WRClass& economyClass) {
  IEconomyWorld& world = TheEconomyWorld();
  if (!world.IsKindOf(entity, EconomyEntityClass::kEntityAI)) return 0;
  IEconomyEntityStore& store = TheEconomyEntityStore();
  const bool areaFlagMode = loot_->DataMode() == EconomyDataMode::kAreaFlags;
  const std::function<float()> uniform = [] { return RandomFloat(); };
  // Null for a name of no known class, which RandomiseAmmunition accepts by doing nothing.
  const auto typeOf = [this](std::string_view name) {
    const WRClass* const found = FindClass(name);
    return found != nullptr ? found->statItem : nullptr;
  };
  int32_t attached = 0;
  // A name the entity cannot attach is skipped and not counted. Attachments get the same capped
  // damage draw as other items but no random quantity; a magazine still gets its ammunition.
  const auto attach = [&](const std::string& name) {
    Entity* const item = store.Attach(entity, name);
    if (item == nullptr) return;
    ++attached;
    store.DisableSimulation(*item);
    const EconomyItemType type = store.ItemType(*item);
    if (type.present && type.damageCap > 0.0f)
      store.SetDamage(*item, std::min(type.damageCap, RandomFloat()));
    RandomiseAmmunition(*item, typeOf(name));
  };
  // Groups replace the base list entirely; the two are never mixed. Each group yields at most one
  // item, and a Pick that answers null leaves that group empty.
  if (economyClass.HasAttachmentGroups()) {
    for (const auto& group : economyClass.GetAttachmentGroups()) {
      if (const std::string* name = group->Pick(areaFlagMode, uniform)) attach(*name);
    }
  } else {
    for (const std::string& name : economyClass.GetBaseAttachments()) attach(name);
  }
  const auto addCargo = [&](const std::string& name) {
    // Asked again for each name, after the attachments are on; an entity without cargo skips them
    // all.
    if (!store.HasCargo(entity)) return;
    Entity* const item = store.CreateInCargo(entity, name);
    if (item == nullptr || !world.IsKindOf(*item, EconomyEntityClass::kInventoryItem)) return;
    store.SetUpAsLoot(*item);
    store.DisableSimulation(*item);
    // As cargo, the item may be given quantity 0 and its tooltip resources are not loaded.
    RandomiseItem(*item, true);
    RandomiseAmmunition(*item, typeOf(name));
  };
  if (economyClass.HasCargoGroups()) {
    for (const auto& group : economyClass.GetCargoGroups()) {
      if (const std::string* name = group->Pick(areaFlagMode, uniform)) addCargo(*name);
    }
  } else {
    for (const std::string& name : economyClass.GetCargoItems()) addCargo(name);
  }
  return attached;
}
