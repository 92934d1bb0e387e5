// Synchronous evaluation: compiled code, or text compiled on the spot, run
// on a machine of its own to the end at once.

#include "core/diagnostics.h"
#include "core/nesting_level.h"
#include "core/profiler/profiler.h"
#include "exprscript/call_stack_items.h"
#include "exprscript/eval_interrupt.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/running_machine_scope.h"
#include "exprscript/stack_reserve.h"
#include "exprscript/vm_context.h"

namespace {

// The strict test, passed before a result is read with GetBool. Intersects is the loose one, which
// also lets nothing and nils of Any through.
bool IsBool(const GameValue& value) {
  return value.GetType() == GameBool;
}

// The empty value and nils of Any count as nothing and as any type.
bool Intersects(const GameValue& value, const GameType& type) {
  return !(value.GetType() & type).IsEmpty();
}

}  // namespace

GameDataNamespace* GameState::EvaluationNamespace(GameDataNamespace* space,
                                                  const char* text) const {
  // The caller's namespace wins even when the default one is switched on.
  if (space != nullptr) return space;
  if (useDefaultNamespace_) return &DefaultNamespace();
  // Quotes at most 200 bytes of the text. The failure is only logged here, not recorded in the
  // context, and Evaluate and EvaluateText carry on with the null.
  ErrF("Global namespace not passed during: %.200s", text != nullptr ? text : "");
  return nullptr;
}

// The result is read only after the inner block has closed, so by then the previous namespace and
// machine are current again. An empty value stands for an error, an interrupted run and code that
// left nothing, so a caller that must tell these apart has to look at the context's error.
GameValue GameState::RunSynchronous(VMContext& vm, GameDataNamespace* space,
                                    IEvalInterrupt* interrupt) {
  bool finished = false;
  {
    // The level counts this evaluation before the test: with a limit of 64, the 64th nested
    // evaluation still runs and the 65th stops here.
    const NestingLevel level(evaluationNesting_);
    if (evaluationNesting_ > kMaxEvaluationNesting || ScriptStackRunsShort()) {
      // The new machine is not running yet, so the error takes its position from the machine that
      // was running before, if there is one.
      SetError(EvalStackOverflow);
      return GameValue();
    }
    // Has to stay open until ClearCallStack below has run, which is why both share this block.
    const RunningMachineScope running(*this, vm, space, vm.Name());
    EvalDoNotInterrupt never;
    finished = vm.EvaluateCore(*this, 0, interrupt != nullptr ? *interrupt : never);
    // Frames that are left (after an error) go while this evaluation's
    // namespace is still current: a With frame gives back the one it found.
    vm.ClearCallStack();
  }
  // Values still on the stack after an error or an early stop are partial results and are not
  // handed out.
  if (GetLastErrorCode() != EvalOK || !finished) return GameValue();
  // Leaving no value is normal for statements and records no error.
  if (vm.StackDepth() == 0) return GameValue();
  if (vm.StackDepth() > 1) {
    // The position is passed explicitly because this machine is no longer the running one; without
    // it the error would point into the outer script or nowhere. Code that leaves two values, say
    // 1 and 2 with no operator to join them, arrives here with a depth of 2 and yields GEN, not
    // the last value.
    SetError(EvalGen, vm.LastInstruction());
    return GameValue();
  }
  return vm.Pop();
}

GameValue GameState::Evaluate(const char* text, const GameInstructionList& compiled,
                              bool localOnly, bool quiet, GameDataNamespace* space,
                              const char* sourceName, const char* sourceFile) {
  // Tested before the source is built, as text may be null. This path leaves the context's pending
  // error alone, while a real evaluation clears it. Empty text with a filled list still runs,
  // since the text only serves positions.
  if ((text == nullptr || text[0] == 0) && compiled.Empty()) return GameValue(true);
  return Evaluate(SourceDoc(text != nullptr ? text : "", sourceName, sourceFile), compiled, localOnly, quiet,
                  space);
}

