// The saved form of call-stack frames: the keys every frame has, then each
// kind's own. Code and array members are saved as values; on load a member
// of the wrong type stays empty. A loaded frame is checked against the
// loaded machine before it may run.

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/strings/enum_name_table.h"
#include "exprscript/call_stack_items.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value_archive.h"
#include "exprscript/vm_context.h"

namespace {

// True in pass 1 of a load only. Members are checked, converted and recompiled in that pass, and
// later passes must not redo it over what has been set up since.
bool FirstPassLoad(const ParamArchive& archive) {
  return archive.IsLoading() && archive.GetPass() == 1;
}

// The same for a member that must hold one type (code, array).
LSError SerializeTyped(ParamArchive& archive, const char* name, GameValue& value,
                       const GameType& type) {
  // The type check below runs whatever this returns, and the result is passed on unchanged. A
  // member of the wrong type therefore does not fail the load; it is only emptied.
  const LSError result = SerializeValueMember(archive, name, value);
  if (FirstPassLoad(archive) && !value.IsNull() && !(value.GetType() == type)) {
    value = GameValue();
  }
  return result;
}

// Gives null for an empty value and for a value of another type, so the cast is reached only by
// real code. The pointer is borrowed from the value.
GameDataCode* AsCode(const GameValue& value) {
  GameData* const data = value.GetData();
  if (data == nullptr || !(data->GetType() == GameCode)) return nullptr;
  return static_cast<GameDataCode*>(data);
}

// No code counts as zero instructions, which leaves 0 as the one position the range checks accept.
int InstructionCount(const GameValue& code) {
  const GameDataCode* const data = AsCode(code);
  return data != nullptr ? data->Instructions().Size() : 0;
}

// The type is tested before the array is read, because a member that failed its type check on load
// is an empty value here.
int ElementCount(const GameValue& array) {
  return array.GetType() == GameArray ? array.GetArray().Size() : 0;
}

// Both ends are included. A position equal to the count is legal: with 3 instructions, 0 to 3
// pass, and 3 is a frame that has run them all.
bool Within(int value, int low, int high) {
  return value >= low && value <= high;
}

// Runs the steps in order and stops at the first error.
template <typename... Steps>
LSError Chain(Steps&&... steps) {
  // The fold over the comma operator runs left to right. Once a step fails, the later ones are not
  // called, so their members keep the values they had.
  LSError result = LSOK;
  ((result == LSOK ? (void)(result = steps()) : (void)0), ...);
  return result;
}

const EnumName kNativeConditionNames[] = {
    {0, "InitScript"},
    {-1, ""},
};

}  // namespace

// The common keys.

LSError CallStackItem::Serialize(ParamArchive& archive) {
  // The type name and the parent index are locals: what a load reads into them goes no further,
  // since the frame object of the right kind already exists by then.
  RString typeName = GetTypeName();
  int32_t parent = -1;
  if (archive.IsSaving()) {
    // The running machine is the one being saved: the frame's index there.
    if (const VMContext* const vm = ArchiveGameState(archive).CurrentVM()) {
      // The frame at index 3 writes 2 and the outermost one writes -1. A frame that is not on the
      // current machine's call stack, or a save with no current machine, also writes -1.
      for (int i = 0; i < vm->CallStackSize(); ++i) {
        if (&vm->ItemAt(i) == this) parent = i - 1;
      }
    }
  }
  return Chain([&] { return archive.SerializeString("typeName", typeName, 0); },
               [&] { return archive.SerializeInt("parent", parent, 0); },
               [&] { return variables_.Serialize(archive); },
               [&] { return archive.SerializeInt("stackBottom", stackBottom_, 0); },
               [&] { return archive.SerializeInt("stackLast", stackLast_, 0); },
               [&] { return archive.SerializeString("scopeName", scopeName_, 0); });
}

bool CallStackItem::FitsLoadedMachine(const VMContext& vm) const {
  // The upper limits differ by one. With a stack depth of 5, stackBottom may be 0 to 5 and
  // stackLast 0 to 6.
  return Within(stackBottom_, 0, vm.StackDepth()) && Within(stackLast_, 0, vm.StackDepth() + 1);
}

// simple

