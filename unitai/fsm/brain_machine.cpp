/*
 * Owns one machine together with its kind, which selects the typed Update that Step calls. Reset
 * and the first loading pass are where the two change, and they change together, so the static
 * casts in Step match the object.
 */
#include "unitai/fsm/brain_machine.h"

#include <utility>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/fsm_entity.h"
#include "entities/person.h"
#include "unitai/fsm/brain_fsm.h"

BrainMachine::Kind BrainMachine::KindOf(FSM* fsm) {
  if (dynamic_cast<AIBrainFSMScripted*>(fsm) != nullptr) return Kind::kUnitScripted;
  if (dynamic_cast<FSMEntity*>(fsm) != nullptr) return Kind::kEntity;
  return Kind::kOther;
}

void BrainMachine::Reset(std::unique_ptr<FSM> fsm) {
  fsm_ = std::move(fsm);
  kind_ = KindOf(fsm_.get());
}

bool BrainMachine::Step(Person& person) {
  switch (kind_) {
    case Kind::kUnitScripted:
      return static_cast<AIBrainFSMScripted&>(*fsm_).Update(person);
    case Kind::kEntity:
      return static_cast<FSMEntity&>(*fsm_).Update(person);
    case Kind::kOther:
      break;
  }
  // An empty holder also has the kind kOther and would be dereferenced here, so callers must check
  // for a machine before stepping.
  return fsm_->Update(nullptr);
}

LSError BrainMachine::Serialize(ParamArchive& archive, const char* key, const char* unitName) {
  const bool making = archive.IsLoading() && archive.GetPass() == 1;
  const LSError result = SerializeFSM(archive, key, fsm_, 1);
  if (!making) return result;
  kind_ = KindOf(fsm_.get());
  // A key present in the archive but no machine made means the class name was not recognised.
  if (fsm_ == nullptr && archive.Exists(key)) {
    LstF("%s: the saved %s is of no known state-machine class: dropped", unitName, key);
  }
  return result;
}
