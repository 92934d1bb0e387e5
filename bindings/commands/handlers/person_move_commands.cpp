/*
 * Checks the operands of the move and action commands and hands them to one replaceable
 * ScriptPersonMoves. Each command asks TheScriptPersonMoves for the current player of moves, so an
 * installation takes effect from the next command on. While none is installed a base-class object
 * answers: it plays nothing and logs that once. The four play commands share PlayOn and differ
 * only in the method they reach and in the `now` flag.
 */
#include "bindings/commands/handlers/person_move_commands.h"

#include <atomic>

#include "core/diagnostics.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_type.h"

namespace person_move_commands {
namespace {

// The pointer is borrowed: nothing here deletes it, so whoever installs an object has to keep it
// alive for as long as commands may still use it.
std::atomic<ScriptPersonMoves*> gInstalledMoves{nullptr};
std::atomic<bool> gStandInReported{false};

void ReportMovesStandIn() {
  if (!gStandInReported.exchange(true)) LstF("%s", "Person moves of the script commands not present: nothing is played");
}

// A name, or [name, code]; false (with a line) for anything else.
bool ReadNameAndCode(const char* command, const GameValue& operand, RString& name, const GameDataCode*& code) {
  // Cleared first, so the plain form always hands on null and never a pointer left from before.
  code = nullptr;
  if (operand.GetType() == GameString) {
    name = operand.GetString();
    return true;
  }
  if (operand.GetType() == GameArray) {
    const GameArrayType& items = operand.GetArray();
    // Both element types are tested before the cast below, which does not check by itself. [name]
    // alone, or a text in place of the code, falls through to the log line; no script error is
    // raised.
    if (items.Size() == 2 && items[0].GetType() == GameString && items[1].GetType() == GameCode) {
      name = items[0].GetString();
      // A raw pointer to data that the operand holds. Nothing here extends its life, so code that
      // is to run after the command needs a hold of its own.
      code = static_cast<const GameDataCode*>(items[1].GetData());
      return true;
    }
  }
  LstF("%s: a name or [name, code] expected", command);
  return false;
}

enum class Played { kAction, kMove };

GameValue PlayOn(const char* command, const GameValue& person, const GameValue& operand, Played what, bool now) {
  Object* const target = GameValueToWorldObject(person);
  RString name;
  const GameDataCode* code = nullptr;
  // The person is tested first, so with a missing person the operand is not read and no line is
  // logged about it.
  if (target == nullptr || !ReadNameAndCode(command, operand, name, code)) return {};
  if (what == Played::kAction) {
    TheScriptPersonMoves().PlayAction(*target, name, code, now);
  } else {
    TheScriptPersonMoves().PlayMove(*target, name, code, now);
  }
  return {};
}

}  // namespace
}  // namespace person_move_commands

void ScriptPersonMoves::PlayAction(Object&, const RString&, const GameDataCode*, bool) {
  person_move_commands::ReportMovesStandIn();
}

void ScriptPersonMoves::PlayMove(Object&, const RString&, const GameDataCode*, bool) {
  person_move_commands::ReportMovesStandIn();
}

void ScriptPersonMoves::PlayerAction(const RString&, const GameDataCode*) { person_move_commands::ReportMovesStandIn(); }
void ScriptPersonMoves::SwitchMove(Object&, const RString&) { person_move_commands::ReportMovesStandIn(); }
int32_t ScriptPersonMoves::PullOutProjectiles(Object&) {
  person_move_commands::ReportMovesStandIn();
  return 0;
}

void ScriptPersonMoves::SetMimic(Object&, const RString&) { person_move_commands::ReportMovesStandIn(); }
void ScriptPersonMoves::BreakLegs(Object&) { person_move_commands::ReportMovesStandIn(); }

ScriptPersonMoves& TheScriptPersonMoves() {
  static ScriptPersonMoves standIn;
  ScriptPersonMoves* const installed = person_move_commands::gInstalledMoves.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : standIn;
}

// Swaps in one step and returns the old pointer, so the caller can put the previous object back
// later.
ScriptPersonMoves* InstallScriptPersonMoves(ScriptPersonMoves* moves) {
  return person_move_commands::gInstalledMoves.exchange(moves, std::memory_order_acq_rel);
}

GameValue PlayActionCommand(GameState*, const GameValue& person, const GameValue& action) {
  return person_move_commands::PlayOn("playAction", person, action, person_move_commands::Played::kAction, false);
}

GameValue PlayActionNowCommand(GameState*, const GameValue& person, const GameValue& action) {
  return person_move_commands::PlayOn("playActionNow", person, action, person_move_commands::Played::kAction, true);
}

GameValue PlayMoveCommand(GameState*, const GameValue& person, const GameValue& move) {
  return person_move_commands::PlayOn("playMove", person, move, person_move_commands::Played::kMove, false);
}

GameValue PlayMoveNowCommand(GameState*, const GameValue& person, const GameValue& move) {
  return person_move_commands::PlayOn("playMoveNow", person, move, person_move_commands::Played::kMove, true);
}

GameValue SetMimicCommand(GameState*, const GameValue& person, const GameValue& name) {
  Object* const target = GameValueToWorldObject(person);
  if (target != nullptr && name.GetType() == GameString) TheScriptPersonMoves().SetMimic(*target, name.GetString());
  return {};
}

// The answer is the null object whether or not the operand could be read, so a script cannot learn
// from it that the name was malformed.
GameValue PlayerActionCommand(GameState*, const GameValue& action) {
  RString name;
  const GameDataCode* code = nullptr;
  if (person_move_commands::ReadNameAndCode("playerAction", action, name, code)) {
    TheScriptPersonMoves().PlayerAction(name, code);
  }
  return GameValueExt(static_cast<ScriptObject*>(nullptr));
}

GameValue SwitchMoveCommand(GameState*, const GameValue& person, const GameValue& move) {
  Object* const target = GameValueToWorldObject(person);
  if (target != nullptr && move.GetType() == GameString) TheScriptPersonMoves().SwitchMove(*target, move.GetString());
  return {};
}

// Each way out gives a number, so a script can calculate with the answer even when the role or the
// person is missing. The role is tested before the person is looked up.
GameValue PullOutProjectilesCommand(GameState* state, const GameValue& person) {
  if (!CheckServerRole(*state, "pullOutProjectiles")) return GameValue(0.0f);
  Object* const target = GameValueToWorldObject(person);
  if (target == nullptr) return GameValue(0.0f);
  return GameValue(static_cast<float>(TheScriptPersonMoves().PullOutProjectiles(*target)));
}

GameValue BreakLegsCommand(GameState* state, const GameValue& person) {
  if (!CheckServerRole(*state, "breakLegs")) return {};
  if (Object* const target = GameValueToWorldObject(person)) TheScriptPersonMoves().BreakLegs(*target);
  return {};
}
