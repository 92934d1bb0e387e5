#include "bindings/commands/registry/stand_in_commands.h"

#include "bindings/commands/values/game_value_types.h"

namespace {

const GameValue& Shared(Neutral kind) {
  static const GameValue text{""};
  static const GameValue object{GameValueExt(static_cast<ScriptObject*>(nullptr))};
  static const GameValue config{GameValueExt(ParamEntryPtr())};
  static const GameValue script{GameValueExt(static_cast<ScriptVM*>(nullptr))};
  static const GameValue member{GameValueExt(static_cast<ScriptTeamMember*>(nullptr))};
  static const GameValue side{GameValueExt(TSideUnknown)};
  static const GameValue nothing;
  switch (kind) {
    case Neutral::kEmptyText:
      return text;
    case Neutral::kNullObject:
      return object;
    case Neutral::kNullConfig:
      return config;
    case Neutral::kNullScript:
      return script;
    case Neutral::kNullTeamMember:
      return member;
    case Neutral::kSideUnknown:
      return side;
    default:
      return nothing;
  }
}

}  // namespace

GameValue NeutralValue(Neutral kind) {
  switch (kind) {
    case Neutral::kNothing:
      return {};
    case Neutral::kFalse:
      return GameValue(false);
    case Neutral::kZero:
      return GameValue(0.0f);
    case Neutral::kEmptyArray:
      return GameValue(GameArrayType());
    default:
      return Shared(kind);
  }
}
