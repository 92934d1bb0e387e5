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
  if (fsm_ == nullptr) fsm_ = std::make_unique<FSMSlots>();
  fsm_->slots.push_back(std::make_unique<FSMEntity>(type->FSMTypes().front().Get()));
}

FSMEntity* Entity::FSMInSlot(int32_t slot) const {
  if (fsm_ == nullptr || slot < 0 || static_cast<size_t>(slot) >= fsm_->slots.size()) return nullptr;
  return fsm_->slots[static_cast<size_t>(slot)].get();
}

void Entity::RetireFSM(std::unique_ptr<FSMEntity> machine) {
  if (machine == nullptr) return;
  if (fsm_->stepDepth > 0) fsm_->retired.push_back(std::move(machine));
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
  if (fsm_ == nullptr) fsm_ = std::make_unique<FSMSlots>();
  if (static_cast<size_t>(slot) >= fsm_->slots.size()) fsm_->slots.resize(static_cast<size_t>(slot) + 1);
  std::unique_ptr<FSMEntity>& held = fsm_->slots[static_cast<size_t>(slot)];
  if (held != nullptr && held->GetType() == wanted) return;
  RetireFSM(std::exchange(held, std::make_unique<FSMEntity>(wanted)));
}

void Entity::DeleteFSM(int32_t slot) {
  if (FSMInSlot(slot) == nullptr) {
    LstF("Cannot delete FSM, no FSM in slot %d", slot);
    return;
  }
  RetireFSM(std::move(fsm_->slots[static_cast<size_t>(slot)]));
}

void Entity::UpdateFSMs() {
  if (fsm_ == nullptr || fsm_->slots.empty()) return;
  FSMSlots& fsm = *fsm_;
  ++fsm.stepDepth;
  // A machine's action may add slots: the count is read every time.
  for (size_t i = 0; i < fsm.slots.size(); ++i) {
    FSMEntity* const machine = fsm.slots[i].get();
    if (machine == nullptr || !machine->Update(*this)) continue;
    // A finished machine that still holds its slot leaves it.
    if (i < fsm.slots.size() && fsm.slots[i].get() == machine) RetireFSM(std::move(fsm.slots[i]));
  }
  if (--fsm.stepDepth == 0) fsm.retired.clear();
}
