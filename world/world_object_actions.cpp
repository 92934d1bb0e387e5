/*
 * Turns a network id and a player number into objects of the running World, then answers reach
 * checks or gathers the actions on offer. The object comes from the installed network's lookup and
 * the person from the World's camera objects. Both are looked up afresh in each call, and a failed
 * lookup ends it with null or an unchanged list.
 */
#include "world/world_object_actions.h"

#include <utility>

#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_user_actions.h"
#include "objects/object_link.h"
#include "objects/surface_actions.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/world_network.h"

// The World is tested before the network is asked, so an id the network still knows gives null
// once no World runs.
Object* WorldObjectActionRequests::Target(const NetworkId& target) const {
  if (GetWorld() == nullptr || target.IsNull()) return nullptr;
  return NetworkObjectToObject(TheWorldNetwork().FindObject(target));
}

std::optional<bool> WorldObjectActionRequests::CanReach(int32_t player,
                                                        const NetworkId& target) const {
  return positions_.CanReach(player, target, kReachMargin);
}

Object* WorldObjectActionRequests::PersonOf(int32_t player) const {
  World* const world = GetWorld();
  return world != nullptr ? world->CameraObjects().EntityOf(player) : nullptr;
}

void ListWorldObjectActions(int32_t player, const NetworkId& of, std::vector<OfferedAction>& out) {
  World* const world = GetWorld();
  if (world == nullptr || of.IsNull()) return;
  Object* const object = NetworkObjectToObject(TheWorldNetwork().FindObject(of));
  Entity* const person = world->CameraObjects().EntityOf(player);
  if (object == nullptr || person == nullptr) return;
  // Gathered in a list of its own, so that the target is stamped on the new offers only and
  // entries already in out stay untouched.
  std::vector<ObjectActionOffer> offers;
  GetObjectActions(*object, person, offers);
  ObjectOnGetActions(*object, person, offers);
  for (ObjectActionOffer& offer : offers) {
    offer.offered.action.target = of;
    out.push_back(std::move(offer.offered));
  }
  // A crewed vehicle's or a character's own actions for the person (the
  // get-ins; a talk, a hidden body): the ones the server accepts when the
  // player asks for them.
  const bool offersOwn =
      object->IsKindOf(NetworkObjectKind::Transport) || object->IsKindOf(NetworkObjectKind::Person);
  // The kind checks guard the static casts below, which test nothing themselves: the object must
  // be a Transport or a Person, and the player's entity a Person.
  if (offersOwn && person->IsKindOf(NetworkObjectKind::Person)) {
    auto& entity = static_cast<EntityAI&>(*object);
    entity.GetActions(
        [&](const UIAction& entry) {
          // Entries aimed at another object are dropped; stamping them with this id would make the
          // request name the wrong target.
          if (entry.action == nullptr || entry.action->Target() != object) return;
          OfferedAction offered = entry.ToRecord();
          offered.action.target = of;
          out.push_back(std::move(offered));
        },
        static_cast<EntityAI*>(person));
  }
}

void ListWorldSurfaceActions(int32_t player, const std::string& surface, const Vector3& at,
                             std::vector<OfferedAction>& out) {
  World* const world = GetWorld();
  if (world == nullptr || surface.empty()) return;
  Entity* const person = world->CameraObjects().EntityOf(player);
  if (person == nullptr) return;
  std::vector<ObjectActionOffer> offers;
  GetSurfaceActions(surface, person, at, offers);
  // Moved out as they are; unlike the object actions, no target is set here.
  for (ObjectActionOffer& offer : offers) out.push_back(std::move(offer.offered));
}
