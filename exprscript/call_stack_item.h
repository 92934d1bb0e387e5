#pragma once
// A frame on the call stack of a script machine. The machine has no jump
// instructions: loops, calls, switches, try/catch and waits are frames that
// hand out instructions of their code or push a child frame running one
// code value, then look at what the child left on the value stack.

#include <cstddef>

#include "banks/streams/load_save_error.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/debug_scope.h"
#include "exprscript/game_var_space.h"

class CallStackItem;
class CallStackItemData;
class GameInstruction;
class ParamArchive;
class GameState;
class VMContext;

// What a frame's step asks of the run loop.
enum class FrameStep {
  Run = 0,       // run the instruction handed out
  Again = 1,     // a child was pushed or the phase changed: step again
  Finished = 2,  // remove the frame
  Suspend = 3,   // wait until the next run
};

// Where a new frame hangs: its parent frame and the variables its own
// variables see, and whether they are saved with the script.
struct FrameOrigin {
  CallStackItem* parent = nullptr;
  GameVarSpace* parentVariables = nullptr;
  bool serialize = false;
};

class CallStackItem : public RefCount, public IDebugScope {
 public:
  CallStackItem(const FrameOrigin& origin, int stackBottom);
  ~CallStackItem() override;
  CallStackItem(const CallStackItem&) = delete;
  CallStackItem& operator=(const CallStackItem&) = delete;

  // The frame on top of the running machine, with the machine's serialize
  // flag: the origin of a frame that a command pushes.
  static FrameOrigin RunningOrigin(const VMContext& vm);
  // This frame as the origin of a child it pushes.
  FrameOrigin ChildOrigin(const VMContext& vm);

  // The next step; an instruction only with FrameStep::Run.
  virtual GameInstruction* GetNextInstruction(FrameStep& status, GameState& state,
                                              VMContext& vm) = 0;
  // Called when child, a frame running code that this frame pushed, has
  // just run its last instruction and is still on top: true when this frame
  // started its next pass in the same child, which stays on the stack with
  // its evaluation context (what removing the child and stepping this frame
  // would have done, without the frame and context changes). False leaves
  // everything to the ordinary removal and step.
  virtual bool ContinueInPlace(GameState&, VMContext&, CallStackItemData&) { return false; }
  // True when the frame takes the pending exception.
  virtual bool OnException(GameState&, VMContext&) { return false; }
  // True when the pending break ends at this frame.
  virtual bool OnBreak(GameState& state, VMContext& vm);
  // The kind's name in saves.
  virtual const char* GetTypeName() const = 0;
  // Saves or loads the frame: the keys every frame has, then its kind's.
  virtual LSError Serialize(ParamArchive& archive);
  // After a load, whether the frame's positions and phase fit the loaded
  // machine: a save is outside input and is checked before it runs.
  virtual bool FitsLoadedMachine(const VMContext& vm) const;

  // Pushes the frame of an if's branch (then, else) running code, with
  // this frame, the one running the if, as parent. The branch runs in the
  // frame this frame pushed last when that one has finished: a branch taken
  // once per pass of a loop then costs no frame made and destroyed, and the
  // lookups of the enclosing variables it runs keep their cached way. False
  // when nothing was pushed.
  bool PushBranch(VMContext& vm, const GameValue& code, int stackBottom) {
    return PushChild(vm, code, stackBottom) != nullptr;
  }
  // Ends a pending break here, leaving the break value as the frame's value.
  bool TakeBreak(GameState& state, VMContext& vm);
  // Sets the scope name when there is none; otherwise whether the name
  // equals the present one (ignoring case).
  bool SetScopeName(const char* name);
  const RString& ScopeName() const { return scopeName_; }

  CallStackItem* Parent() const { return parent_; }
  GameVarSpace& Variables() { return variables_; }
  const GameVarSpace& Variables() const { return variables_; }
  int StackBottom() const { return stackBottom_; }
  int StackLast() const { return stackLast_; }
  void SetStackLast(int depth) { stackLast_ = depth; }
  // Whether the frame does nothing but hand out the instructions of one
  // code value in turn (CallStackItemData::NextOfCode): the run loop then
  // takes them itself, without a step of the frame for each.
  bool RunsCodeOnly() const { return runsCodeOnly_; }

  // The debugger's view.
  void GetScopeName(char* buffer, size_t size) const override;
  int VariableCount() const override;
  int EnumerateVariables(const IDebugVariable** variables, int capacity) const override;
  const IDebugValue* EvaluateExpression(const char* text) const override;
  void GetDocumentPos(char* file, size_t size, int& line) const override;
  const IDebugScope* GetParentScope() const override { return parent_; }

 protected:
  // Pushes a frame running code (when it is a code value) with this frame
  // as parent; the child's variables are returned for the caller to bind
  // names in (null when nothing was pushed). Loops push one child after the
  // other: a child that has finished and that nothing else holds is made
  // new again and pushed instead of a new one.
  // A child made new again keeps the names the loop binds (see
  // GameVarSpace::Restart).
  GameVarSpace* PushChild(VMContext& vm, const GameValue& code, int stackBottom,
                          const BoundNames* kept = nullptr);
  // PushChild's reuse of a finished child without removing it first: child
  // made new again when it is the last one pushed and nothing but the stack
  // and this frame holds it (its variables are returned), else null.
  GameVarSpace* RestartChildInPlace(VMContext& vm, CallStackItemData& child,
                                    const GameValue& code, int stackBottom,
                                    const BoundNames* kept = nullptr);
  // A loop that takes a break ends with the break value as its own value,
  // where its placeholder lies (not where the last instruction of a part
  // it ran itself expected the stack).
  void EndLoopAtBreak() { stackLast_ = stackBottom_ + 1; }
  // The depth check every phase starts with: GEN and false when it fails.
  bool ExpectDepth(GameState& state, const VMContext& vm, int depth);

 protected:
  // As a new frame with this origin and stack bottom (the origin's parent
  // and variables are the ones the frame has).
  void Restart(const FrameOrigin& origin, int stackBottom, const BoundNames* kept);
  void SetRunsCodeOnly(bool only) { runsCodeOnly_ = only; }

 private:
  CallStackItem* parent_;
  GameVarSpace variables_;
  int stackBottom_;
  int stackLast_;
  RString scopeName_;
  bool runsCodeOnly_ = false;
  // The last child pushed by PushChild (it lives no longer than this frame).
  Ref<CallStackItemData> lastChild_;
};