LSError CallStackItemSimple::Serialize(ParamArchive& archive) {
  // The position is read before there are instructions to compare it with. Its range is therefore
  // judged later, in FitsLoadedMachine, once the text has been compiled.
  const LSError result = Chain([&] { return CallStackItem::Serialize(archive); },
                               [&] { return archive.SerializeInt("ip", ip_, 0); },
                               [&] { return archive.SerializeObject("content", content_, 0); },
                               [&] { return archive.SerializeBool("multiple", multiple_, 0); });
  // A save, a later pass and a failed read all leave here, so the text is compiled once per load
  // and only after all its keys were read.
  if (result != LSOK || !FirstPassLoad(archive)) return result;
  // Instructions are not saved: the text is compiled again, in a context
  // of its own so that an error stays with this frame.
  GameState& state = ArchiveGameState(archive);
  const uint32_t handle = state.BeginContext(&Variables());
  SourceDocPos position(content_);
  instructions_.Clear();
  // GetNextInstruction steps through running_, so it must point at the frame's own list, which is
  // the one compiled into below.
  running_ = &instructions_;
  if (multiple_) {
    state.CompileStatements(content_, position, instructions_, false, state.CurrentNamespace());
  } else {
    state.CompileExpression(content_, position, instructions_, state.CurrentNamespace());
  }
  // The code has to be fetched before the next two calls: the first resets the error and the
  // second closes the context it was raised in.
  const EvalError error = state.GetLastErrorCode();
  state.SetError(EvalOK);
  state.EndContext(handle);
  if (error == EvalOK) return LSOK;
  // Drops whatever was compiled before the error. running_ still points at this list, so the frame
  // then has no instructions at all.
  instructions_.Clear();
  const LSError failed = archive.OnError(LSStructure, "content");
  LstF("%s: the saved script text no longer compiles (error %d)",
       ParamArchive::GetErrorContext().CStr(), static_cast<int>(error));
  return failed;
}

bool CallStackItemSimple::FitsLoadedMachine(const VMContext& vm) const {
  // Measured against running_, the list that is really stepped through, whether it is the frame's
  // own or a borrowed one.
  return CallStackItem::FitsLoadedMachine(vm) && Within(ip_, 0, running_->Size());
}

// data, dataBool, with

LSError CallStackItemData::Serialize(ParamArchive& archive) {
  // The member is a reference to code, while the archive helper works on a GameValue, so the code
  // travels through this local in both directions.
  GameValue code(code_.Get());
  const LSError result = Chain([&] { return CallStackItem::Serialize(archive); },
                               [&] { return SerializeTyped(archive, "code", code, GameCode); },
                               [&] { return archive.SerializeInt("ip", ip_, 0); });
  if (FirstPassLoad(archive)) code_ = AsCode(code);
  // Every pass may compile the loaded code again.
  if (!archive.IsSaving()) SetCode(code_.Get());
  return result;
}

bool CallStackItemData::FitsLoadedMachine(const VMContext& vm) const {
  // The count comes from the code itself and not from the cached instructionCount_. A frame
  // without code passes only with position 0.
  const int count = code_.IsNull() ? 0 : code_->Instructions().Size();
  return CallStackItem::FitsLoadedMachine(vm) && Within(ip_, 0, count);
}

LSError CallStackItemWith::Serialize(ParamArchive& archive) {
  GameValue space(namespace_.Get());
  const LSError result =
      Chain([&] { return CallStackItemData::Serialize(archive); },
            [&] { return SerializeTyped(archive, "namespace", space, GameNamespace); });
  // Saving must not touch the current namespace, and a failed load must not switch to one either.
  if (result != LSOK || archive.IsSaving()) return result;
  // Pass 1 only stores the namespace. A later pass makes it current, and the test for a null
  // state_ lets that happen once, however many passes follow.
  if (archive.GetPass() == 1) {
    namespace_ = space.GetNamespace();
  } else if (state_ == nullptr && !namespace_.IsNull()) {
    // The namespace is current again for as long as the frame lives.
    state_ = &ArchiveGameState(archive);
    // The old namespace must be noted before it is replaced, because the destructor puts previous_
    // back. While state_ is null the destructor leaves the namespace alone.
    previous_ = state_->CurrentNamespace();
    state_->SetCurrentNamespace(namespace_.Get());
  }
  return LSOK;
}

