/*
 * Turns a type name and a position into an entity that stands in one of the World's lists.
 * CreateVehicle holds the order of the steps and reaches the entity and the World only through
 * VehicleCreationWorld; WorldVehicleCreation answers those calls from the running World, which it
 * looks up anew when needed. Refusals come first, while the entity can still be discarded; then
 * the transform is settled, the finishing steps run, and the entity is filed and announced. One
 * local transform is carried through all of this, so a step that moves the entity has to update
 * both it and the entity.
 */
#include "missions/vehicle_creation.h"

#include "core/diagnostics.h"
#include "core/math/quaternion.h"
#include "core/profiler/profiler.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "game/characters/light_ai/light_ai.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "network/manager/client_objects.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "objects/object.h"
#include "world/world.h"

namespace missions {

namespace {

Matrix4 OrientedAt(const Vector3& position, const Vector3& direction, const Vector3& up) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.orientation.SetUpAndDirection(up, direction);
  transform.position = position;
  return transform;
}

// Puts the entity into exactly one list, chosen by its kind. The list number in each announcement
// has to match the list of the Add call before it, or the network would name a different list than
// the one used here.
void File(VehicleCreationWorld& world, Object& entity, const Matrix4& transform, bool announce) {
  switch (world.KindOf(entity)) {
    case VehicleCreationWorld::Kind::kEntityAI:
      // Done for items and vehicles alike, before either list takes the entity.
      world.SetGroundLocation(entity, transform);
      if (world.IsItemOrStatic(entity)) {
        world.AddSlowVehicle(entity);
        if (announce) world.AnnounceInList(entity, kSlowVehiclesList);
        world.SetStatic(entity, true);
      } else {
        world.AddVehicle(entity);
        if (announce) world.AnnounceInList(entity, kVehiclesList);
      }
      return;
    case VehicleCreationWorld::Kind::kShot:
      world.AddFastVehicle(entity);
      if (announce) world.AnnounceByClass(entity, kShotClassNumber);
      return;
    case VehicleCreationWorld::Kind::kParticleSource:
      world.AddParticleSource(entity);
      if (announce) world.AnnounceInList(entity, kParticleSourcesList);
      return;
    case VehicleCreationWorld::Kind::kOther:
      world.AddAnimal(entity);
      if (announce) world.AnnounceInList(entity, kAnimalsList);
      return;
  }
}

}  // namespace

// Returns null when nothing was made or the entity was refused. Each refusal after Create goes
// through Discard, since no list holds the entity yet; a new early return before the filing must
// do the same.
Object* CreateVehicle(VehicleCreationWorld& world, const Vector3& position, const char* typeName,
                      bool localOnly, bool finish, PlacementSpecial special, bool refuseAIUnits,
                      bool keepHeight, const Vector3& direction, const Vector3& up,
                      bool createAIAgent, bool placeOnSurface, bool updateNavigation) {
  // Sampled at the requested point, before any placement. With y = 15 over a surface at 12, height
  // is 3. Without keepHeight neither value is used later.
  const float surface = keepHeight ? world.SurfaceHeight(position.x, position.z) : 0.0f;
  const float height = position.y - surface;
  Object* const entity = world.Create(typeName != nullptr ? typeName : "");
  if (entity == nullptr) return nullptr;
  if (world.IsTransportWithoutModel(*entity)) {
    world.Discard(*entity);
    return nullptr;
  }
  // Asked once and reused: the brain check, the surface placement, the flight and the Init event
  // all apply to this kind only.
  const bool entityAI = world.KindOf(*entity) == VehicleCreationWorld::Kind::kEntityAI;
  if (refuseAIUnits && entityAI && world.HasBrain(*entity)) {
    LstF("UnExpected call of CreateVehicle for '%s', pos(%f.2,%f.2,%f.2). Vehicles with brain "
         "cannot be created using 'createVehicle'!",
         typeName != nullptr ? typeName : "", position.x, position.y, position.z);
    world.Discard(*entity);
    return nullptr;
  }
  Matrix4 transform = OrientedAt(position, direction, up);
  // Inventory items are left out, so an item keeps the requested transform even when
  // placeOnSurface is set.
  const bool placesItself = placeOnSurface && entityAI && !world.IsInventoryItem(*entity);
  if (placesItself) {
    const ProfilerScope scope("CreateVehicle", "createVeh_placeOnSurface");
    // Changes only the local transform; the entity itself moves at SetTransform below.
    world.PlaceOnSurface(*entity, transform);
  }
  // Continuing with height 3: an entity that placed itself at 12.4 rises to 15.4, any other gets
  // 12 + 3 = 15.
  if (keepHeight) {
    // An entity that placed itself rises from where it stands; any other
    // still holds the position's own height, which is not the surface's.
    transform.position.y = (placesItself ? transform.position.y : surface) + height;
  }
  world.SetTransform(*entity, transform);
  // The flight height counts from the requested y and replaces what surface placement and
  // keepHeight worked out, while x and z stay. With y = 100 and a start height of 50 the aircraft
  // goes to 150. The entity already has its transform when StartFlight runs, so it needs a second
  // SetTransform to take the new height.
  if (special == PlacementSpecial::kFly && entityAI && world.IsAir(*entity)) {
    transform.position.y = position.y + world.StartFlight(*entity);
    world.SetTransform(*entity, transform);
  }
  // The agent exists before the placement and the events, and Init comes last, when the transform
  // is final. The entity is not yet in a World list at that point, so an Init handler cannot count
  // on finding it there.
  if (finish) {
    if (createAIAgent && world.IsLightAI(*entity)) world.CreateAIAgent(*entity);
    world.InitPlacement(*entity, transform);
    world.SendEngineEvent2(*entity);
    if (entityAI) world.RaiseInit(*entity);
  }
  // Filing does not depend on finish: an unfinished entity enters its list too. localOnly holds
  // back just the announcement.
  File(world, *entity, transform, !localOnly && world.Multiplayer());
  if (updateNavigation && world.AffectsNavMesh(*entity)) world.UpdateNavMeshAround(*entity);
  return entity;
}

