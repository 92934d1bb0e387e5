/*
 * Runs one script as a machine of its own: its code becomes the outermost frame of context_, and
 * Simulate evaluates that context slice by slice until it finishes. A file script first waits for
 * its data, which is there at once in LoadFile or arrives through RequestDone, and both lead to
 * Prepare; a code value gets its frame in the constructor. loaded_ tells only that this waiting is
 * over, so a script that could not be opened, preprocessed or compiled is loaded too, with no
 * frames to run.
 */
#include "exprscript/script_vm.h"

#include <cstring>

#include "banks/bank_registry.h"
#include "banks/preprocessor/file_preprocessor.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "exprscript/call_stack_items.h"
#include "exprscript/eval_interrupt.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value_archive.h"
#include "exprscript/running_machine_scope.h"
#include "exprscript/script_file_search.h"
#include "platform/path_resolver.h"

namespace {

// Scripts are read ahead of game data they may wait for.
constexpr int32_t kScriptRequestPriority = 1000;

// A scheduled script may suspend, and reading an undefined variable is an
// error in it.
void SetScheduledSettings(VMContext& vm) {
  vm.canSuspend = true;
  vm.localOnly = false;
  vm.quiet = false;
}

}  // namespace

ScriptVM::ScriptVM(GameState& state, const char* file, GameValue argument, GameDataNamespace* space,
                   bool findScript)
    : state_(state),
      context_(true),
      namespace_(space),
      argument_(std::move(argument)),
      findScript_(findScript) {
  SetScheduledSettings(context_);
  context_.Doc().filename = file;
  LoadFile();
}

ScriptVM::ScriptVM(GameState& state, const char* file, GameDataNamespace* space, bool findScript)
    : ScriptVM(state, file, GameValue(), space, findScript) {}

ScriptVM::ScriptVM(GameState& state, const GameDataCode& code, GameValue argument,
                   GameDataNamespace* space, bool findScript)
    : state_(state),
      context_(true),
      namespace_(space),
      argument_(std::move(argument)),
      loaded_(true),
      findScript_(findScript) {
  SetScheduledSettings(context_);
  context_.Doc().content = code.Text();
  if (code.IsCompiled()) {
    // Compiled code already has its instructions, so the frame takes them as they are and the
    // compile step with its error context is passed by.
    Ref<CallStackItemSimple> frame = new CallStackItemSimple(
        FrameOrigin{nullptr, nullptr, true}, 0, code.Instructions(), context_.Doc(), true);
    frame->Variables().VarLocal("_this");
    frame->Variables().VarSet("_this", argument_, true);
    context_.PushItem(Ref<CallStackItem>(frame.Get()));
    return;
  }
  PushOutermostFrame(space);
}

// loaded_ stays false here, so Simulate does nothing until Serialize has filled the script in.
ScriptVM::ScriptVM(GameState& state) : state_(state), context_(true) {}

ScriptVM::~ScriptVM() {
  // Frames go while the interpreter is still there for With frames.
  context_.ClearCallStack();
}

RString ScriptVM::ResolvedFileName() const {
  // An empty result is the refusal: LoadFile then reports the file, and Prepare leaves without
  // pushing a frame.
  const char* const name = context_.Doc().filename.CStr();
  if (findScript_) return TheScriptFileSearch().FindScriptFile(name);
  return IsRelativeScriptName(name) ? RString(name) : RString();
}

void ScriptVM::LoadFile() {
  const RString file = ResolvedFileName();
  QIFStreamB stream;
  bool opened = false;
  // Loose files are opened only below the data folders.
  if (!file.IsEmpty() && (FindFileInBanks(file.CStr()) ||
                          platform::DiskPaths().ResolveRelative(file.CStr()).has_value())) {
    stream.AutoOpen(file.CStr());
    opened = !stream.IsFail();
  }
  if (!opened) {
    LstF("ScriptVM file %s cannot be opened!", context_.Doc().filename.CStr());
    loaded_ = true;
    return;
  }
  // True means the data is there already; otherwise RequestDone carries on later. The stream
  // serves only to ask for the data, as Prepare hands the preprocessor the file's name.
  if (stream.PreloadBuffer(this, nullptr, kScriptRequestPriority, 0, stream.GetDataSize())) {
    Prepare();
  }
}

void ScriptVM::RequestDone(RequestContext*, bool failed) {
  // A failure that comes once loaded_ is set falls through to Prepare, which returns at once and
  // leaves the frames alone.
  if (failed && !loaded_) {
    LstF("ScriptVM file %s cannot be opened!", context_.Doc().filename.CStr());
    loaded_ = true;
    return;
  }
  Prepare();
}

void ScriptVM::Prepare() {
  // Keeps a second answer, or one that comes after a saved state was restored as loaded, from
  // replacing the frames of a running script.
  if (loaded_) return;
  // Set before the work, so that each early return below leaves a script that ends, not one that
  // waits for ever.
  loaded_ = true;
  // The document keeps the name as given, so it is resolved again here.
  const RString file = ResolvedFileName();
  if (file.IsEmpty()) return;
  FilePreprocessor preprocessor(nullptr);
  QOStrStream out;
  if (!preprocessor.Process(out, file.CStr())) {
    LstF("ScriptVM file %s cannot be preprocessed: %s (%s, line %d)", file.CStr(),
         PreprocErrorText(preprocessor.Error()), preprocessor.ErrorFile().CStr(),
         static_cast<int>(preprocessor.ErrorLine()));
    return;
  }
  GameDataNamespace* const space = RunNamespace();
  context_.ClearCallStack();
  context_.Doc().content = out.Text();
  PushOutermostFrame(space);
}

