#pragma once
// sleep and uisleep: a frame that holds the script until a wake time on the
// game clock or on the UI clock. The frame suspends only while the clock is
// below its wake time, so a time of 0 or less does not suspend at all. A
// saved frame keeps the time left and resumes with it, measured from the
// moment of loading; a time left that is not finite loads as none.

#include "core/time.h"
#include "exprscript/call_stack_item.h"
#include "exprscript/game_state.h"

// Sleeps on the game clock; saved as "waitUntil".
class CallStackItemSleep final : public CallStackItem {
 public:
  CallStackItemSleep(const FrameOrigin& origin, int stackBottom, float seconds);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  const char* GetTypeName() const override { return "sleep"; }
  LSError Serialize(ParamArchive& archive) override;
  Time WakeTime() const { return wake_; }

 private:
  Time wake_;
};

// Sleeps on the UI clock; saved as "waitUIDiff", the seconds left.
class CallStackItemUISleep final : public CallStackItem {
 public:
  CallStackItemUISleep(const FrameOrigin& origin, int stackBottom, float seconds);
  GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                      VMContext& vm) override;
  const char* GetTypeName() const override { return "uisleep"; }
  LSError Serialize(ParamArchive& archive) override;
  Time WakeTime() const { return wake_; }

 private:
  Time wake_;
};

// The load-time constructors of the kinds "sleep" and "uisleep".
CallStackItem* NewSleepItem(CallStackItem* parent, GameVarSpace* parentVariables);
CallStackItem* NewUISleepItem(CallStackItem* parent, GameVarSpace* parentVariables);

// The handlers: push the frame on the running script and answer nothing.
// Outside a script that may suspend the machine reports it.
GameValue Sleep(GameState* state, const GameValue& seconds);
GameValue UISleep(GameState* state, const GameValue& seconds);
