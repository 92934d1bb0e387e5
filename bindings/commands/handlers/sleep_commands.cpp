/*
 * Holds a script by pushing a frame that gives the machine no instruction and reports Suspend
 * until its clock reaches the wake time, then Finished. The wake time is absolute while the script
 * runs but is saved as seconds left, so Serialize converts in both directions. A loaded frame is
 * first made with no sleep at all and gets its real wake time from Serialize.
 */
#include "bindings/commands/handlers/sleep_commands.h"

#include <cmath>

#include "config/param_archive.h"
#include "bindings/commands/values/script_ui_clock.h"
#include "exprscript/vm_context.h"

namespace {

// A time left that is not finite counts as none.
float Finite(float seconds) {
  return std::isfinite(seconds) ? seconds : 0.0f;
}

// The seconds left before the wake time, saved and loaded under the key;
// loading (first pass only) sets the wake time from the clock's present. A
// UI sleep writes no key for none left.
LSError SerializeTimeLeft(ParamArchive& archive, const char* key, Time& wake, Time now,
                          bool uiClock) {
  if (archive.IsSaving()) {
    float left = wake.Diff(now);
    if (uiClock && left == 0.0f) return LSOK;
    return archive.SerializeFloat(key, left, 1);
  }
  // Later passes leave the wake time alone, so it is not measured again from a clock that may have
  // moved on.
  if (archive.GetPass() != 1) return LSOK;
  float left = 0.0f;
  const LSError result = archive.SerializeFloat(key, left, 1);
  // A missing key is accepted, because a UI sleep with no time left writes none; other failures
  // leave the wake time as it was.
  if (result != LSOK && result != LSNoEntry) return result;
  left = Finite(left);
  // With 2 seconds left at saving and a clock at 100 on loading, the wake time becomes 102,
  // whatever the clock showed when the game was saved.
  wake = uiClock ? now.AddSecondsRounded(left) : now.AddSeconds(left);
  return LSOK;
}

template <typename Frame>
GameValue PushSleep(GameState* state, const GameValue& seconds) {
  // With no machine running there is no stack to push on, and the sleep does nothing.
  VMContext* const vm = state->CurrentVM();
  if (vm == nullptr) return GameValue();
  // The Ref holds the new frame until the push is done. At a stack depth of 5 the frame's bottom
  // is 4.
  Ref<Frame> frame =
      new Frame(CallStackItem::RunningOrigin(*vm), vm->StackDepth() - 1, seconds.GetScalar());
  vm->PushItem(Ref<CallStackItem>(frame.Get()));
  return GameValue();
}

}  // namespace

CallStackItemSleep::CallStackItemSleep(const FrameOrigin& origin, int stackBottom, float seconds)
    : CallStackItem(origin, stackBottom), wake_(GlobalGameTime.AddSeconds(Finite(seconds))) {
  SetScopeName("Sleep command");
}

GameInstruction* CallStackItemSleep::GetNextInstruction(FrameStep& status, GameState&,
                                                        VMContext&) {
  // The status alone tells the two outcomes apart; the returned instruction is null for both.
  status = GlobalGameTime < wake_ ? FrameStep::Suspend : FrameStep::Finished;
  return nullptr;
}

LSError CallStackItemSleep::Serialize(ParamArchive& archive) {
  const LSError result = CallStackItem::Serialize(archive);
  if (result != LSOK) return result;
  return SerializeTimeLeft(archive, "waitUntil", wake_, GlobalGameTime, false);
}

CallStackItemUISleep::CallStackItemUISleep(const FrameOrigin& origin, int stackBottom,
                                           float seconds)
    : CallStackItem(origin, stackBottom),
      wake_(TheScriptUIClock().Now().AddSecondsRounded(Finite(seconds))) {
  SetScopeName("UISleep command");
}

GameInstruction* CallStackItemUISleep::GetNextInstruction(FrameStep& status, GameState&,
                                                          VMContext&) {
  status = TheScriptUIClock().Now() < wake_ ? FrameStep::Suspend : FrameStep::Finished;
  return nullptr;
}

LSError CallStackItemUISleep::Serialize(ParamArchive& archive) {
  const LSError result = CallStackItem::Serialize(archive);
  if (result != LSOK) return result;
  return SerializeTimeLeft(archive, "waitUIDiff", wake_, TheScriptUIClock().Now(), true);
}

CallStackItem* NewSleepItem(CallStackItem* parent, GameVarSpace* parentVariables) {
  // The zero seconds only fill the constructor's argument. A frame used without the Serialize that
  // follows would finish at its first step.
  return new CallStackItemSleep(FrameOrigin{parent, parentVariables, false}, 0, 0.0f);
}

CallStackItem* NewUISleepItem(CallStackItem* parent, GameVarSpace* parentVariables) {
  return new CallStackItemUISleep(FrameOrigin{parent, parentVariables, false}, 0, 0.0f);
}

GameValue Sleep(GameState* state, const GameValue& seconds) {
  return PushSleep<CallStackItemSleep>(state, seconds);
}

GameValue UISleep(GameState* state, const GameValue& seconds) {
  return PushSleep<CallStackItemUISleep>(state, seconds);
}
