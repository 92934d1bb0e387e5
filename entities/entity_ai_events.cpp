// An AI entity's script event handlers, run in the mission namespace with
// the event's arguments as `_this`.

#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_object_values.h"
#include "entities/entity_world.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"

namespace {

constexpr int32_t kHitEvent = 1;

}  // namespace

void EntityAI::RunEventHandlers(int32_t event, const GameValue& arguments) {
  if (event < 0 || event >= kEntityEventCount) return;
  const EventHandlerList& list = handlers_[event];
  if (list.Count() == 0) return;
  // A copy: a handler may add or remove handlers while the list runs.
  std::vector<RString> texts;
  texts.reserve(static_cast<size_t>(list.Count()));
  for (int32_t i = 0; i < list.Count(); ++i) texts.push_back(list.Get(i).text);
  GameState& state = GlobalGameState();
  GameDataNamespace* const space = CurrentEntityWorld().GetMissionNamespace();
  for (const RString& text : texts) {
    GameVarSpace variables(state.GetLocalVariables());
    // Each handler in a context of its own: an error it leaves is reported
    // with it and does not stop the next one.
    const ReportedRun run(state, std::string("event handler ") + kEntityEventNames[event], &variables);
    variables.VarLocal("_this");
    variables.VarSet("_this", arguments, false);
    state.Execute(text.CStr(), nullptr, space);
  }
}

void EntityAI::OnHit(Object* shooter, float damage, ObjectType*, bool) {
  if (handlers_[kHitEvent].Count() == 0) return;
  GameArrayType arguments;
  arguments.Add(EntityObjectValue(this));
  arguments.Add(EntityObjectValue(shooter));
  arguments.Add(GameValue(damage));
  RunEventHandlers(kHitEvent, GameValue(arguments));
}
