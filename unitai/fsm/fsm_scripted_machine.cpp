/*
 * Runs a scripted machine over a shared description of states and links. Each Update makes at most
 * one transition: it runs any init code still due, tests the current state's links in order, takes
 * the first that holds and runs the target's init code. Code goes to the interpreter through a
 * CodeScope, which binds the machine's variables and owner when the first code runs and unbinds
 * them when the step ends. Saving stores the description's file name and the state's class name,
 * from which loading finds both again.
 */
#include "unitai/fsm/fsm_scripted_machine.h"

#include "unitai/fsm/fsm_type_bank.h"

#include <optional>
#include <utility>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"

namespace fsm_scripted_machine {

// Pushes an evaluation context whose local variables are the machine's and
// pops it on every way out.
class MachineContext {
 public:
  MachineContext(GameState& state, GameVarSpace& variables)
      : state_(state), handle_(state.BeginContext(&variables)) {}
  ~MachineContext() { state_.EndContext(handle_); }
  MachineContext(const MachineContext&) = delete;
  MachineContext& operator=(const MachineContext&) = delete;

 private:
  GameState& state_;
  const uint32_t handle_;
};

}  // namespace fsm_scripted_machine

// Entering is delayed until some code really runs, so a step whose conditions are all constants
// never begins a context. Members are destroyed in reverse order: the context ends first, and only
// then is the description let go.
class FSMScriptedMachine::CodeScope {
 public:
  CodeScope(FSMScriptedMachine& machine, FSMContext* context) : machine_(machine), context_(context) {}
  CodeScope(const CodeScope&) = delete;
  CodeScope& operator=(const CodeScope&) = delete;

  // The interpreter with the machine's variables and owner bound. The
  // code runs from the description's own lists, which are held from then
  // on: only code that runs can let the description go.
  GameState& Enter() {
    GameState& state = GlobalGameState();
    if (!entered_.has_value()) {
      running_ = machine_.type_;
      entered_.emplace(state, machine_.variables_);
      // Must follow the begin of the context, since the owner is bound into the innermost one.
      // Later calls of Enter in the same step reuse the binding.
      machine_.SetThis(state, context_);
    }
    return state;
  }

 private:
  FSMScriptedMachine& machine_;
  FSMContext* const context_;
  Ref<FSMScriptedType> running_;
  std::optional<fsm_scripted_machine::MachineContext> entered_;
};

FSMScriptedMachine::FSMScriptedMachine(Ref<FSMScriptedType> type, GameDataNamespace* space,
                                       GameVarSpace* parentVariables)
    : type_(std::move(type)), namespace_(space), variables_(parentVariables, true), initNeeded_(true) {}

FSMScriptedMachine::FSMScriptedMachine() : variables_(nullptr, true) {}

FSMScriptedMachine::~FSMScriptedMachine() = default;

FSMClassRecord& FSMScriptedMachine::ClassRecord() {
  static FSMClassRecord record{"FSMScripted", [] { return std::unique_ptr<FSM>(new FSMScriptedMachine()); },
                               nullptr};
  return record;
}

const char* FSMScriptedMachine::GetStateName() const {
  const int32_t state = CurrentState();
  // The index is checked against the description because a machine that has not started, or has
  // ended, has no state to name.
  if (!type_ || state < 0 || state >= static_cast<int32_t>(type_->States().size())) return "<Init>";
  return type_->States()[state].name.CStr();
}

void FSMScriptedMachine::SetTimeOut(float seconds) {
  // Kept as a point in game time, not a duration. Set to 5 seconds at time 100 it becomes 105; at
  // 102 there are 3 left, and TimedOut turns true only after 105, not at it.
  timeOut_ = GlobalGameTime.AddSeconds(seconds);
}

float FSMScriptedMachine::TimeOutLeft() const {
  return timeOut_.Diff(GlobalGameTime);
}

bool FSMScriptedMachine::TimedOut() const {
  return GlobalGameTime > timeOut_;
}

[[gnu::noinline]] void FSMScriptedMachine::RunCode(CodeScope& scope, const FSMScriptedCode& code) {
  scope.Enter().ExecuteCompiled(code.source, code.compiled, false, false, namespace_.Get());
}

