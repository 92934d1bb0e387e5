#pragma once
// A running scripted state machine: one description shared with every
// machine of its file, the namespace its code runs in, its current state,
// a time-out and its own variables. Each update takes at most one link.
// The code runs with the rights of whoever started the machine (the
// mission's namespace and its variables), nothing more.

#include <cstdint>

#include "config/fsm.h"
#include "core/links/llink.h"
#include "core/time.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_var_space.h"
#include "unitai/fsm/fsm_scripted_type.h"

#include "exprscript/game_value.h"

class GameDataNamespace;
class GameState;

class FSMScriptedMachine : public FSM {
 public:
  // A machine of the type running in the namespace; its variables see the
  // parent space (none for units and missions).
  FSMScriptedMachine(Ref<FSMScriptedType> type, GameDataNamespace* space,
                     GameVarSpace* parentVariables);
  // An empty machine for a saved game to fill.
  FSMScriptedMachine();
  ~FSMScriptedMachine() override;

  const FSMScriptedType* Type() const { return type_.Get(); }
  GameVarSpace& Variables() { return variables_; }
  bool DebugLog() const { return debugLog_; }
  void SetDebugLog(bool on) { debugLog_ = on; }
  bool InitNeeded() const { return initNeeded_; }

  // "<Init>" while there is no current state, else its display name.
  const char* GetStateName() const override;
  void SetTimeOut(float seconds) override;
  float TimeOutLeft() const override;
  // True once the game time is strictly past the time-out.
  bool TimedOut() const override;
  // One step; true once the machine has ended. A machine whose type is
  // still loading waits (false) and runs nothing.
  bool Update(FSMContext* context) override;
  // Enters the initial state now, running its init code.
  void Init() override;
  // "_fsmexclusive" as the machine's variables see it, when a Bool.
  bool IsExclusive() const override;
  bool Evaluate(const char* text) override;
  // The text as one expression in the machine's namespace, its variables
  // the local scope; nil on error.
  GameValue EvaluateValue(const char* text);
  void SetFlag(bool on) override { SetDebugLog(on); }
  LSError Serialize(ParamArchive& archive) override;

  // The class record "FSMScripted" saved plain machines are made again by.
  static FSMClassRecord& ClassRecord();
  const FSMClassRecord* GetClassName() const override { return &ClassRecord(); }

  // The number debug lines print; 0 unless a kind numbers its machines.
  virtual int32_t GetDebugNumber() const { return 0; }

 protected:
  // Lets a kind bind its owner in the context the code runs in.
  virtual void SetThis(GameState& state, FSMContext* context) {}
  GameDataNamespace* Namespace() const { return namespace_.Get(); }

 private:
  // The interpreter's context of one step, pushed when its first code runs:
  // a step whose codes are all empty or constant needs none.
  class CodeScope;

  bool Ready() const { return type_ && type_->Loaded(); }
  // A step, its link check and the answers of code with nothing to run
  // and of constant conditions are one inlined path; only the calls into
  // the interpreter (RunCode, EvaluateCode) leave it.
  bool Step(CodeScope& scope);
  // The index of the link taken, or -1 when no condition holds.
  int32_t CheckLinks(CodeScope& scope, const FSMScriptedState& current);
  void Run(CodeScope& scope, const FSMScriptedCode& code);
  bool Holds(CodeScope& scope, FSMScriptedLinkStep::Condition kind, const FSMScriptedLink& link);
  void RunCode(CodeScope& scope, const FSMScriptedCode& code);
  bool EvaluateCode(CodeScope& scope, const FSMScriptedCode& code);
  void ReportSwitch(const FSMScriptedState& from, int32_t taken, int32_t target) const;
  // No variable of the machine's namespace hides the command of the word.
  bool WordIsCommand(const char* word, NamespaceLookupCache& cache) const {
    return namespace_.Get() != nullptr && namespace_->Find(word, cache) == nullptr;
  }

  Ref<FSMScriptedType> type_;
  Ref<GameDataNamespace> namespace_;
  GameVarSpace variables_;
  // Where the namespace's variables named true and false were looked up
  // (the namespace's layout stamps tell when to look again).
  NamespaceLookupCache trueLookup_;
  NamespaceLookupCache falseLookup_;
  Time timeOut_;
  bool initNeeded_ = false;
  bool debugLog_ = false;
};