GameValue GameState::Evaluate(const SourceDoc& source, const GameInstructionList& compiled, bool localOnly,
                              bool quiet, GameDataNamespace* space) {
  const ProfilerScope profile("gsEva", "GameState::Evaluate");
  if (source.content.IsEmpty() && compiled.Empty()) return GameValue(true);
  space = EvaluationNamespace(space, source.content.CStr());
  // Clears the error in every case, unlike EvaluateText, which respects a pending error in a
  // context with local variables.
  SetError(EvalOK);

  VMContext vm(false);
  vm.Doc() = source;
  vm.localOnly = localOnly;
  vm.quiet = quiet;
  // Hands the current context's variables to the frame, so the code can reach the caller's locals;
  // null when the context has none.
  const FrameOrigin origin{nullptr, GetLocalVariables(), false};
  // Borrowed makes the frame run the caller's list in place. The list must therefore not be
  // changed or freed by anything the code itself sets off.
  vm.PushItem(Ref<CallStackItem>(new CallStackItemSimple(origin, 0, compiled, CallStackItemSimple::Borrowed{})));
  return RunSynchronous(vm, space, nullptr);
}

bool GameState::EvaluateBool(const char* text, const GameInstructionList& compiled,
                             bool localOnly, bool quiet, GameDataNamespace* space,
                             const char* sourceName, const char* sourceFile) {
  return BoolResult(Evaluate(text, compiled, localOnly, quiet, space, sourceName, sourceFile));
}

bool GameState::EvaluateBool(const SourceDoc& source, const GameInstructionList& compiled, bool localOnly,
                             bool quiet, GameDataNamespace* space) {
  return BoolResult(Evaluate(source, compiled, localOnly, quiet, space));
}

void GameState::ExecuteCompiled(const char* text, const GameInstructionList& compiled,
                                bool localOnly, bool quiet, GameDataNamespace* space,
                                const char* sourceName, const char* sourceFile) {
  NothingResult(Evaluate(text, compiled, localOnly, quiet, space, sourceName, sourceFile));
}

void GameState::ExecuteCompiled(const SourceDoc& source, const GameInstructionList& compiled, bool localOnly,
                                bool quiet, GameDataNamespace* space) {
  NothingResult(Evaluate(source, compiled, localOnly, quiet, space));
}

// No conversion takes place: a scalar 1 gives false, and outside check mode it does so silently.
// After a failed evaluation a type error added here does not replace the first one, because the
// context keeps the error it already holds.
bool GameState::BoolResult(const GameValue& result) {
  if (IsBool(result)) return result.GetBool();
  if (CurrentContext().checkOnly) TypeError(GameBool, result.GetType());
  return false;
}

void GameState::NothingResult(const GameValue& result) {
  const GameType& type = result.GetType();
  // True has to pass, since Evaluate gives it for empty text with an empty list. False is treated
  // like any other unexpected value.
  if (type == GameNothing || result.IsNull() || (IsBool(result) && result.GetBool())) return;
  if (CurrentContext().checkOnly) TypeError(GameNothing, type);
}