void ScriptVM::PushOutermostFrame(GameDataNamespace* space) {
  // The compiler leaves its error in the current context: a context of the
  // script's own catches it.
  const uint32_t handle = state_.BeginContext(nullptr);
  Ref<CallStackItemSimple> frame = new CallStackItemSimple(
      FrameOrigin{nullptr, nullptr, context_.Serializes()}, 0, state_, context_.Doc(), true, space);
  // The error belongs to the context opened above, so code, text and position are copied out
  // before it is cleared and the context ends.
  const EvalError code = state_.GetLastErrorCode();
  const RString text = state_.GetLastErrorText();
  const SourceDocPos where = state_.CurrentContext().errorPosition;
  state_.SetError(EvalOK);
  state_.EndContext(handle);
  if (code != EvalOK) {
    ReportStop(code, text, where);
    return;
  }
  frame->Variables().VarLocal("_this");
  frame->Variables().VarSet("_this", argument_, true);
  context_.PushItem(Ref<CallStackItem>(frame.Get()));
}

GameDataNamespace* ScriptVM::RunNamespace() const {
  if (!namespace_.IsNull()) return namespace_.Get();
  if (state_.UsesDefaultNamespace()) return &DefaultNamespace();
  ErrF("Global namespace not passed (script %s)", context_.Doc().filename.CStr());
  return nullptr;
}

bool ScriptVM::Simulate(float budgetSeconds) {
  // False keeps the script with the scheduler while its data is still on the way.
  if (!loaded_) return false;
  const ProfilerScope profile("scrVM", "ScriptVM::Simulate");
  GameDataNamespace* const space = RunNamespace();
  EvalTimeInterrupt interrupt(budgetSeconds);
  bool finished = false;
  {
    const RunningMachineScope scope(state_, context_, space, GetDebugName());
    // A fresh context for each slice, so that an error raised here is read and cleared apart from
    // the caller's.
    const uint32_t handle = state_.BeginContext(nullptr);
    finished = context_.EvaluateCore(state_, -1, interrupt);
    const EvalError code = state_.GetLastErrorCode();
    if (code != EvalOK) {
      const RString text = state_.GetLastErrorText();
      const SourceDocPos where = state_.CurrentContext().errorPosition;
      // Frames left by the error go while the script's namespace is current.
      ReportStop(code, text, where);
      state_.SetError(EvalOK);
    }
    state_.EndContext(handle);
  }
  return finished;
}

void ScriptVM::ReportStop(EvalError code, const RString& text, const SourceDocPos& where) {
  stoppedBy_ = code;
  // An error without a source file is placed at the machine's last instruction; if that has no
  // file either, the document's name is printed in its place.
  const SourceDocPos& position = where.sourceFile.IsEmpty() ? context_.LastInstruction() : where;
  const char* const file =
      !position.sourceFile.IsEmpty() ? position.sourceFile.CStr() : context_.Doc().filename.CStr();
  LstF("Script %s stopped by error %d in %s, line %d: %s", GetDebugName().CStr(),
       static_cast<int>(code), file, static_cast<int>(position.sourceLine), text.CStr());
  context_.ClearCallStack();
}

void ScriptVM::Terminate() {
  context_.ClearCallStack();
}

RString ScriptVM::GetDebugName() const {
  if (!context_.Name().IsEmpty()) return context_.Name();
  if (!context_.Doc().filename.IsEmpty()) return context_.Doc().filename;
  return RString("<spawn>");
}

// The saved form.

LSError ScriptVM::Serialize(ParamArchive& archive) {
  LSError result = LSOK;
  {
    ParamArchive context;
    if (archive.OpenSubclass("Context", context)) {
      result = context_.Serialize(context);
      archive.CloseSubclass(context);
    } else {
      result = archive.OnError(LSNoEntry, "Context");
    }
  }
  // The first failure skips the members after it and is the result returned.
  if (result == LSOK) result = SerializeValueMember(archive, "Argument", argument_);
  if (result == LSOK) result = archive.SerializeBool("loaded", loaded_, 0);
  if (result == LSOK) result = archive.SerializeBool("findScript", findScript_, 0);
  // The rest makes a loaded script ready to run and is done in pass 1 alone; saving and the other
  // passes end here.
  if (archive.IsSaving() || archive.GetPass() != 1) return result;
  // The namespace is not saved: the script runs in the one current now.
  namespace_ = state_.CurrentNamespace();
  // The quiet flag is not saved either; a restored script reports reads of
  // undefined variables like a fresh one.
  context_.quiet = false;
  if (result != LSOK) {
    // A state that cannot be taken is not run: the script finishes at its
    // first slice.
    context_.ClearCallStack();
    // The failure may have come before the flag was read, and Simulate would then return false for
    // ever.
    loaded_ = true;
  }
  return result;
}
