// The parameters the expression language's "action" command gives an
// action: the elements after the type's name and the target.

#include <cmath>
#include <limits>

#include "entities/action_classes.h"
#include "entities/entity_ai.h"
#include "entities/entity_script_events.h"
#include "entities/entity_user_actions.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"
#include "exprscript/game_type.h"

namespace action_script_params {
namespace {

// The required count includes the type's name and the target, so an action with one parameter asks
// for 3 and finds it at index 2.
bool CountIs(GameState& state, const GameArrayType& array, int required) {
  if (array.Size() == required) return true;
  state.SetError(EvalDim, {array.Size(), required});
  return false;
}

bool TypeIs(GameState& state, const GameValue& value, const GameType& expected) {
  if (value.GetType() == expected) return true;
  state.TypeError(expected, value.GetType());
  return false;
}

// A number rounded to the nearest int; one that is no number, or beyond
// an int, names nothing (-1).
bool NumberAt(GameState& state, const GameArrayType& array, int index, int32_t& out) {
  const GameValue& value = array[index];
  if (!TypeIs(state, value, GameScalar)) return false;
  // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
  // work is done in double because a float cannot hold 2147483647 exactly, which would blur the
  // upper bound below.
  const double number = std::nearbyint(static_cast<double>(value.GetScalar()));
  const bool fits = std::isfinite(number) && number >= std::numeric_limits<int32_t>::min() &&
                    number <= std::numeric_limits<int32_t>::max();
  // An unusable number is not a script error: 3e9 stores -1 and the call still succeeds. Only a
  // value of the wrong type fails, leaving out untouched.
  out = fits ? static_cast<int32_t>(number) : -1;
  return true;
}

}  // namespace
}  // namespace action_script_params

namespace asp = action_script_params;

// Refuses whatever array reaches it, reporting its size against 2; an action that takes parameters
// overrides this.
bool Action::SetParamsFromScript(GameState& state, const GameArrayType& array) {
  state.SetError(EvalDim, {array.Size(), 2});
  return false;
}

bool ActionIndex::SetParamsFromScript(GameState& state, const GameArrayType& array) {
  // The size is checked first, so element 2 exists by the time NumberAt indexes it.
  return asp::CountIs(state, array, 3) && asp::NumberAt(state, array, 2, index_);
}

bool ActionLadder::SetParamsFromScript(GameState& state, const GameArrayType& array) {
  return asp::CountIs(state, array, 3) && asp::NumberAt(state, array, 2, index_);
}

bool ActionLadderPos::SetParamsFromScript(GameState& state, const GameArrayType& array) {
  int32_t ladder = -1;
  int32_t end = -1;
  // Both numbers go to locals first, so a bad fourth element leaves the action's ladder and
  // position unchanged.
  if (!asp::CountIs(state, array, 4) || !asp::NumberAt(state, array, 2, ladder) ||
      !asp::NumberAt(state, array, 3, end)) {
    return false;
  }
  SetIndex(ladder);
  ladderPosition_ = end;
  return true;
}

bool ActionSurface::SetParamsFromScript(GameState& state, const GameArrayType& array) {
  return asp::CountIs(state, array, 3) && asp::NumberAt(state, array, 2, index_);
}

bool ActionCrafting::SetParamsFromScript(GameState& state, const GameArrayType& array) {
  // The recipe's type is checked before either member is assigned, so a refused array changes
  // nothing.
  if (!asp::CountIs(state, array, 4) || !asp::TypeIs(state, array[3], GameString)) return false;
  // Only an entity is an item.
  Object* const item = EntityFromValue(array[2]);
  // A value that gives no entity leaves an empty link and the call still succeeds.
  second_ = ObjectLink(item != nullptr && CastToEntityAI(item) != nullptr ? item : nullptr);
  recipe_ = array[3].GetString();
  return true;
}
