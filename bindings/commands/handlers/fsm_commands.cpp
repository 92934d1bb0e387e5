/*
 * Starts scripted state machines and lets scripts reach them by number. The World owns the running
 * machines; nothing is cached here, so every command looks its handle up again and finds null once
 * the machine is gone. Variable names are lowered on the way in, so "Count" and "count" reach the
 * same variable.
 */
#include "bindings/commands/handlers/fsm_commands.h"

#include <memory>
#include <string>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "bindings/commands/handlers/mission_fsm.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/script_file_search.h"
#include "world/world.h"

namespace {

std::string LowerCase(const RString& name) {
  std::string lower(name.CStr());
  StrLwr(lower.data());
  return lower;
}

GameValue StartFSM(GameState& state, const GameValue* argument, const GameValue& file) {
  const RString path = TheScriptFileSearch().FindScriptFile(file.GetString().CStr());
  if (path.IsEmpty()) return GameValue(0.0f);
  World* const world = GetWorld();
  if (world == nullptr) {
    LstF("execFSM %s: no World runs state machines: not started", path.CStr());
    return GameValue(0.0f);
  }
  auto machine = std::make_unique<FSMScriptedMission>(FSMTypeBank::New(path.CStr()),
                                                      state.CurrentNamespace());
  // The argument is declared and set before the World receives the machine, so it is there from
  // the first step.
  if (argument != nullptr) {
    machine->Variables().VarLocal("_this");
    machine->Variables().VarSet("_this", *argument, false);
  }
  // The id is taken only after the checks that can fail, so a refused start uses none up. It must
  // be set before the move below, which leaves machine empty.
  const int32_t handle = world->TakeFSMId();
  machine->SetFSMId(handle);
  world->AddFSM(std::move(machine));
  return GameValue(static_cast<float>(handle));
}

}  // namespace

FSMScriptedMission* FindMissionFSM(const GameValue& handle) {
  World* const world = GetWorld();
  if (world == nullptr) return nullptr;
  // A handle of 2.6 looks up machine 3. A machine of another kind fails the cast and counts as not
  // found.
  return dynamic_cast<FSMScriptedMission*>(world->FindFSM(RoundToInt(handle.GetScalar())));
}

GameValue ExecFSM(GameState* state, const GameValue& file) {
  return StartFSM(*state, nullptr, file);
}

GameValue ExecFSMWithArgument(GameState* state, const GameValue& argument, const GameValue& file) {
  return StartFSM(*state, &argument, file);
}

GameValue GetFSMVariable(GameState*, const GameValue& handle, const GameValue& name) {
  FSMScriptedMission* const machine = FindMissionFSM(handle);
  GameValue value;
  if (machine == nullptr || !machine->Variables().VarGet(LowerCase(name.GetString()).c_str(), value)) {
    return GameValue();
  }
  return value;
}

GameValue SetFSMVariable(GameState* state, const GameValue& handle, const GameValue& pair) {
  const GameArrayType& array = pair.GetArray();
  // The pair is checked before the handle, so a malformed one is reported even when the machine
  // has already ended.
  if (!CheckArraySize(*state, array, 2) || !CheckType(*state, array[0], GameString)) {
    return GameValue();
  }
  if (FSMScriptedMission* const machine = FindMissionFSM(handle)) {
    machine->Variables().VarSet(LowerCase(array[0].GetString()).c_str(), array[1], false);
  }
  return GameValue();
}

GameValue CompletedFSM(GameState*, const GameValue& handle) {
  return GameValue(FindMissionFSM(handle) == nullptr);
}

GameValue DebugFSM(GameState*, const GameValue& handle, const GameValue& on) {
  if (FSMScriptedMission* const machine = FindMissionFSM(handle)) machine->SetDebug(on.GetBool());
  return GameValue();
}
