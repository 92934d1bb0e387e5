#pragma once
// One of a unit's state machines (formation, reaction or conversation)
// with the way it is stepped for the unit's person. The way is found once,
// when the machine is set or loaded, so a step casts nothing.

#include <memory>

#include "config/fsm.h"

class ParamArchive;
class Person;

class BrainMachine {
 public:
  BrainMachine() = default;
  BrainMachine(const BrainMachine&) = delete;
  BrainMachine& operator=(const BrainMachine&) = delete;

  FSM* Get() const { return fsm_.get(); }
  explicit operator bool() const { return fsm_ != nullptr; }
  void Reset(std::unique_ptr<FSM> fsm = nullptr);

  // One step for the person: a unit's scripted machine sees it as
  // "_this", a configured entity machine acts on it, any other kind steps
  // on its own. True once the machine has ended.
  bool Step(Person& person);

  // The machine as the member class of the key, made again on load from
  // its saved class name (a member class that is absent leaves none). A
  // saved class no record makes is dropped with a line naming the unit.
  LSError Serialize(ParamArchive& archive, const char* key, const char* unitName);

 private:
  enum class Kind : unsigned char { kOther, kUnitScripted, kEntity };
  static Kind KindOf(FSM* fsm);

  std::unique_ptr<FSM> fsm_;
  Kind kind_ = Kind::kOther;
};