// repeat

LSError CallStackItemRepeat::Serialize(ParamArchive& archive) {
  return Chain([&] { return CallStackItem::Serialize(archive); },
               [&] { return SerializeTyped(archive, "condition", condition_, GameCode); },
               [&] { return SerializeTyped(archive, "statement", statement_, GameCode); },
               [&] { return archive.SerializeInt("phase", phase_, 0); },
               [&] { return archive.SerializeInt("iter", iter_, 0); },
               [&] { return archive.SerializeInt("maxIters", maxIters_, 0); });
}

bool CallStackItemRepeat::FitsLoadedMachine(const VMContext& vm) const {
  // Phases 0 to 2 are the steps of the loop and 3 is the stopped state that OnBreak sets. maxIters
  // of 0 is valid and means no limit.
  return CallStackItem::FitsLoadedMachine(vm) && Within(phase_, 0, 3) && iter_ >= 0 &&
         maxIters_ >= 0;
}

// arrayCount, arrayForEach

LSError CallStackItemArrayCount::Serialize(ParamArchive& archive) {
  return Chain([&] { return CallStackItem::Serialize(archive); },
               [&] { return SerializeTyped(archive, "code", code_, GameCode); },
               [&] { return SerializeTyped(archive, "array", array_, GameArray); },
               [&] { return archive.SerializeInt("i", i_, 0); },
               [&] { return archive.SerializeInt("result", result_, 0); },
               [&] { return archive.SerializeBool("breaked", breaked_, 0); });
}

bool CallStackItemArrayCount::FitsLoadedMachine(const VMContext& vm) const {
  // i_ counts the elements already handed to the code, so it may equal the array size while the
  // last one runs. The result can't exceed it: after 2 of 4 elements, at most 2 were counted.
  return CallStackItem::FitsLoadedMachine(vm) && Within(i_, 0, ElementCount(array_)) &&
         Within(result_, 0, i_);
}

LSError CallStackItemArrayForEach::Serialize(ParamArchive& archive) {
  return Chain([&] { return CallStackItem::Serialize(archive); },
               [&] { return SerializeTyped(archive, "code", code_, GameCode); },
               [&] { return SerializeTyped(archive, "array", array_, GameArray); },
               [&] { return archive.SerializeInt("i", i_, 0); },
               [&] { return archive.SerializeBool("breaked", breaked_, 0); });
}

bool CallStackItemArrayForEach::FitsLoadedMachine(const VMContext& vm) const {
  // An index equal to the size is a loop whose last element is running or done. With no array only
  // index 0 passes.
  return CallStackItem::FitsLoadedMachine(vm) && Within(i_, 0, ElementCount(array_));
}

// forBASIC, forC

LSError CallStackItemForBASIC::Serialize(ParamArchive& archive) {
  const LSError result = Chain([&] { return CallStackItem::Serialize(archive); },
                               [&] { return archive.SerializeString("varName", varName_, 0); },
                               [&] { return archive.SerializeFloat("varValue", varValue_, 0); },
                               [&] { return archive.SerializeFloat("to", to_, 0); },
                               [&] { return archive.SerializeFloat("step", step_, 0); },
                               [&] { return SerializeTyped(archive, "code", code_, GameCode); },
                               [&] { return archive.SerializeBool("passed", passed_, 0); },
                               [&] { return archive.SerializeBool("breaked", breaked_, 0); });
  // The constructor lowers the name too, so a loaded frame looks its counter up in the same form
  // as one made by a running script.
  if (FirstPassLoad(archive)) varName_ = LowerCaseName(varName_.CStr());
  return result;
}

bool CallStackItemForBASIC::FitsLoadedMachine(const VMContext& vm) const {
  // Nothing saved by this kind is a phase or an index into a list, so the common check is enough.
  return CallStackItem::FitsLoadedMachine(vm);
}

