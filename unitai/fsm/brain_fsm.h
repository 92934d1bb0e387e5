#pragma once
// The state machines of AI units: the scripted machine a unit runs as its
// formation machine ("_this" is the unit's person in its code), the
// machine of a unit's task (its variables see the team member's, and its
// owner sets its own), and the choice between a configured entity machine
// and a state-machine file by name.

#include <memory>

#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "unitai/fsm/fsm_scripted_typed.h"

class EntityType;
class Person;

class AIBrainFSMScripted final : public FSMScriptedTyped<Person> {
 public:
  // A machine of the type running in the namespace, with no parent
  // variables.
  AIBrainFSMScripted(Ref<FSMScriptedType> type, GameDataNamespace* space);
  // An empty machine for a saved game to fill.
  AIBrainFSMScripted() = default;

  // The class record "AIBrainFSMScripted" saved machines are made again by.
  static FSMClassRecord& ClassRecord();
  const FSMClassRecord* GetClassName() const override { return &ClassRecord(); }

 private:
  // "_this" of the innermost context is the person, as an object value.
  void BindOwner(GameState& state, Person& person) override;
};

// What a task's machine runs for: the team member's context object, which
// puts what the task's code should see into the machine's variables.
class AITeamMemberContext {
 public:
  virtual ~AITeamMemberContext() = default;
  virtual void BindInto(GameState& state) = 0;
};

class AITeamMemberFSMScripted final : public FSMScriptedTyped<AITeamMemberContext> {
 public:
  // A machine of the type running in the namespace; its variables see the
  // team member's.
  AITeamMemberFSMScripted(Ref<FSMScriptedType> type, GameDataNamespace* space, GameVarSpace* memberVariables);

  // Declares the variable (its name lower-cased) in the machine's own
  // space and sets it there, whatever the team member's space holds.
  void SetVariable(const char* name, const GameValue& value);

  static FSMClassRecord& ClassRecord();
  const FSMClassRecord* GetClassName() const override { return &ClassRecord(); }

 private:
  void BindOwner(GameState& state, AITeamMemberContext& context) override { context.BindInto(state); }
};

// The state machine of a unit of the entity type by its configured name: a
// configured entity machine when the game configuration's "CfgFSMs" has a
// class of the name, else the state-machine file of that name running in
// the mission namespace. Null for an empty name or when neither can be
// made.
std::unique_ptr<FSM> CreateBrainFSM(const EntityType* entityType, const RString& name);

// Enters the classes of saved unit machines ("FSMScripted",
// "AIBrainFSMScripted") into the list saved games make machines from.
void InstallUnitFSMs();
