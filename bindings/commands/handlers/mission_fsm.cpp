/*
 * Gives mission state machines their name, class record and saved form, and lets the World step
 * them. For a saved game, the record's create function makes an empty machine, which Serialize
 * then fills. InstallMissionFSMs therefore has to run before such a game is loaded.
 */
#include "bindings/commands/handlers/mission_fsm.h"

#include <memory>
#include <mutex>

#include "config/param_archive.h"
#include "core/diagnostics.h"

namespace {

std::unique_ptr<FSM> CreateMissionFSM() {
  return std::make_unique<FSMScriptedMission>();
}

}  // namespace

FSMScriptedMission::FSMScriptedMission(Ref<FSMScriptedType> type, GameDataNamespace* space)
    : FSMScriptedMachine(std::move(type), space, nullptr) {}

FSMScriptedMission::FSMScriptedMission() = default;

FSMScriptedMission::~FSMScriptedMission() = default;

const char* FSMScriptedMission::GetName() const {
  return Type() != nullptr ? Type()->MachineName().CStr() : "";
}

FSMClassRecord& FSMScriptedMission::ClassRecord() {
  // Static, because GetClassName and the factory list hand on its address.
  static FSMClassRecord record{"FSMScriptedMission", &CreateMissionFSM, nullptr};
  return record;
}

const FSMClassRecord* FSMScriptedMission::GetClassName() const {
  return &ClassRecord();
}

LSError FSMScriptedMission::Serialize(ParamArchive& archive) {
  LSError result = FSMScriptedMachine::Serialize(archive);
  if (result == LSOK) result = archive.SerializeInt("id", id_, 1);
  // Handles count from 1. The test waits until the loading pass has read id_; a smaller number
  // fails the load.
  if (result == LSOK && archive.IsLoading() && archive.GetPass() == 1 && id_ < 1) {
    LstF("A saved state machine of %s has the handle %d: not loaded",
         Type() != nullptr ? Type()->FileName().CStr() : "", id_);
    return archive.OnError(LSStructure, "id");
  }
  return result;
}

bool GameScriptSteps::Update(FSMScripted& machine) {
  FSM* const fsm = machine.Archived();
  // Without a machine there is nothing to step, and the answer is true.
  return fsm == nullptr || fsm->Update(nullptr);
}

void InstallMissionFSMs() {
  static std::once_flag added;
  // Further calls, even from other threads, add no second record.
  std::call_once(added, [] { FSMFactoryList().Add(FSMScriptedMission::ClassRecord()); });
}