LSError CallStackItemForC::Serialize(ParamArchive& archive) {
  return Chain([&] { return CallStackItem::Serialize(archive); },
               [&] { return SerializeTyped(archive, "init", init_, GameCode); },
               [&] { return SerializeTyped(archive, "condition", condition_, GameCode); },
               [&] { return SerializeTyped(archive, "update", update_, GameCode); },
               [&] { return SerializeTyped(archive, "code", code_, GameCode); },
               [&] { return archive.SerializeInt("phase", phase_, 0); },
               [&] { return archive.SerializeInt("ip", ip_, 0); });
}

bool CallStackItemForC::FitsLoadedMachine(const VMContext& vm) const {
  // Phase 4 is the state after a break. ip_ moves only through the init code, which this frame
  // runs itself; condition, update and body run in child frames with positions of their own.
  return CallStackItem::FitsLoadedMachine(vm) && Within(phase_, 0, 4) &&
         Within(ip_, 0, InstructionCount(init_));
}

// switch, try, exitWith, waitUntil, waitUntilNative

LSError CallStackItemSwitch::Serialize(ParamArchive& archive) {
  return Chain([&] { return CallStackItem::Serialize(archive); },
               [&] { return SerializeTyped(archive, "switch", switch_, GameSwitch); },
               [&] { return SerializeTyped(archive, "code", code_, GameCode); },
               [&] { return archive.SerializeInt("phase", phase_, 0); });
}

bool CallStackItemSwitch::FitsLoadedMachine(const VMContext& vm) const {
  // 0 is before the block, 1 while the block runs, 2 while the chosen code runs.
  return CallStackItem::FitsLoadedMachine(vm) && Within(phase_, 0, 2);
}

LSError CallStackItemTry::Serialize(ParamArchive& archive) {
  return Chain([&] { return CallStackItem::Serialize(archive); },
               [&] { return SerializeTyped(archive, "tryCode", tryCode_, GameCode); },
               [&] { return SerializeTyped(archive, "catchCode", catchCode_, GameCode); },
               [&] { return archive.SerializeInt("phase", phase_, 0); });
}

bool CallStackItemTry::FitsLoadedMachine(const VMContext& vm) const {
  // 0 is before the try code, 1 while it runs, 2 once the catch code has been started.
  return CallStackItem::FitsLoadedMachine(vm) && Within(phase_, 0, 2);
}

LSError CallStackItemExitWith::Serialize(ParamArchive& archive) {
  return Chain([&] { return CallStackItem::Serialize(archive); },
               [&] { return SerializeTyped(archive, "code", code_, GameCode); },
               [&] { return archive.SerializeInt("phase", phase_, 0); });
}

bool CallStackItemExitWith::FitsLoadedMachine(const VMContext& vm) const {
  // Phase 0 has yet to start the code; phase 1 waits for its value.
  return CallStackItem::FitsLoadedMachine(vm) && Within(phase_, 0, 1);
}

LSError CallStackItemWaitUntil::Serialize(ParamArchive& archive) {
  return Chain([&] { return CallStackItem::Serialize(archive); },
               [&] { return SerializeTyped(archive, "condition", condition_, GameCode); },
               [&] { return archive.SerializeInt("phase", phase_, 0); });
}

bool CallStackItemWaitUntil::FitsLoadedMachine(const VMContext& vm) const {
  // The phase swings between 0 and 1 for as long as the condition gives false, so either may turn
  // up in a save.
  return CallStackItem::FitsLoadedMachine(vm) && Within(phase_, 0, 1);
}

LSError CallStackItemWaitUntilNative::Serialize(ParamArchive& archive) {
  LSError result = CallStackItem::Serialize(archive);
  if (result != LSOK) return result;
  // The first condition is the default and is not written.
  if (archive.IsSaving() && condition_ == 0) return LSOK;
  // A missing key stands for condition 0, matching the save branch above that leaves it out. It
  // has to be recognised before the enum is asked for.
  if (FirstPassLoad(archive) && !archive.Exists("condition")) {
    condition_ = 0;
    return LSOK;
  }
  return archive.SerializeEnum("condition", condition_, 0, kNativeConditionNames);
}

bool CallStackItemWaitUntilNative::FitsLoadedMachine(const VMContext& vm) const {
  // Stricter than running needs: GetNextInstruction finishes at once on any other number, but a
  // loaded frame with one is refused.
  return CallStackItem::FitsLoadedMachine(vm) && condition_ == 0;
}
