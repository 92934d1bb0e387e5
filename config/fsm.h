#pragma once
// The base of every finite state machine of the older layer: an entity's
// configured state machine, the scripted ones of the AI units and of
// missions. It keeps only the current state; the concrete classes add the
// rest. A state machine is saved with its class name and made again from
// it through the FSM factory list, to which each concrete class adds its
// record at program start.

#include <cstdint>
#include <memory>

#include "config/factory_list.h"
#include "config/serialize_class.h"

class FSM;
// What a concrete state machine's step reads; each class knows its own.
class FSMContext;

using FSMClassRecord = FactoryRecord<FSM>;

// The classes of state machines by name.
FactoryList<FSM>& FSMFactoryList();

class FSM : public SerializeClass {
 public:
  static constexpr int32_t kNoState = -1;

  FSM() = default;
  ~FSM() override = default;

  // Loading does nothing here: the class name was read by
  // CreateFSMFromArchive. Saving writes the class's name as
  // "typeInfoName", nothing for a class without a record.
  LSError Serialize(ParamArchive& archive) override;

  // The name of the state machine's type; empty here.
  virtual const char* GetName() const { return ""; }
  virtual const char* GetStateName() const = 0;
  virtual void SetTimeOut(float seconds) = 0;
  virtual float TimeOutLeft() const = 0;
  virtual bool TimedOut() const = 0;
  // One step; true once the state machine has finished.
  virtual bool Update(FSMContext* context) = 0;
  // Enters the initial state.
  virtual void Init() = 0;
  virtual bool IsExclusive() const { return false; }
  virtual bool Evaluate(const char* text) { return false; }
  // The record of the concrete class; null for a class that is not saved
  // by name.
  virtual const FSMClassRecord* GetClassName() const { return nullptr; }
  virtual void SetFlag(bool on) {}

  int32_t CurrentState() const { return currentState_; }

 protected:
  void SetCurrentState(int32_t state) { currentState_ = state; }

 private:
  int32_t currentState_ = kNoState;
};

// The state machine the archive's current class names by its
// "typeInfoName"; null for a name no record has, and null with "Error"
// logged when the name is missing or empty.
std::unique_ptr<FSM> CreateFSMFromArchive(ParamArchive& archive);

// A state machine as the member class of the name: saving writes it (none
// writes nothing); loading makes it again from its class name, and a
// member class that is absent leaves none.
LSError SerializeFSM(ParamArchive& archive, const char* name, std::unique_ptr<FSM>& fsm, int minVersion);
