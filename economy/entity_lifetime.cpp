/*
 * Gives an entity's economy record a fresh lifetime from its event or, without one, its economy
 * type; the inventory callback leads to the same function.
 */
#include "economy/entity_lifetime.h"

#include <string>

#include "economy/central_economy.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"

namespace {

constexpr int32_t kCarriesLifetime = 0x2;
constexpr int32_t kCarriesLifetimeWhenDead = 0x4;

}  // namespace

void ResetEconomyLifetime(Entity& entity) {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return;
  IEconomyEntityStore& store = TheEconomyEntityStore();
  EconomyLink* const link = store.EnsureLink(entity);
  if (link == nullptr) return;
  // The search by class name runs only while the link has no type, so a type already set on the
  // link is kept.
  if (link->type == nullptr) {
    const EntityType* const type = entity.GetEntityType();
    if (type != nullptr) link->type = economy->ClassHierarchy().FindType(type->GetClassName().CStr());
  }
  // The event decides alone: the return keeps the type's lifetime from replacing the event's, even
  // when the event gives 0.
  if (const DynamicEventType* const event = link->event) {
    const bool carries = (event->flags & kCarriesLifetime) != 0 ||
                         ((event->flags & kCarriesLifetimeWhenDead) != 0 && store.IsRuined(entity));
    link->lifetime = carries ? event->lifetime : 0.0f;
    return;
  }
  link->lifetime = link->type != nullptr ? link->type->lifetime : 0.0f;
}

void EconomyInventoryRecords::UpdateEconomyRecord(EntityAI& entity) { ResetEconomyLifetime(entity); }