// Compiles and runs text in one go, with multiple choosing between a series of statements and a
// single expression. Compile errors and run errors both end up in the current context, and either
// way the caller gets an empty value.
GameValue GameState::EvaluateText(const char* text, const SourceDocPos* position,
                                  GameDataNamespace* space, const char* sourceName,
                                  const char* sourceFile, bool multiple,
                                  IEvalInterrupt* interrupt) {
  if (text == nullptr) text = "";
  space = EvaluationNamespace(space, text);
  GameEvaluator& context = CurrentContext();
  // A context with local variables keeps its pending error, and nothing
  // more runs in it until the error is cleared.
  if (context.localVariables == nullptr) SetError(EvalOK);
  // Has to come before the frame is built, because compiling clears the context's error and would
  // lose a pending one. Any code but OK stops here, HANDLED included.
  if (GetLastErrorCode() != EvalOK) return GameValue();
  context.errorText = RString();

  VMContext vm(false);
  vm.Doc() = SourceDoc(text, sourceName, sourceFile);
  SourceDoc content = vm.Doc();
  const FrameOrigin origin{nullptr, GetLocalVariables(), false};
  // Building the frame compiles the text. Failure shows only in the context's error, so that is
  // tested before the frame is pushed and run.
  Ref<CallStackItemSimple> frame =
      new CallStackItemSimple(origin, 0, *this, content, multiple, space);
  if (GetLastErrorCode() != EvalOK) return GameValue();
  vm.PushItem(Ref<CallStackItem>(frame.Get()));
  return RunSynchronous(vm, space, interrupt);
}

GameValue GameState::EvaluateExpression(const char* text, const SourceDocPos* position,
                                        GameDataNamespace* space, const char* sourceName,
                                        const char* sourceFile) {
  return EvaluateText(text, position, space, sourceName, sourceFile, false, nullptr);
}

GameValue GameState::EvaluateMultiple(const char* text, const SourceDocPos* position,
                                      GameDataNamespace* space, const char* sourceName,
                                      const char* sourceFile, IEvalInterrupt* interrupt) {
  return EvaluateText(text, position, space, sourceName, sourceFile, true, interrupt);
}

void GameState::TypeErrorAtText(const GameType& expected, const GameType& actual,
                                const char* text, const SourceDocPos* position) {
  // RunSynchronous has already put the previous machine back, so this is the outer script whose
  // command asked for the evaluation, and its instruction gives the position.
  if (currentVM_ != nullptr) {
    TypeError(expected, actual);
    return;
  }
  // A machine of its own carries the text and the position for the message.
  VMContext vm(false);
  vm.Doc() = SourceDoc(text != nullptr ? text : "");
  // Declared after the machine, so the document it may be made from outlives it.
  const SourceDocPos at = position != nullptr ? *position : SourceDocPos(vm.Doc());
  TypeError(expected, actual, nullptr, at);
}

bool GameState::EvaluateMultipleBool(const char* text, const SourceDocPos* position,
                                     GameDataNamespace* space, const char* sourceName,
                                     const char* sourceFile) {
  const GameValue result = EvaluateMultiple(text, position, space, sourceName, sourceFile);
  // Nothing and nils pass Intersects, so IsNull must be tested before GetBool; they give false
  // without an error. A scalar 5 falls through to the type error, which is raised here even
  // outside check mode, unlike in EvaluateBool.
  if (Intersects(result, GameBool)) return !result.IsNull() && result.GetBool();
  TypeErrorAtText(GameBool, result.GetType(), text, position);
  return false;
}

void GameState::Execute(const char* text, const SourceDocPos* position,
                        GameDataNamespace* space) {
  const GameValue result = EvaluateMultiple(text, position, space, "", "");
  if (Intersects(result, GameNothing) || (IsBool(result) && result.GetBool())) return;
  // Text ending in the value 3 is accepted in a normal run and is a type error only in check mode.
  if (CurrentContext().checkOnly) TypeErrorAtText(GameNothing, result.GetType(), text, position);
}

bool GameState::CheckExecute(const char* text, GameDataNamespace* space) {
  GameEvaluator& context = CurrentContext();
  // Without this reset, an error left in a context with local variables would make EvaluateText
  // return at once, and the old error would be taken for the result of this check.
  context.errorCode = EvalOK;
  context.errorText = RString();
  // Must be set before Execute, which reads it when judging the result: text that runs well but
  // ends in 3 fails the check.
  context.checkOnly = true;
  Execute(text, nullptr, space);
  // The context is the same one: Execute opens and closes its own.
  context.checkOnly = false;
  return context.errorCode == EvalOK;
}
