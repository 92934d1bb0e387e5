// The entity's numbered machine slots: the type's first machine in slot 0
// from construction, the others made and deleted by the machine functions,
// all stepped from the AI step. A machine an action replaces or deletes
// while the entity's machines run is kept until the step is over, so that
// a machine may end itself.

#include <memory>
#include <utility>

#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_fsm_functions.h"
#include "entities/entity_type.h"
#include "entities/fsm_entity.h"

void Entity::StartTypeFSM() {
  const EntityType* const type = GetEntityType();
  if (type == nullptr || type->FSMTypes().empty()) return;
  fsmSlots_.push_back(std::make_unique<FSMEntity>(type->FSMTypes().front().Get()));
}

FSMEntity* Entity::FSMInSlot(int32_t slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= fsmSlots_.size()) return nullptr;
  return fsmSlots_[static_cast<size_t>(slot)].get();
}

void Entity::RetireFSM(std::unique_ptr<FSMEntity> machine) {
  if (machine == nullptr) return;
  if (fsmStepDepth_ > 0) retiredFSMs_.push_back(std::move(machine));
}

void Entity::CreateFSM(int32_t slot, int32_t machine) {
  const EntityType* const type = GetEntityType();
  if (type == nullptr || machine < 0 || static_cast<size_t>(machine) >= type->FSMTypes().size() ||
      slot < 0)
    return;
  if (slot >= kMaxFSMSlots) {
    LstF("createFSM: slot %d refused, an entity keeps at most %d machines", slot, kMaxFSMSlots);
    return;
  }
  FSMEntityType* const wanted = type->FSMTypes()[static_cast<size_t>(machine)].Get();
  if (static_cast<size_t>(slot) >= fsmSlots_.size())
    fsmSlots_.resize(static_cast<size_t>(slot) + 1);
  std::unique_ptr<FSMEntity>& held = fsmSlots_[static_cast<size_t>(slot)];
  if (held != nullptr && held->GetType() == wanted) return;
  RetireFSM(std::exchange(held, std::make_unique<FSMEntity>(wanted)));
}

void Entity::DeleteFSM(int32_t slot) {
  if (FSMInSlot(slot) == nullptr) {
    LstF("Cannot delete FSM, no FSM in slot %d", slot);
    return;
  }
  RetireFSM(std::move(fsmSlots_[static_cast<size_t>(slot)]));
}

void Entity::UpdateFSMs() {
  if (fsmSlots_.empty()) return;
  ++fsmStepDepth_;
  // A machine's action may add slots: the count is read every time.
  for (size_t i = 0; i < fsmSlots_.size(); ++i) {
    FSMEntity* const machine = fsmSlots_[i].get();
    if (machine == nullptr || !machine->Update(*this)) continue;
    // A finished machine that still holds its slot leaves it.
    if (i < fsmSlots_.size() && fsmSlots_[i].get() == machine) RetireFSM(std::move(fsmSlots_[i]));
  }
  if (--fsmStepDepth_ == 0) retiredFSMs_.clear();
}
