/*
 * Finds the side of an object and compares side values. ObjectSide settles objects that are no AI
 * entity and destroyed ones, and leaves the rest to EntitySide, which walks from commanded entity
 * to commanding person. The comparisons reduce both operands to side numbers first.
 */
#include "bindings/commands/handlers/side_commands.h"

#include "bindings/commands/values/handler_conventions.h"

namespace {

// Commanders of commanders are followed this far; a ring of brains that
// command each other ends there with the last entity's own side.
constexpr int kMaxCommanders = 16;

int32_t SideNumber(const GameValue& value) {
  // A nil operand becomes a number here instead of an error, so two nils compare equal.
  if (value.IsNilOrEmpty() || value.GetType() != GameSide) return TSideUnknown;
  return static_cast<const GameDataSide*>(value.GetData())->GetSide();
}

}  // namespace

int32_t EntitySide(const ScriptEntityAI& entity) {
  const ScriptEntityAI* asked = &entity;
  for (int step = 0; step < kMaxCommanders; ++step) {
    const ScriptBrain* const brain = asked->GetCommandingBrain();
    if (brain == nullptr) break;
    const ScriptEntityAI* const person = brain->Person();
    // A person commanded by its own brain ends the walk, and only then does captivity count: a
    // vehicle steps to its commander, whose own brain is tested next.
    if (person != nullptr && person != asked) {
      asked = person;
      continue;
    }
    if (brain->CaptiveNumber() != 0) return TCivilian;
    break;
  }
  return asked->GetSideNumber();
}

GameValue ObjectSide(GameState*, const GameValue& object) {
  ScriptGameObject* const found = GameValueToEntityAI(object);
  const ScriptEntityAI* const entity = found != nullptr ? found->CastToEntityAI() : nullptr;
  if (entity == nullptr) return GameValueExt(TSideUnknown);
  if (entity->IsDestroyed()) return GameValueExt(TCivilian);
  return GameValueExt(static_cast<TargetSide>(EntitySide(*entity)));
}

GameValue SideEqual(GameState*, const GameValue& left, const GameValue& right) {
  return GameValue(SideNumber(left) == SideNumber(right));
}

GameValue SideNotEqual(GameState*, const GameValue& left, const GameValue& right) {
  return GameValue(SideNumber(left) != SideNumber(right));
}
