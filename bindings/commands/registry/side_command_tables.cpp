#include "bindings/commands/registry/game_command_tables.h"
#include "bindings/commands/handlers/target_query_commands.h"
#include "bindings/commands/registry/game_type_sets.h"
#include "bindings/commands/registry/inert_commands.h"
#include "bindings/commands/values/game_types.h"

// The post-process effects only change a client's picture: every row
// answers nothing on the server, whatever it declares.

namespace {

CommandRowTexts VisualTexts() {
  return {"A post-process effect; has no effect on the server.", "", "", "", "", "Visual"};
}

constexpr int kPostProcessPriority = 6;

}  // namespace

std::span<const UnaryOperatorInfo> PostProcessUnaryRows() {
  static const UnaryOperatorInfo rows[] = {
      {GameNothing, "ppEffectReload", &EmptyValue, GameString, "string", VisualTexts()},
      {GameBool, "ppEffectCommitted", &EmptyValue, GameString, "string", VisualTexts()},
      {GameBool, "ppEffectCommitted", &EmptyValue, GameScalar, "number", VisualTexts()},
      {GameArrayOrScalar(), "ppEffectCreate", &EmptyValue, GameArray, "array", VisualTexts()},
      {GameNothing, "ppEffectDestroy", &EmptyValue, GameScalar, "number", VisualTexts()},
      {GameNothing, "ppEffectDestroy", &EmptyValue, GameArray, "array", VisualTexts()},
      {GameNothing, "setToneMapping", &EmptyValue, GameString, "string", VisualTexts()},
  };
  return rows;
}

std::span<const BinaryOperatorInfo> PostProcessBinaryRows() {
  constexpr int p = kPostProcessPriority;
  static const BinaryOperatorInfo rows[] = {
      {GameNothing, "ppEffectEnable", p, &EmptyValue, GameString, GameBool, "string", "bool", VisualTexts()},
      {GameNothing, "ppEffectEnable", p, &EmptyValue, GameArray, GameBool, "array", "bool", VisualTexts()},
      {GameNothing, "ppEffectEnable", p, &EmptyValue, GameScalar, GameBool, "number", "bool", VisualTexts()},
      {GameNothing, "ppEffectAdjust", p, &EmptyValue, GameString, GameArray, "string", "array", VisualTexts()},
      {GameNothing, "ppEffectAdjust", p, &EmptyValue, GameScalar, GameArray, "number", "array", VisualTexts()},
      {GameNothing, "ppEffectCommit", p, &EmptyValue, GameString, GameScalar, "string", "number", VisualTexts()},
      {GameNothing, "ppEffectCommit", p, &EmptyValue, GameScalar, GameScalar, "number", "number", VisualTexts()},
      {GameNothing, "ppEffectCommit", p, &EmptyValue, GameArray, GameScalar, "array", "number", VisualTexts()},
      {GameNothing, "setToneMappingParams", p, &EmptyValue, GameString, GameArray, "string", "array", VisualTexts()},
  };
  return rows;
}

std::span<const BinaryOperatorInfo> TargetQueryBinaryRows() {
  static const CommandRowTexts texts = {"Find all targets known to sender matching given query.", "", "", "", "",
                                        "Conversations"};
  static const CommandRowTexts aggregateTexts = {"Aggregate candidates.", "", "", "", "", "Conversations"};
  static const BinaryOperatorInfo rows[] = {
      {GameArray, "targetsQuery", kPostProcessPriority,
       &TargetsQuery, GameObject, GameArray, "object",
       "array", texts},
      {GameArray, "targetsAggregate", kPostProcessPriority,
       &TargetsAggregate, GameArray, GameArray, "array",
       "array", aggregateTexts},
  };
  return rows;
}
