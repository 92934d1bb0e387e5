/*
 * Builds the hit record of a mine or bomb from its ammunition and its own damage, has the
 * landscape spread it, and then deletes the explosive. The remaining functions serve the player
 * who handles it: actions are offered through a collector and rebuilt from a kind and a target by
 * the registered makers. Both ways end in the same ActionBasic, so a new action kind has to be
 * registered here as well as offered.
 */
#include "game/weapons/placed_explosive.h"

#include <algorithm>
#include <optional>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "game/inventory/magazine.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "landscape/landscape.h"

namespace placed_explosive_impl {
namespace {

// Attachments, cargo, hands and proxy cargo: the places an item is held in.
constexpr int32_t kHeldPlaces = (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5);

}  // namespace
}  // namespace placed_explosive_impl

PlacedExplosive::PlacedExplosive(EntityAIFull* shooter, const AmmoType& ammo) : Shot(shooter, ammo) {}

void PlacedExplosive::Explode() {
  const AmmoType& ammo = Ammo();
  HitInfo hit;
  hit.hit = ammo.hit;
  hit.indirectHit = ammo.indirectHit;
  hit.indirectHitRange = ammo.indirectHitRange;
  hit.explosive = ammo.explosive;
  // Damage above full counts as full: 1.7 goes in as 1, while 0.4 stays 0.4.
  hit.value = std::min(GetDamage(), 1.0f);
  hit.ammo = Ref<ObjectType>(const_cast<AmmoType*>(&ammo));
  hit.position = CurrentState().Position();
  hit.projectileVelocity = Vector3(0.0f, 1.0f, 0.0f);
  // With no landscape nothing is hurt, but the explosive is still deleted below.
  if (Landscape* const landscape = CurrentLandscape()) {
    landscape->ExplosionDamage(Parent(), Vector3(), nullptr, Vector3(), hit, nullptr, -1, 1.0f, 0.3f, 0.0f);
  }
  SetDelete();
}

Ref<Object> PlacedExplosive::NewMagazineOf(const RString& className) {
  Ref<Object> made(CurrentEntityWorld().NewVehicle(className.CStr()));
  // An object of another kind is let go when this reference leaves scope.
  if (made != nullptr && AsMagazine(made.Get()) != nullptr) return made;
  LstFThrottled(10.0f, "Explosive's item %s is no magazine", className.CStr());
  return Ref<Object>();
}

bool PlacedExplosive::HasPlaceFor(EntityAI& person, EntityAI& item) {
  bool found = false;
  person.EnumerateInventory(item, EntityAI::Enumeration::kPreOrder, [&](const InventoryLocation& location) {
    // The place's type is a bit number: 3 gives 8, which is in the mask of 60, while 1 gives 2,
    // which is not. After the first valid place the rest are passed over.
    if (!found && ((1 << location.type) & placed_explosive_impl::kHeldPlaces) != 0) found = location.IsValid(true);
  });
  return found;
}

void PlacedExplosive::Offer(const ActionCollector& collect, int32_t action) {
  UIAction entry;
  entry.action = Ref<Action>(new ActionBasic(action, this));
  collect(entry);
}

void RegisterPlacedExplosiveActions() {
  for (const int32_t type : {action_type::kStartTimer, action_type::kSetTimer, action_type::kDeactivate,
                             action_type::kTakeMine, action_type::kDeactivateMine}) {
    TheActionTypes().Register(type, [](int32_t kind, Object* target) { return Ref<Action>(new ActionBasic(kind, target)); });
  }
}
