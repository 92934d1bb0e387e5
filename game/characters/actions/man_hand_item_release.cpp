// What a finished move does with the item in the hands: a thrown item
// becomes its projectile, a dropped one goes to the ground under the hand;
// and the user action that puts a magazine-type explosive on the ground.

#include "entities/entity.h"
#include "entities/entity_events.h"
#include "entities/inventory_location.h"
#include "game/characters/man/man.h"
#include "game/characters/simulation/man_world_steps.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/shape.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "src/base_world/entity_flags.h"

namespace man_hand_item_release {
namespace {

// The up axis handed to every frame built here, so a released item or shot stands upright
// whichever way the character faces.
constexpr Vector3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr float kPlaceAhead = 0.5f;
// Added to the height before the surface is looked up; it stays in the final height only when
// there is no landscape to ask.
constexpr float kPlaceAbove = 0.5f;
constexpr uint32_t kDroppedItemEvents =
    zrn::EntityEvents::kPhysicsMove | zrn::EntityEvents::kContact | zrn::EntityEvents::kPhysicsSteady;

// The name is resolved on the first call and the number is reused after that.
int32_t ThrownEvent() {
  static const int32_t event = EntityEventTypeFromName("Thrown");
  return event;
}

// Null means there is nothing to release: the item is no magazine, has no type, or its type has no
// ammunition. The kind test must come first, because the static cast relies on it.
const AmmoType* MagazineAmmo(EntityAI& item) {
  if (!item.IsKindOf(NetworkObjectKind::Magazine)) return nullptr;
  const MagazineType* const type = static_cast<Magazine&>(item).Type();
  return type != nullptr ? type->Ammo() : nullptr;
}

// The item leaves wherever it is and goes.
void RemoveAndDelete(EntityAI& item) {
  // The location is copied before the removal, which may change what the item reports. An item
  // without a valid location is just marked deleted. Callers hold a Ref, so the item outlives its
  // removal and SetDelete still has an object to work on.
  const InventoryLocation current = item.CurrentLocation();
  if (current.IsValid()) LocationRemoveEntity(current);
  item.SetDelete();
}

bool IsPlacedKind(AmmoSimulation kind) {
  return kind == AmmoSimulation::kTimeBomb || kind == AmmoSimulation::kPipeBomb || kind == AmmoSimulation::kMine;
}

}  // namespace
}  // namespace man_hand_item_release

void Man::GetActionsWith(const ActionCollector& collect, EntityAI* other, EntityAI* person) {
  Person::GetActionsWith(collect, other, person);
  // The offer is made only to a living character about the item in its own hands, not to another
  // person looking at it.
  if (person != this || other == nullptr || other != GetEntityInHands() || IsDead()) return;
  const AmmoType* const ammo = man_hand_item_release::MagazineAmmo(*other);
  if (ammo == nullptr || !man_hand_item_release::IsPlacedKind(ammo->simulationKind)) return;
  // PutMagazineOnGround tests this limit again, since it may be reached between the offer and its
  // use.
  if (ammo->simulationKind == AmmoSimulation::kPipeBomb && !CanPlacePipeBomb()) return;
  UIAction offer;
  offer.action = Ref<Action>(new ActionMagazine(action_type::kPutMagazine, this, this, other));
  offer.hideOnUse = true;
  collect(offer);
}

// Nothing is touched until the projectile exists; each early return leaves the item where it is.
void Man::ReleaseThrownObject(EntityAI* item) {
  if (item == nullptr) return;
  const Ref<EntityAI> kept(item);
  const AmmoType* const ammo = man_hand_item_release::MagazineAmmo(*item);
  if (ammo == nullptr) return;
  const Ref<Entity> shot = CurrentManWorldSteps().CreateShot(*ammo, *this);
  // Without a projectile the item stays where it is: nothing is lost.
  if (shot == nullptr) return;
  const ManVisualState& state = ManState();
  // The model's forward axis turned into the world. A zero result cannot be normalized, so it is
  // replaced by the world's z axis first.
  Vector3 direction = state.Transform().TransformDirection(Vector3(0.0f, 0.0f, 1.0f));
  if (direction.SquaredSize() <= 0.0f) direction = Vector3(0.0f, 0.0f, 1.0f);
  direction = direction.Normalized();
  Matrix4 frame;
  frame.SetDirectionAndUpAt(direction, man_hand_item_release::kWorldUp);
  // From the hand's grenade point; the origin when the model has none.
  const LODShape* const model = GetShape();
  const int32_t point = Type().handGrenadePointIndex;
  frame.position = model != nullptr && model->memoryLevel >= 0 && point >= 0
                       ? state.Transform().TransformPoint(AnimatedMemoryPoint(state, point))
                       : state.Position();
  shot->SetTransform(frame);
  // The shot inherits the thrower's motion: an initial speed of 20 thrown while running forward at
  // 3 leaves at 23.
  shot->SetSpeed(direction * ammo->initSpeed + state.Speed());
  // Place and speed are set before this, so the shot enters the world with its final state; the
  // item is deleted only afterwards.
  CurrentManWorldSteps().AddShotToWorld(*shot, true);
  man_hand_item_release::RemoveAndDelete(*item);
}