// ---- the running World ----

Object* WorldVehicleCreation::Create(const char* typeName) {
  World* const world = GetWorld();
  return world != nullptr ? world->NewNonAIVehicle(typeName, "", false) : nullptr;
}

// The Ref going out of scope is what releases the entity, so the caller must not touch it
// afterwards.
void WorldVehicleCreation::Discard(Object& entity) {
  // The creation's reference is the only one.
  const Ref<Object> release(&entity);
}

// Without a World or a landscape the surface is 0, and a kept height then equals the position's y.
float WorldVehicleCreation::SurfaceHeight(float x, float z) {
  World* const world = GetWorld();
  const Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr;
  return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) : 0.0f;
}

// The first match wins, so the order matters for a class that fits more than one test. As the shot
// and particle source casts answer null, whatever is not an EntityAI ends as kOther and is filed
// with the animals.
VehicleCreationWorld::Kind WorldVehicleCreation::KindOf(Object& entity) {
  if (entity.IsKindOf(NetworkObjectKind::EntityAI)) return Kind::kEntityAI;
  if (CastToShot(&entity) != nullptr) return Kind::kShot;
  if (CastToParticleSource(&entity) != nullptr) return Kind::kParticleSource;
  return Kind::kOther;
}

bool WorldVehicleCreation::IsInventoryItem(Object& entity) {
  return CastToInventoryItem(&entity) != nullptr;
}

bool WorldVehicleCreation::IsLightAI(Object& entity) {
  return CastToLightAI(&entity) != nullptr;
}

bool WorldVehicleCreation::IsTransportWithoutModel(Object& entity) {
  // The null test has to stay ahead of LevelCount, which needs a shape.
  return entity.IsKindOf(NetworkObjectKind::Transport) &&
         (entity.GetShape() == nullptr || entity.GetShape()->LevelCount() == 0);
}

bool WorldVehicleCreation::HasBrain(Object&) {
  // No entity has an AI brain yet.
  return false;
}

// Items are recognised by their object kind, the rest by the ancestry of their type; an object
// that is no Entity has no type to ask and answers false.
bool WorldVehicleCreation::IsItemOrStatic(Object& entity) {
  if (entity.IsKindOf(NetworkObjectKind::InventoryItem)) return true;
  auto* const typed = dynamic_cast<Entity*>(&entity);
  return typed != nullptr && TypeDerivesFromName(typed->GetEntityType(), "Static");
}

bool WorldVehicleCreation::IsAir(Object& entity) {
  auto* const typed = dynamic_cast<Entity*>(&entity);
  return typed != nullptr && TypeDerivesFromName(typed->GetEntityType(), "Air");
}

void WorldVehicleCreation::PlaceOnSurface(Object& entity, Matrix4& transform) {
  // The entity's own placement: upright or on the slope as its model and
  // type ask, its base on the surface (the sea counts).
  if (const auto* const typed = dynamic_cast<const Entity*>(&entity)) typed->PlaceOnSurface(transform, false);
}

void WorldVehicleCreation::SetTransform(Object& entity, const Matrix4& transform) {
  entity.SetTransform(transform);
}

