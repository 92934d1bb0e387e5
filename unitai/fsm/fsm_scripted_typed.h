#pragma once
// A scripted machine run for an owner of one kind: each step and entry is
// given the owner, which the kind binds in the context its code runs in.
// The owner is held only for the length of the call.

#include "unitai/fsm/fsm_scripted_machine.h"

template <class Owner>
class FSMScriptedTyped : public FSMScriptedMachine {
 public:
  using FSMScriptedMachine::FSMScriptedMachine;
  using FSMScriptedMachine::Init;
  using FSMScriptedMachine::Update;

  // One step for the owner; true once the machine has ended.
  bool Update(Owner& owner) {
    const OwnerScope scope(owner_, owner);
    return FSMScriptedMachine::Update(nullptr);
  }
  // Enters the initial state now, for the owner.
  void Init(Owner& owner) {
    const OwnerScope scope(owner_, owner);
    FSMScriptedMachine::Init();
  }

 protected:
  // Binds the owner of the running call (none for a step without one).
  virtual void BindOwner(GameState& state, Owner& owner) = 0;

 private:
  class OwnerScope {
   public:
    OwnerScope(Owner*& slot, Owner& owner) : slot_(slot), previous_(slot) { slot_ = &owner; }
    ~OwnerScope() { slot_ = previous_; }
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;

   private:
    Owner*& slot_;
    Owner* const previous_;
  };

  void SetThis(GameState& state, FSMContext*) final {
    if (owner_ != nullptr) BindOwner(state, *owner_);
  }

  Owner* owner_ = nullptr;
};
