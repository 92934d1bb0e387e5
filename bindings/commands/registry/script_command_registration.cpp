#include "bindings/commands/registry/script_command_registration.h"

#include <vector>

#include "core/init_functions.h"
#include "bindings/commands/handlers/game_call_stack_kinds.h"
#include "bindings/commands/registry/game_command_tables.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/registry/task_command_tables.h"
#include "bindings/commands/values/location_value.h"
#include "bindings/commands/values/task_values.h"
#include "exprscript/game_state.h"
#include "exprscript/simple_expression.h"

namespace {

std::vector<const char*>& StepsRun() {
  static std::vector<const char*> steps;
  return steps;
}

void NoteStep(const char* name) {
  StepsRun().push_back(name);
}

void EnterParsingNamespace() {
  NoteStep("parsing namespace");
}

void RegisterLocationScriptCommandsStep() {
  NoteStep("location commands");
  RegisterLocationScriptCommands();
}

void RegisterTaskScriptCommandsStep() {
  NoteStep("task commands");
  RegisterTaskScriptCommands();
}

void RegisterGameScriptCommandsStep() {
  NoteStep("game commands");
  RegisterGameScriptCommands();
}

void RegisterPostProcessScriptCommandsStep() {
  NoteStep("post-process commands");
  RegisterPostProcessScriptCommands();
}

void RegisterTargetQueryScriptCommandsStep() {
  NoteStep("target-query commands");
  RegisterTargetQueryScriptCommands();
}

void CreateSimpleExpressionState() {
  NoteStep("simple-expression interpreter");
  CreateSimpleExpressionGameState();
}

InitFunctionRecord& StepRecord(int index) {
  static InitFunctionRecord records[] = {
      {kScriptCommandInitPriority, &EnterParsingNamespace},
      {kScriptCommandInitPriority, &RegisterLocationScriptCommandsStep},
      {kScriptCommandInitPriority, &RegisterTaskScriptCommandsStep},
      {kScriptCommandInitPriority, &RegisterGameScriptCommandsStep},
      {kScriptCommandInitPriority, &RegisterPostProcessScriptCommandsStep},
      {kScriptCommandInitPriority, &RegisterTargetQueryScriptCommandsStep},
      {kScriptCommandInitPriority, &CreateSimpleExpressionState},
  };
  return records[index];
}

constexpr int kStepCount = 7;

}  // namespace

void RegisterGameScriptCommands() {
  GameState& state = GlobalGameState();
  state.SetUsesDefaultNamespace(false);
  for (int i = 0; i < kGameTypeCount; ++i) state.NewType(GameTypeInfoAt(i));
  for (const UnaryOperatorInfo& row : GameUnaryRows()) state.NewFunction(row);
  for (const BinaryOperatorInfo& row : GameBinaryRows()) state.NewOperator(row);
  for (const NularOperatorInfo& row : GameNularRows()) state.NewNularOp(row);
  for (const CallStackItemKind& kind : GameCallStackItemKinds())
    state.NewCallStackItemKind(kind.name.CStr(), kind.factory);
}

void RegisterLocationScriptCommands() {
  GameState& state = GlobalGameState();
  state.NewType(LocationTypeInfo());
  state.NewNularOp(LocationNularRow());
  for (const UnaryOperatorInfo& row : LocationUnaryRows()) state.NewFunction(row);
  for (const BinaryOperatorInfo& row : LocationBinaryRows()) state.NewOperator(row);
}

void RegisterTaskScriptCommands() {
  GameState& state = GlobalGameState();
  state.NewType(TaskTypeInfo());
  state.NewType(DiaryRecordTypeInfo());
  state.NewNularOp(TaskNularRow());
  for (const UnaryOperatorInfo& row : TaskUnaryRows()) state.NewFunction(row);
  for (const BinaryOperatorInfo& row : TaskBinaryRows()) state.NewOperator(row);
}

void RegisterPostProcessScriptCommands() {
  GameState& state = GlobalGameState();
  for (const UnaryOperatorInfo& row : PostProcessUnaryRows()) state.NewFunction(row);
  for (const BinaryOperatorInfo& row : PostProcessBinaryRows()) state.NewOperator(row);
}

void RegisterTargetQueryScriptCommands() {
  GameState& state = GlobalGameState();
  for (const BinaryOperatorInfo& row : TargetQueryBinaryRows()) state.NewOperator(row);
}

void InstallScriptCommandRegistry() {
  for (int i = 0; i < kStepCount; ++i) RegisterInitFunction(StepRecord(i));
}

std::span<const char* const> ScriptCommandStepsRun() {
  return StepsRun();
}
