/*
 * Decides on the server whether a player's requested action may run, and runs it. Start sends
 * scripted actions to StartScripted and targets that only offer placed actions to StartPlaced, and
 * handles ordinary entities itself. Each path rebuilds an action from the request, collects what
 * is offered to the person now, looks for a match, tests reach and then performs.
 * StartVehicleAction adds two checks before handing over to Start. Rejections go through Refuse,
 * which feeds one counter shared by all players.
 */
#include "entities/entity_action_requests.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/diagnostics.h"
#include "entities/action_classes.h"
#include "entities/entity_ai.h"
#include "entities/entity_user_actions.h"
#include "entities/placed_action_offers.h"
#include "entities/ui_action_type_infos.h"
#include "objects/object.h"
#include "objects/object_actions.h"

// The result is false for every input, so a caller can refuse and leave in one return statement.
bool EntityActionRequests::Refuse(int32_t player, const InputAction& request, const char* why) {
  // The count rises even when the throttled log line below is held back. Relaxed order is enough
  // because no other data is published through this counter.
  refused_.fetch_add(1, std::memory_order_relaxed);
  LstFThrottled(10.0f, "action refused: action %d of player %d on %s: %s", request.type, player,
                request.target.ToString().c_str(), why);
  return false;
}

bool EntityActionRequests::Start(int32_t player, EntityAI* person, const InputAction& request, Object* target) {
  if (person == nullptr) return Refuse(player, request, "no person");
  // Scripted actions branch off before the cast below, since their target may be any Object and
  // need not be an EntityAI.
  if (request.type == ActionScript::kType) return StartScripted(player, *person, request, target);
  auto* const entity = static_cast<EntityAI*>(CastToEntityAI(target));
  if (entity == nullptr) {
    // A request names its target: one cast per request, never per frame.
    if (auto* const placed = dynamic_cast<PlacedActionOffers*>(target)) {
      return StartPlaced(player, *person, request, *target, *placed);
    }
    return Refuse(player, request, "no such entity");
  }
  const Ref<Action> asked = TheActionTypes().Rebuild(request, entity);
  if (asked == nullptr) return Refuse(player, request, "unknown action");
  // An action with a second entity is among the offers the target makes
  // with that entity; its id is the only thing taken from the request.
  EntityAI* second = nullptr;
  if (const NetworkId secondId = asked->SecondId(); !secondId.IsNull()) {
    second = static_cast<EntityAI*>(CastToEntityAI(TheObjectActionRequestWorld().Target(secondId)));
    if (second == nullptr) return Refuse(player, request, "no such second entity");
  }
  // The first matching offer is kept and later duplicates are ignored, so that offer's radius is
  // the one tested below.
  std::optional<UIAction> offered;
  const ActionCollector collect = [&](const UIAction& entry) {
    if (!offered && entry.action != nullptr && entry.action->SameAs(*asked)) offered = entry;
  };
  if (second != nullptr) {
    entity->GetActionsWith(collect, second, person);
  } else {
    entity->GetActions(collect, person);
  }
  if (!offered) return Refuse(player, request, "not offered now");
  // The person's own items are always at hand, and so is the vehicle it
  // sits in.
  const bool own = InInventoryTreeOf(*entity, *person) || entity->HierarchyRoot() == person;
  // Only the direct parent counts here, and only without a second entity. A seated person using an
  // item on its own vehicle still goes through ActionReachable.
  const bool seatedIn = second == nullptr && person->HierParent() == entity;
  const bool reached = seatedIn || (second != nullptr || own
                                        ? ActionReachable(*offered->action, *person, offered->radius)
                                        : ActionInReach(*offered->action, *person, offered->radius));
  if (!reached) return Refuse(player, request, "out of reach");
  // The offer is performed, never the request.
  return offered->action->Process(*person) || Refuse(player, request, "not performed");
}

// Start gets here only after the cast to EntityAI failed and the cast to PlacedActionOffers
// succeeded, so target and placed are the same object seen through two types.
bool EntityActionRequests::StartPlaced(int32_t player, EntityAI& person, const InputAction& request, Object& target,
                                       PlacedActionOffers& placed) {
  const Ref<Action> asked = TheActionTypes().Rebuild(request, &target);
  if (asked == nullptr) return Refuse(player, request, "unknown action");
  // CollectPlacedActions takes no second entity, so a request that carries one is turned away
  // before any offers are collected.
  if (!asked->SecondId().IsNull()) return Refuse(player, request, "a second entity on a placed entity");
  std::optional<UIAction> offered;
  const ActionCollector collect = [&](const UIAction& entry) {
    if (!offered && entry.action != nullptr && entry.action->SameAs(*asked)) offered = entry;
  };
  placed.CollectPlacedActions(collect, &person);
  if (!offered) return Refuse(player, request, "not offered now");
  if (!ActionInReach(*offered->action, person, offered->radius)) return Refuse(player, request, "out of reach");
  placed.PerformPlacedAction(*offered->action, &person);
  return true;
}

// Unlike the other two paths, this one performs the rebuilt action. Type and params must both
// equal an offer's, so a request with the right type but one differing parameter is refused.
bool EntityActionRequests::StartScripted(int32_t player, EntityAI& person,
                                         const InputAction& request, Object* target) {
  if (target == nullptr) return Refuse(player, request, "no such target");
  const Ref<Action> asked = TheActionTypes().Rebuild(request, target);
  if (asked == nullptr) return Refuse(player, request, "unknown action");
  // The object's script offers its actions now; the request must name one
  // of them byte for byte, so its parameters are the script's own.
  std::vector<ObjectActionOffer> offers;
  ObjectOnGetActions(*target, &person, offers);
  const bool offered =
      std::any_of(offers.begin(), offers.end(), [&](const ObjectActionOffer& offer) {
        return offer.offered.action.type == request.type &&
               offer.offered.action.params == request.params;
      });
  if (!offered) return Refuse(player, request, "not offered now");
  // The reach comes from the type's own table entry, so all scripted actions share one radius,
  // whatever the script offers.
  if (!ActionInReach(*asked, person, GetUIActionTypeInfo(ActionScript::kType).radius))
    return Refuse(player, request, "out of reach");
  // Refuse runs only when Process returns false, so a failed action is counted as a refusal too.
  return asked->Process(person) || Refuse(player, request, "not performed");
}

ActionStart EntityActionRequests::StartVehicleAction(int32_t player, EntityAI* person, const InputAction& request,
                                                     Object* target, bool vehicleActionTaken) {
  // This test comes first, so a second vehicle action in the same step is refused before any offer
  // is collected or performed.
  if (vehicleActionTaken) {
    Refuse(player, request, "a vehicle action in this step already");
    return ActionStart::kVehicleRefused;
  }
  // A null person passes this test on purpose: Start refuses it as "no person", and the result is
  // still kVehicleRefused.
  if (person != nullptr && !person->IsKindOf(NetworkObjectKind::Person)) {
    Refuse(player, request, "the sender's person is no person");
    return ActionStart::kVehicleRefused;
  }
  return Start(player, person, request, target) ? ActionStart::kVehiclePerformed : ActionStart::kVehicleRefused;
}

EntityActionRequests& TheEntityActionRequests() {
  static EntityActionRequests requests;
  return requests;
}
