/*
 * Connects the network server's handling of players to the running World: departure, position and
 * reach checks, and the killing, hiding and deleting of characters. Persons are found in two ways,
 * by player number through the World's camera objects and by network id through the World's
 * network. The World is looked up anew in each call that needs it, and a missing World or person
 * gives no answer or no change. Steps that take a character apart empty its seat first and hold a
 * reference to it until they end.
 */
#include "world/world_players.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "entities/entity.h"
#include "entities/inventory_tree.h"
#include "entities/person.h"
#include "entities/person_brain.h"
#include "network/messages/client_camera_objects.h"
#include "objects/object.h"
#include "objects/object_link.h"
#include "objects/object_world_box.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/world_network.h"

void WorldPlayers::OnPlayerLeft(int32_t player, std::string_view) {
  if (World* const world = GetWorld()) world->CameraObjects().RemoveCameraObjectOfPlayer(player);
}

std::optional<Vector3> WorldPersonPositions::PersonPosition(int32_t player) {
  const World* const world = GetWorld();
  if (world == nullptr) return std::nullopt;
  const Entity* const person = world->CameraObjects().EntityOf(player);
  if (person == nullptr) return std::nullopt;
  const Vector3 position = person->GetVisualState().Position();
  if (!position.IsFinite()) return std::nullopt;
  return position;
}

namespace world_players {
namespace {

// Whether [aMin, aMax] and [bMin, bMax], each widened by the margin, meet.
bool Meet(float aMin, float aMax, float bMin, float bMax, float margin) {
  // Both ranges grow, so a gap of up to twice the margin is bridged, and touching counts. [0, 1]
  // and [2, 3] meet with a margin of 0.5, as 1.5 <= 1.5, but not with 0.4.
  return aMin - margin <= bMax + margin && bMin - margin <= aMax + margin;
}

}  // namespace
}  // namespace world_players

std::optional<bool> WorldPersonPositions::CanReach(int32_t player, const NetworkId& id, float margin) {
  const World* const world = GetWorld();
  // A margin that is not a number would fail each comparison and read as a firm "no"; an infinite
  // one would reach everything. Both give no answer instead.
  if (world == nullptr || !std::isfinite(margin)) return std::nullopt;
  const Entity* const person = world->CameraObjects().EntityOf(player);
  const Object* const object = NetworkObjectToObject(TheWorldNetwork().FindObject(id));
  // No answer is kept apart from false: false means that both boxes are known and lie apart.
  if (person == nullptr || object == nullptr) return std::nullopt;
  const ObjectBox a = ObjectWorldBox(*person);
  const ObjectBox b = ObjectWorldBox(*object);
  if (!a[0].IsFinite() || !a[1].IsFinite() || !b[0].IsFinite() || !b[1].IsFinite()) return std::nullopt;
  // The boxes meet only when their ranges meet on all three axes; one separating axis is enough
  // for false.
  return world_players::Meet(a[0].x, a[1].x, b[0].x, b[1].x, margin) &&
         world_players::Meet(a[0].y, a[1].y, b[0].y, b[1].y, margin) &&
         world_players::Meet(a[0].z, a[1].z, b[0].z, b[1].z, margin);
}

namespace world_players {
namespace {

Person* PersonNamed(const NetworkId& id) {
  if (id.IsNull()) return nullptr;
  Object* const object = NetworkObjectToObject(TheWorldNetwork().FindObject(id));
  // The kind check is what makes the unchecked downcast valid. The pointer carries no reference,
  // so callers that go on to remove the person take their own.
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Person)
             ? static_cast<Person*>(object)
             : nullptr;
}

bool Lives(const Person& person) {
  const PersonBrain* const unit = person.Brain();
  // Both records must agree: a person without a unit, or whose body is dead while the unit still
  // reads alive, does not count as living.
  return unit != nullptr && unit->lifeState == static_cast<int32_t>(LifeState::Alive) &&
         !person.IsDead();
}

// Out of whatever seat holds the person, dead or alive.
void TakeOutOfSeat(Person& person) {
  if (Transport* const vehicle = SeatedVehicleOf(person)) {
    CurrentCrewBrains().GetOutOfVehicle(person, *vehicle, false, Vector3());
  }
}

}  // namespace
}  // namespace world_players

bool WorldCharacterOps::IsAlive(const NetworkId& character) {
  const Person* const person = world_players::PersonNamed(character);
  return person != nullptr && world_players::Lives(*person);
}

void WorldCharacterOps::Kill(const NetworkId& character) {
  Person* const person = world_players::PersonNamed(character);
  // A body already dead is not damaged a second time.
  if (person != nullptr && !person->IsDead()) person->SetDamage(1.0f, false);
}

void WorldCharacterOps::KillAndHide(const NetworkId& character) {
  Person* const person = world_players::PersonNamed(character);
  if (person == nullptr) return;
  // Leaving the seat or dying may drop the last other reference, and the person is still used
  // afterwards.
  const Ref<Person> kept(person);
  world_players::TakeOutOfSeat(*person);
  if (!person->IsDead()) person->SetDamage(1.0f, false);
  // Reached for a person who was dead before the call too, so an old body is hidden as well.
  person->HideBody();
}

void WorldCharacterOps::MoveOutOfVehicle(const NetworkId& character) {
  Person* const person = world_players::PersonNamed(character);
  if (person == nullptr || !world_players::Lives(*person)) return;
  if (Transport* const vehicle = SeatedVehicleOf(*person)) {
    // A living person leaves through LeaveVehicle, unlike TakeOutOfSeat, which also has to work
    // for the dead.
    CurrentCrewBrains().LeaveVehicle(*person, *vehicle, Vector3());
  }
}

void WorldCharacterOps::Delete(const NetworkId& character) {
  Person* const person = world_players::PersonNamed(character);
  // A second request for the same character ends here, before its inventory is walked again.
  if (person == nullptr || person->IsMarkedDeleted()) return;
  const Ref<Person> kept(person);
  world_players::TakeOutOfSeat(*person);
  // A character is not of the vehicle lists' kind, whose deletion takes
  // the contents along: its own tree goes item by item, the body last.
  std::vector<Ref<EntityAI>> tree;
  // The walk only collects; deleting inside it would change the tree being walked. Bottom-up order
  // puts an item in a bag before the bag, and the references keep the collected items valid while
  // the loop below deletes them.
  VisitOwnInventoryBottomUp(*person, [&tree](EntityAI& entity) {
    tree.emplace_back(&entity);
    return false;
  });
  for (const Ref<EntityAI>& entity : tree) EntityAI::DeleteItem(*entity);
  person->RequestMoveOutOrDelete();
}

namespace {

class RunningWorldCameraObjects final : public ICameraObjectWorld {
 public:
  void AddCameraObject(ClientCameraPositionObject& object) override {
    // The World is asked for at each call and not stored, so this object can outlive one World and
    // serve the next. Without a World nothing is recorded.
    if (World* const world = GetWorld()) world->CameraObjects().AddCameraObject(object);
  }
  void RemoveCameraObject(ClientCameraPositionObject& object) override {
    if (World* const world = GetWorld()) world->CameraObjects().RemoveCameraObject(object);
  }
};

}  // namespace

void InstallWorldCameraObjects() {
  // Static because the installed pointer has to stay valid after this function returns.
  static RunningWorldCameraObjects objects;
  InstallCameraObjectWorld(&objects);
}
