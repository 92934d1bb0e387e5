#include "entities/inventory_location.h"
#include "game/characters/man/man.h"
#include "game/inventory/inventory_location_operations.h"

namespace man_hands_impl {
namespace {

// Clears the flag however the take ends.
class HandsTakeScope {
 public:
  explicit HandsTakeScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~HandsTakeScope() { flag_ = false; }
  HandsTakeScope(const HandsTakeScope&) = delete;
  HandsTakeScope& operator=(const HandsTakeScope&) = delete;

 private:
  bool& flag_;
};

bool UnitLetsHandsTake(const PersonBrain* unit, bool busy) {
  if (unit == nullptr) return true;
  const bool out = unit->lifeState == static_cast<int32_t>(LifeState::Dead) ||
                   unit->lifeState == static_cast<int32_t>(LifeState::Unconscious);
  return !out && !busy;
}

}  // namespace
}  // namespace man_hands_impl

bool Man::AddEntityInHands(EntityAI* entity) {
  // The hands' inventory place hands the item back here: that inner call
  // is the person's rule, or the take would recurse.
  if (handsTakeUnderWay) return Person::AddEntityInHands(entity);
  SetItemToHands(entity);
  if (IsDead() || !man_hands_impl::UnitLetsHandsTake(AIUnit(), IsUnitBusy())) return Person::AddEntityInHands(entity);
  if (entity == nullptr) return true;
  InventoryLocation hands;
  hands.SetHands(this, entity);
  const man_hands_impl::HandsTakeScope scope(handsTakeUnderWay);
  // The place's own answer: a refused take is not reported as done.
  return LocationAddEntity(hands);
}
