#pragma once
// The scripted state machines that mission scripts start (execFSM): each
// runs one shared description of a state-machine file in the mission's
// namespace, carries the number by which scripts address it, and is saved
// by its class name "FSMScriptedMission".

#include <cstdint>

#include "bindings/commands/handlers/line_script.h"
#include "unitai/fsm/fsm_scripted_machine.h"
#include "unitai/fsm/fsm_type_bank.h"
#include "world/world_scripts.h"

class GameDataNamespace;

class FSMScriptedMission final : public FSMScripted, public FSMScriptedMachine {
 public:
  // A machine of the description running in the namespace, with its own
  // variable space; the owner is not kept (mission machines have none).
  FSMScriptedMission(Ref<FSMScriptedType> type, GameDataNamespace* space);
  // An empty machine for a saved game to fill.
  FSMScriptedMission();
  ~FSMScriptedMission() override;

  int32_t GetFSMId() const override { return id_; }
  FSM* Archived() override { return this; }
  void SetFSMId(int32_t id) { id_ = id; }
  bool Debug() const { return DebugLog(); }
  void SetDebug(bool debug) { SetDebugLog(debug); }

  const char* GetName() const override;
  int32_t GetDebugNumber() const override { return id_; }
  const FSMClassRecord* GetClassName() const override;
  LSError Serialize(ParamArchive& archive) override;

  // The class record by which saved games make the machine again; added
  // to the list of state-machine classes by InstallMissionFSMs.
  static FSMClassRecord& ClassRecord();

 private:
  int32_t id_ = 0;
};

// The World's steps of line scripts and of the state machines.
class GameScriptSteps final : public LineScriptSteps {
 public:
  bool Update(FSMScripted& machine) override;
};

// Adds the machine's class record to the state-machine classes, once.
void InstallMissionFSMs();
