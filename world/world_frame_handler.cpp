/*
 * Runs the script values a mission registers as handlers. They sit in one shared set of slots, and
 * the accessors return references, so assigning through one replaces the handler. The runner picks
 * the way by type: code runs from its instructions, text is evaluated, and other types are
 * ignored.
 */
#include "world/world_frame_handler.h"

#include "exprscript/game_data_code.h"
#include "exprscript/game_state.h"
#include "exprscript/game_type.h"

MissionHandlerSlots& MissionHandlers() {
  static MissionHandlerSlots slots;
  return slots;
}

GameValue& MissionFrameHandler() { return MissionHandlers().frame; }

GameValue& MissionClosingHandler() { return MissionHandlers().closing; }

void RunMissionFrameHandler(GameDataNamespace* space) {
  // A copy: the handler may replace itself while it runs.
  const GameValue handler = MissionFrameHandler();
  RunMissionHandler(handler, space, "onEachFrame", ReportedRun::Repeats::kEveryFrame);
}

void RunMissionHandler(const GameValue& handler, GameDataNamespace* space, const char* name,
                       ReportedRun::Repeats repeats) {
  // This pointer belongs to the handler's value, so a caller whose script may replace the slot
  // passes a copy.
  GameData* const data = handler.GetData();
  if (data == nullptr || data->IsNil()) return;
  GameState& state = GlobalGameState();
  if (data->GetType() == GameCode) {
    const auto& code = static_cast<const GameDataCode&>(*data);
    if (code.Instructions().Empty()) return;
    // Made only after the empty check and kept in scope across the execution.
    const ReportedRun run(state, name, nullptr, repeats);
    state.ExecuteCompiled(code.Text().CStr(), code.Instructions(), false, false, space,
                          name, "");
  } else if (data->GetType() == GameString) {
    const RString text = data->GetString();
    if (text.IsEmpty()) return;
    const ReportedRun run(state, name, nullptr, repeats);
    state.Execute(text.CStr(), nullptr, space);
  }
}
