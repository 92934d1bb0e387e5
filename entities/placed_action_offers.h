#pragma once
// An entity that is no inventory entity and still offers a person actions
// (a placed mine or pipe bomb). The server's one check of client actions
// takes its offers as it takes an inventory entity's.

#include "entities/entity_user_actions.h"

class EntityAI;

class PlacedActionOffers {
 public:
  virtual ~PlacedActionOffers() = default;
  // What the entity offers the person now.
  virtual void CollectPlacedActions(const ActionCollector& collect, EntityAI* person) = 0;
  virtual void PerformPlacedAction(const Action& action, EntityAI* person) = 0;
};