namespace {

// Holds the one pointer that InstallAircraftFlightStart writes and StartFlight reads. It is null
// until something is installed.
AircraftFlightStart& InstalledFlightStart() {
  static AircraftFlightStart start = nullptr;
  return start;
}

}  // namespace

void InstallAircraftFlightStart(AircraftFlightStart start) { InstalledFlightStart() = start; }

// The function is read at each call, so installing one affects later creations and leaves aircraft
// already made as they are.
float WorldVehicleCreation::StartFlight(Object& entity) {
  const AircraftFlightStart start = InstalledFlightStart();
  return start != nullptr ? start(entity) : 0.0f;
}

void WorldVehicleCreation::CreateAIAgent(Object& entity) {
  if (LightAI* const character = CastToLightAICharacter(&entity)) character->CreateAIAgent();
}

void WorldVehicleCreation::InitPlacement(Object&, const Matrix4&) {}

void WorldVehicleCreation::SendEngineEvent2(Object&) {}

void WorldVehicleCreation::RaiseInit(Object& entity) {
  constexpr int32_t kInitEvent = 13;
  if (auto* const ai = dynamic_cast<EntityAI*>(&entity)) ai->OnEvent(kInitEvent);
}

void WorldVehicleCreation::SetGroundLocation(Object& entity, const Matrix4& transform) {
  // Without a place of its own an item lying in the world could never be
  // picked up: every inventory move starts from where the item is.
  if (auto* const ai = dynamic_cast<EntityAI*>(&entity)) {
    ai->SetGroundLocation(transform.position, QuaternionFromMatrix(transform.orientation));
  }
}

// Does nothing without a World or for an object that is not an Entity. The other Add methods below
// follow the same pattern and differ only in the list.
void WorldVehicleCreation::AddSlowVehicle(Object& entity) {
  World* const world = GetWorld();
  if (auto* const typed = dynamic_cast<Entity*>(&entity); world != nullptr && typed != nullptr)
    world->AddSlowVehicle(*typed);
}

void WorldVehicleCreation::SetStatic(Object&, bool) {}

void WorldVehicleCreation::AddVehicle(Object& entity) {
  World* const world = GetWorld();
  if (auto* const typed = dynamic_cast<Entity*>(&entity); world != nullptr && typed != nullptr)
    world->AddVehicle(*typed);
}

void WorldVehicleCreation::AddFastVehicle(Object& entity) {
  World* const world = GetWorld();
  if (auto* const typed = dynamic_cast<Entity*>(&entity); world != nullptr && typed != nullptr)
    world->AddFastVehicle(*typed);
}

void WorldVehicleCreation::AddParticleSource(Object& entity) {
  World* const world = GetWorld();
  if (auto* const typed = dynamic_cast<Entity*>(&entity); world != nullptr && typed != nullptr)
    world->AddParticleSource(*typed);
}

void WorldVehicleCreation::AddAnimal(Object& entity) {
  World* const world = GetWorld();
  if (auto* const typed = dynamic_cast<Entity*>(&entity); world != nullptr && typed != nullptr)
    world->AddAnimal(*typed);
}

// Having a client is not enough: a World marked as running without network also counts as single
// player, and nothing is announced.
bool WorldVehicleCreation::Multiplayer() {
  NetworkManager& manager = GetNetworkManager();
  return manager.Client() != nullptr && !manager.WorldWithoutNetwork();
}

void WorldVehicleCreation::AnnounceInList(Object& entity, int32_t list) {
  // A cast of a null client gives null, so this one test covers both no client and a client of
  // another class.
  if (auto* const client = dynamic_cast<NetworkClient*>(GetNetworkManager().Client()))
    client->Objects().CreateVehicle(&entity, list, "", -1);
}

void WorldVehicleCreation::AnnounceByClass(Object& entity, int32_t) {
  // The class is the object's own: a shot goes out as the shot it is.
  NetworkManagerForwarding::Of(GetNetworkManager()).CreateObjectClass(&entity);
}

bool WorldVehicleCreation::AffectsNavMesh(Object&) {
  return false;
}

void WorldVehicleCreation::UpdateNavMeshAround(Object&) {}

Object* CastToParticleSource(Object*) {
  return nullptr;
}

// Answers the same pointer, still typed as Object, so it serves as a class test; a caller that
// needs the item's own members must cast further.
Object* CastToInventoryItem(Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::InventoryItem) ? object : nullptr;
}

Object* CastToLightAI(Object* object) {
  return CastToLightAICharacter(object);
}

Object* CastToShot(Object*) {
  return nullptr;
}

}  // namespace missions