[[gnu::noinline]] bool FSMScriptedMachine::EvaluateCode(CodeScope& scope, const FSMScriptedCode& code) {
  return scope.Enter().EvaluateBool(code.source, code.compiled, false, false, namespace_.Get());
}

[[gnu::always_inline]] inline void FSMScriptedMachine::Run(CodeScope& scope, const FSMScriptedCode& code) {
  if (code.runs) RunCode(scope, code);
}

// The words true and false are answered directly only while WordIsCommand confirms them; otherwise
// the condition is evaluated like any other code.
[[gnu::always_inline]] inline bool FSMScriptedMachine::Holds(CodeScope& scope, FSMScriptedLinkStep::Condition kind,
                                                             const FSMScriptedLink& link) {
  using Condition = FSMScriptedLinkStep::Condition;
  // Each run of the interpreter sets up a machine, a frame and its space,
  // which costs far more than a constant's answer.
  switch (kind) {
    case Condition::kHolds:
      return true;
    case Condition::kTrueWord:
      if (WordIsCommand("true", trueLookup_)) return true;
      break;
    case Condition::kFalseWord:
      if (WordIsCommand("false", falseLookup_)) return false;
      break;
    case Condition::kCode:
      break;
  }
  return EvaluateCode(scope, link.condition);
}

// Returns the index of the first link that holds, or -1. With three links of which the second
// holds, links 0 and 1 have their preconditions and conditions run, then link 1's action runs and
// 1 is returned; link 2 is never touched. The plan and the links are parallel, so one index serves
// both.
[[gnu::always_inline]] inline int32_t FSMScriptedMachine::CheckLinks(CodeScope& scope,
                                                                     const FSMScriptedState& current) {
  Run(scope, current.precondition);
  const size_t count = current.plan.size();
  const FSMScriptedLinkStep* const plan = current.plan.data();
  for (size_t i = 0; i < count; ++i) {
    const FSMScriptedLinkStep& step = plan[i];
    if (step.runsPrecondition) RunCode(scope, current.links[i].precondition);
    if (!Holds(scope, step.condition, current.links[i])) continue;
    if (step.runsAction) RunCode(scope, current.links[i].action);
    return static_cast<int32_t>(i);
  }
  return -1;
}

[[gnu::noinline]] void FSMScriptedMachine::ReportSwitch(const FSMScriptedState& from, int32_t taken,
                                                        int32_t target) const {
  LstFDebugOnlyF("DebugFSM: %d,%d \"%s\" condition: %d \"%s\"", GetDebugNumber(), from.links[taken].itemNo,
                 type_->MachineName().CStr(), taken, "");
  // The end has no entry in the state list, so it must not be used as an index below.
  if (target == kNoState) return;
  const FSMScriptedState& to = type_->States()[target];
  LstFDebugOnlyF("DebugFSM: %d,%d \"%s\" state: %d \"%s\"", GetDebugNumber(), to.itemNo, type_->FileName().CStr(),
                 target, to.name.CStr());
}

[[gnu::always_inline]] inline bool FSMScriptedMachine::Step(CodeScope& scope) {
  const int32_t currentIndex = CurrentState();
  if (currentIndex == kNoState) return true;
  // These plain references into the description stay valid while code runs, because the scope
  // takes its hold before the first code starts.
  const FSMScriptedState* const states = type_->States().data();
  const FSMScriptedState& current = states[currentIndex];
  if (initNeeded_) {
    Run(scope, current.init);
    initNeeded_ = false;
  }
  const int32_t taken = CheckLinks(scope, current);
  // No link held: the machine stays where it is and tests the same links at the next step.
  if (taken < 0) return false;
  const int32_t target = current.plan[taken].target;
  if (target != currentIndex) {
    if (debugLog_) ReportSwitch(current, taken, target);
    SetCurrentState(target);
    // Leaving here keeps the end from indexing the states below. An ending link always gets this
    // far, since the current state was checked above and cannot equal kNoState.
    if (target == kNoState) return true;
  }
  // Runs for a link back to the same state too, so such a link repeats the state's init code. The
  // new state's links wait for the next Update.
  Run(scope, states[target].init);
  return false;
}