void Man::DropHandItem(float deltaT) {
  EntityAI* const item = GetEntityInHands();
  // Failing one of these tests leaves the hands, the throw force and the network untouched.
  if (item == nullptr || !GetNetworkManager().DropSwitch() || !CanDropHandItem()) return;
  const Ref<EntityAI> kept(item);
  const ManVisualState& state = ManState();
  throwForce = -1.0f;
  Vector3 direction = state.Transform().TransformDirection(Vector3(0.0f, 0.0f, 1.0f));
  if (direction.SquaredSize() <= 0.0f) direction = Vector3(0.0f, 0.0f, 1.0f);
  Matrix4 frame;
  frame.SetDirectionAndUpAt(direction.Normalized(), man_hand_item_release::kWorldUp);
  // Under the right hand; the origin when the model has no such point.
  const LODShape* const model = GetShape();
  const int32_t hand = Type().rightHandPointIndex;
  frame.position = model != nullptr && model->memoryLevel >= 0 && hand >= 0
                       ? state.Transform().TransformPoint(AnimatedMemoryPoint(state, hand))
                       : state.Position();
  // Taken before the removal because both the removal and the network command need the old place.
  const InventoryLocation from = item->CurrentLocation();
  InventoryLocation ground;
  ground.SetGround(item, frame);
  // An item that cannot be taken from its old place is not added to the ground and no move is
  // sent, so it never sits in two places.
  if (!from.IsValid() || !LocationRemoveEntity(from)) return;
  // The frame is set between leaving and arriving, so the item is already at its final spot when
  // the ground receives it.
  item->SetTransform(frame);
  LocationAddEntity(ground);
  SendInventoryCommandMove(from, ground);
  if (!CurrentObjectNetwork().IsServer()) return;
  // On the server the dropped item becomes a falling body of its own (the
  // dynamic simulation), hears its physics moves, contacts and rest, leaves
  // with the hand's speed and tells its scripts who let it go.
  item->CreateDynamicPhysics();
  item->SetSimulationDisabled(false);
  item->SetEventMask(man_hand_item_release::kDroppedItemEvents);
  // The time step serves only as a test here: with zero or less the item keeps the speed it has.
  if (deltaT > 0.0f) item->SetSpeed(state.Speed());
  item->SetItemLayerFlag(ItemLayerFlag());
  item->ClearStateFlag();
  item->OnEventWithObject(man_hand_item_release::ThrownEvent(), this);
}

// True means the shot is in the world and the magazine is deleted; after false the magazine is
// still where it was.
bool Man::PutMagazineOnGround(EntityAI& magazine) {
  const Ref<EntityAI> kept(&magazine);
  const AmmoType* const ammo = man_hand_item_release::MagazineAmmo(magazine);
  if (ammo == nullptr) return false;
  if (ammo->simulationKind == AmmoSimulation::kPipeBomb && !CanPlacePipeBomb()) return false;
  const Ref<Entity> shot = CurrentManWorldSteps().CreateShot(*ammo, *this);
  if (shot == nullptr) return false;
  const ManVisualState& state = ManState();
  const Vector3 direction = state.Transform().TransformDirection(Vector3(0.0f, 0.0f, 1.0f));
  // Standing at (10, 5, 20) and facing along z, the point is (10, 5.5, 20.5); the height is then
  // replaced by that of the surface found there.
  Vector3 place = state.Position() + direction * man_hand_item_release::kPlaceAhead +
                  Vector3(0.0f, man_hand_item_release::kPlaceAbove, 0.0f);
  if (Landscape* const landscape = ServerLandscape()) {
    place.y = landscape->RoadSurfaceY(place, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
  }
  Matrix4 frame;
  frame.SetDirectionAndUpAt(direction.SquaredSize() > 0.0f ? direction.Normalized() : Vector3(0.0f, 0.0f, 1.0f),
                            man_hand_item_release::kWorldUp);
  frame.position = place;
  shot->SetTransform(frame);
  shot->SetSpeed(Vector3());
  CurrentManWorldSteps().AddShotToWorld(*shot, false);
  man_hand_item_release::RemoveAndDelete(magazine);
  // The kind is read after the magazine was deleted; the Ref taken at the top keeps that object
  // alive until the return. Only a pipe bomb's shot is handed on to the character.
  if (ammo->simulationKind == AmmoSimulation::kPipeBomb) AddPipeBomb(*shot);
  return true;
}
