#pragma once
// An entity's economy lifetime started again, as a script asks for it
// ("increaseLifetime", the EntityAI native "IncreaseLifetime"): the
// entity's economy record, made when it has none, gets the lifetime its
// configuration gives. An event's object takes its event's lifetime when
// the event carries one (flag 2), or carries one for the dead (flag 4) and
// the object is ruined, else 0; any other entity takes its economy type's
// (0 without one).

#include "entities/inventory_economy_records.h"

class Entity;
class EntityAI;

// Nothing without a central economy, or for an entity that keeps no
// economy record.
void ResetEconomyLifetime(Entity& entity);

// The economy's answer to an entity changing place in an inventory: the
// entity's record is made on first use and its lifetime started again.
class EconomyInventoryRecords final : public InventoryEconomyRecords {
 public:
  void UpdateEconomyRecord(EntityAI& entity) override;
};