bool FSMScriptedMachine::Update(FSMContext* context) {
  // False means not ended, so a machine that is not ready looks to its caller like one still
  // running.
  if (!Ready()) return false;
  const ProfilerScope scope("fsmSc", "FSMScripted::Update");
  // An ended machine is also without a state, so updating it again starts it over from the initial
  // state. A caller that wants it to stay ended must stop stepping it.
  if (CurrentState() == kNoState) SetCurrentState(type_->InitialState());
  CodeScope code(*this, context);
  return Step(code);
}

void FSMScriptedMachine::Init() {
  if (!Ready()) return;
  // Held here because the state list is read directly, before the scope has taken its own hold.
  const Ref<FSMScriptedType> running = type_;
  if (CurrentState() == kNoState) SetCurrentState(type_->InitialState());
  CodeScope scope(*this, nullptr);
  if (CurrentState() != kNoState) Run(scope, type_->States()[CurrentState()].init);
  // The first Update would otherwise run the same init code a second time.
  initNeeded_ = false;
}

bool FSMScriptedMachine::IsExclusive() const {
  GameValue exclusive;
  if (!variables_.VarGet("_fsmexclusive", exclusive)) return false;
  // A value of another type, such as the number 1, does not count as exclusive.
  return exclusive.GetType() == GameBool && exclusive.GetBool();
}

bool FSMScriptedMachine::Evaluate(const char* text) {
  // The value is dropped and true is returned whatever the text gave; use EvaluateValue for the
  // result.
  EvaluateValue(text);
  return true;
}

GameValue FSMScriptedMachine::EvaluateValue(const char* text) {
  GameState& state = GlobalGameState();
  // Only the variables are bound: unlike a step, this call does not bind the owner.
  const fsm_scripted_machine::MachineContext scope(state, variables_);
  return state.EvaluateExpression(text, nullptr, namespace_.Get(), "FSM", type_ ? type_->FileName().CStr() : "");
}

LSError FSMScriptedMachine::Serialize(ParamArchive& archive) {
  LSError result = FSM::Serialize(archive);
  if (result != LSOK) return result;
  // The names are handled when saving and in the first loading pass. Later passes handle only the
  // base's data and the three values at the end.
  const bool firstPass = archive.IsSaving() || archive.GetPass() == 1;
  if (archive.IsSaving() && type_) {
    type_->Load();
    // A machine without a state, whether not yet started or already ended, is therefore saved in
    // its initial state.
    if (CurrentState() == kNoState) SetCurrentState(type_->InitialState());
  }
  if (firstPass) {
    if (archive.IsLoading()) namespace_ = ArchiveGameState(archive).CurrentNamespace();
    RString fileName = type_ ? type_->FileName() : RString();
    result = archive.SerializeString("name", fileName, 0);
    if (result != LSOK) return result;
    if (archive.IsLoading() && !fileName.IsEmpty()) {
      type_ = FSMTypeBank::New(fileName.CStr());
    }
    const int32_t current = CurrentState();
    RString className;
    if (type_ && current >= 0 && current < static_cast<int32_t>(type_->States().size())) {
      // The state is saved by class name, not index, so a state saved at index 2 is still found if
      // the description now lists it at 4.
      className = type_->States()[current].className;
    }
    result = archive.SerializeString("curState", className, 0);
    if (result != LSOK) return result;
    if (archive.IsLoading()) {
      // Cleared first, so an empty saved name leaves no state and the next Update picks the
      // initial one.
      SetCurrentState(kNoState);
      if (!className.IsEmpty()) {
        // A saved state whose description could not be found again counts as not found, and the
        // load fails instead of restarting the machine.
        const int32_t found = type_ ? type_->FindState(className.CStr()) : FSMScriptedType::kStateNotFound;
        if (found == FSMScriptedType::kStateNotFound) {
          ErrF("Incompatible game FSMs in between Save and later Load.");
          return archive.OnError(LSStructure, "curState");
        }
        SetCurrentState(found);
      }
    }
  }
  result = archive.SerializeTime("timeOut", timeOut_, 0);
  if (result == LSOK) result = archive.SerializeBool("initNeeded", initNeeded_, 0);
  if (result == LSOK) result = archive.SerializeObject("Vars", variables_, 0);
  return result;
}
