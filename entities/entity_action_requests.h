#pragma once
// The server's one check of a player's request to perform an entity's
// action. The request only names the action: the server asks the entity
// what it offers the sender's own person now (conditions evaluated here),
// finds the requested action among those offers, tests the person's reach
// with that offer's own radius, and only then performs the offer, never
// the request. Every refusal is counted with one line.

#include <atomic>
#include <cstdint>

#include "network/manager/input_steppable.h"

class EntityAI;
class Object;
class PlacedActionOffers;

class EntityActionRequests {
 public:
  // `person` is the sender's own person from its player record, `target`
  // the object the request names (null when it names none that exists).
  // True when the action was performed.
  bool Start(int32_t player, EntityAI* person, const InputAction& request, Object* target);
  // A crewed vehicle's action (on the vehicle as `target`): the same check,
  // for a sender whose person is a person (never the vehicle it sits in),
  // and refused unperformed when the player performed a vehicle action in
  // this input step already.
  ActionStart StartVehicleAction(int32_t player, EntityAI* person, const InputAction& request, Object* target,
                                 bool vehicleActionTaken);
  int64_t Refused() const { return refused_.load(std::memory_order_relaxed); }

 private:
  // The same check of an entity that only offers placed actions.
  bool StartPlaced(int32_t player, EntityAI& person, const InputAction& request, Object& target,
                   PlacedActionOffers& placed);
  // An object script's action: one its "OnGetActions" offers the person
  // now, within the type's radius.
  bool StartScripted(int32_t player, EntityAI& person, const InputAction& request, Object* target);
  bool Refuse(int32_t player, const InputAction& request, const char* why);
  std::atomic<int64_t> refused_{0};
};
EntityActionRequests& TheEntityActionRequests();
