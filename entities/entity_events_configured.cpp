/*
 * Reads an entity type's configured handlers into one slot per event number and runs them on
 * demand. Read must have filled the slots before Run or Evaluate has anything to do. Both ask Has
 * first, which checks the number's range as well as the compiled code, and both hold a scope
 * object of their own until the interpreter has answered.
 */
#include "entities/entity_events_configured.h"

#include <string>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "entities/entity_world.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"

namespace entity_events_configured {
namespace {

// A context of its own with "_this" the arguments; an error the handler
// leaves is reported with the event's name.
class HandlerScope {
 public:
  HandlerScope(GameState& state, int32_t event, const GameValue& arguments)
      : locals_(state.GetLocalVariables()),
        run_(state, std::string("configured event handler ") + EntityEventName(event), &locals_) {
    // Set in the constructor's body, after run_ has been given the new variable space.
    state.VarSetLocal("_this", arguments, false, true);
  }

 private:
  // Must stay declared before run_, which holds its address: members are built in this order and
  // destroyed in reverse.
  GameVarSpace locals_;
  ReportedRun run_;
};

}  // namespace
}  // namespace entity_events_configured

void ConfiguredEventHandlers::Read(const ParamEntry& typeClass) {
  // Reading again starts from nothing, so a class without "EventHandlers" leaves no handlers of an
  // earlier read.
  Clear();
  const ParamEntryPtr handlers = typeClass.FindEntry("EventHandlers");
  if (!handlers || !handlers->IsClass()) return;
  for (int32_t event = 0; event < kEntityEventCount; ++event) {
    ReadCode(*handlers, kEntityEventNames[event], handlers_[event].text, handlers_[event].code);
    // The mask follows the text, while Has follows the code, so the two can differ for a text that
    // compiles to nothing. The 64-bit one is needed because event numbers reach 55; "Fuel", number
    // 10, sets bit 1024.
    if (!handlers_[event].text.IsEmpty()) textMask_ |= uint64_t{1} << event;
  }
}

void ConfiguredEventHandlers::Clear() {
  for (Handler& handler : handlers_) {
    handler.text = RString();
    handler.code.Clear();
  }
  textMask_ = 0;
}

const RString& ConfiguredEventHandlers::Text(int32_t event) const {
  // Static because the function returns a reference, which must outlive the call.
  static const RString kNone;
  return event >= 0 && event < kEntityEventCount ? handlers_[event].text : kNone;
}

void ConfiguredEventHandlers::Run(int32_t event, const GameValue& arguments) const {
  if (!Has(event)) return;
  GameState& state = GlobalGameState();
  const entity_events_configured::HandlerScope scope(state, event, arguments);
  const Handler& handler = handlers_[event];
  state.Evaluate(handler.text.CStr(), handler.code, false, false, CurrentEntityWorld().GetMissionNamespace(),
                 EntityEventName(event), handler.text.CStr());
}

GameValue ConfiguredEventHandlers::Evaluate(int32_t event, const GameValue& arguments) const {
  if (!Has(event)) return GameValue();
  GameState& state = GlobalGameState();
  const entity_events_configured::HandlerScope scope(state, event, arguments);
  const Handler& handler = handlers_[event];
  // The value is made before the scope is destroyed, so the handler's local space still exists
  // while it is computed.
  return state.Evaluate(handler.text.CStr(), handler.code, false, false, CurrentEntityWorld().GetMissionNamespace(),
                        EntityEventName(event), handler.text.CStr());
}
