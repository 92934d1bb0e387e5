// The saved form of a script machine. While it is saved or loaded the
// interpreter's running machine is this one, so that frames find their
// index. A loaded state is outside input: every frame is checked against
// the loaded machine before any of it may run.

#include <cstdio>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/call_stack_item.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value_archive.h"
#include "exprscript/running_machine_scope.h"
#include "exprscript/vm_context.h"

namespace {

// The count of a list class: "items", bounded by the classes that can hold
// the elements and by the machine's own limit.
LSError ReadCount(ParamArchive& list, int limit, int& count) {
  int32_t items = 0;
  const LSError result = list.SerializeInt("items", items, 0);
  if (result != LSOK) return result;
  // The count is checked before it sizes anything: SerializeValues resizes the value stack to it.
  // The entry count keeps it in proportion to the data that was read, so a short list claiming
  // 1000 elements is refused here; a class missing below that bound is caught when the loop opens
  // it by name.
  if (items < 0 || items > limit || items > list.GetEntryCount()) {
    return list.OnError(LSStructure, "items");
  }
  count = items;
  return LSOK;
}

}  // namespace

// Saving and loading run through the same calls, so the names and their order stand in one place.
// A step runs only while result is LSOK, which makes the first error the one returned. A load
// takes more than one pass: the first builds the frames and values, a later one serializes the
// same objects again.
LSError VMContext::Serialize(ParamArchive& archive) {
  NotePendingInstruction();
  GameState& state = ArchiveGameState(archive);
  // The namespace stays: frames loaded in the second pass may change it.
  const RunningMachineScope running(state, *this, state.CurrentNamespace(), name_);
  const bool firstLoad = archive.IsLoading() && archive.GetPass() == 1;
  // The first pass appends frames and finds a parent at callStack_[i - 1], so it must start from
  // an empty stack. A later pass must keep both stacks, as it fills the objects the first one
  // made.
  if (firstLoad) {
    ClearCallStack();
    values_.Clear();
  }
  LSError result = archive.SerializeObject("doc", doc_, 0);
  if (result == LSOK) result = archive.SerializeObject("lastInstruction", lastInstruction_, 0);
  if (result == LSOK) result = SerializeFrames(archive, state);
  if (result == LSOK) result = SerializeValues(archive);
  if (result == LSOK) result = archive.SerializeBool("canSuspend", canSuspend, 0);
  if (result == LSOK) result = archive.SerializeBool("localOnly", localOnly, 0);
  if (result == LSOK) result = archive.SerializeBool("exceptionThrown", exceptionThrown_, 0);
  if (result == LSOK) result = archive.SerializeBool("break", break_, 0);
  if (result == LSOK) result = archive.SerializeBool("breakOut", breakOut_, 0);
  if (result == LSOK) result = archive.SerializeString("breakScope", breakScope_, 0);
  if (result == LSOK) result = SerializeValueMember(archive, "exceptionValue", exceptionValue_);
  if (result == LSOK) result = SerializeValueMember(archive, "breakValue", breakValue_);
  // A failed save leaves by this return with both stacks intact; the clearing below is for loads.
  if (archive.IsSaving()) return result;
  if (result != LSOK) {
    LstF("Saved script state dropped: %s", ParamArchive::GetErrorContext().CStr());
    ClearCallStack();
    values_.Clear();
    return result;
  }
  if (!firstLoad) return LSOK;
  // The frames are checked after the values and flags are in, because FitsLoadedMachine is handed
  // the whole machine. One misfit drops all frames, not just its own.
  for (int i = 0; i < callStack_.Size(); ++i) {
    if (!callStack_[i]->FitsLoadedMachine(*this)) {
      return RefuseLoaded("its positions or phase do not fit the saved machine", i);
    }
  }
  return LSOK;
}

LSError VMContext::RefuseLoaded(const char* why, int frame) {
  // The log line comes first because the type name is read from the frame, which ClearCallStack
  // removes. An index past the stack prints "?" instead.
  LstF("Saved script state dropped: frame %d (%s) %s", frame,
       frame < callStack_.Size() ? callStack_[frame]->GetTypeName() : "?", why);
  ClearCallStack();
  values_.Clear();
  exceptionThrown_ = false;
  break_ = false;
  return LSStructure;
}

LSError VMContext::SerializeFrames(ParamArchive& archive, GameState& state) {
  ParamArchive list;
  if (archive.IsSaving()) {
    // An empty stack writes no class at all, and the load below takes a missing class for an empty
    // stack.
    if (callStack_.Empty()) return LSOK;
    if (!archive.OpenSubclass("callStack", list)) return archive.OnError(LSNoEntry, "callStack");
    int32_t items = callStack_.Size();
    LSError result = list.SerializeInt("items", items, 0);
    for (int i = 0; i < callStack_.Size() && result == LSOK; ++i) {
      const ItemName name(i);
      ParamArchive frame;
      if (!list.OpenSubclass(name.text, frame, true)) return list.OnError(LSNoEntry, name.text);
      // The frame itself has to write "typeName" and "parent": nothing here does, and the first
      // load pass reads both before it has an object to load.
      result = callStack_[i]->Serialize(frame);
      list.CloseSubclass(frame);
    }
    archive.CloseSubclass(list);
    return result;
  }
  if (!archive.OpenSubclass("callStack", list)) {
    // Nothing was saved for an empty call stack.
    return callStack_.Empty() ? LSOK : archive.OnError(LSNoEntry, "callStack");
  }
  if (archive.GetPass() != 1) {
    for (int i = 0; i < callStack_.Size(); ++i) {
      const ItemName name(i);
      ParamArchive frame;
      if (!list.OpenSubclass(name.text, frame)) return list.OnError(LSNoEntry, name.text);
      const LSError result = callStack_[i]->Serialize(frame);
      if (result != LSOK) return result;
    }
    return LSOK;
  }
  int count = 0;
  LSError result = ReadCount(list, kMaxCallStackDepth, count);
  if (result != LSOK) return result;
  for (int i = 0; i < count; ++i) {
    const ItemName name(i);
    ParamArchive frame;
    if (!list.OpenSubclass(name.text, frame)) return list.OnError(LSNoEntry, name.text);
    RString typeName;
    // For the bottom frame i - 1 is -1, so it has to say -1; frame 3 has to say 2.
    int32_t parent = -1;
    result = frame.SerializeString("typeName", typeName, 0);
    if (result == LSOK) result = frame.SerializeInt("parent", parent, 0);
    if (result != LSOK) return result;
    // Each frame hangs on the one below it, and on nothing else.
    if (parent != i - 1) {
      const LSError error = frame.OnError(LSStructure, "parent");
      LstF("Saved script state dropped: frame %d names frame %d as its parent", i,
           static_cast<int>(parent));
      return error;
    }
    const CallStackItemFactory factory = state.FindCallStackItemKind(typeName.CStr());
    if (factory == nullptr) {
      // Without the frame the ones above it cannot run as saved.
      LstF("Unknown call stack item type: %s", typeName.CStr());
      return frame.OnError(LSStructure, "typeName");
    }
    // Frames are added from the bottom up, so the parent already stands in the stack and its
    // variables can be given to the new frame.
    CallStackItem* const parentItem = i > 0 ? callStack_[i - 1].Get() : nullptr;
    Ref<CallStackItem> item =
        factory(parentItem, parentItem != nullptr ? &parentItem->Variables() : nullptr);
    if (item.IsNull()) return frame.OnError(LSStructure, "typeName");
    item->Variables().SetSerializes(serialize_);
    // The frame joins the stack before it loads, so that it can find its index there. If its load
    // fails it stays until Serialize clears the stack.
    callStack_.Add(item);
    result = item->Serialize(frame);
    if (result != LSOK) return result;
  }
  return LSOK;
}

LSError VMContext::SerializeValues(ParamArchive& archive) {
  ParamArchive list;
  if (archive.IsSaving()) {
    if (values_.Empty()) return LSOK;
    if (!archive.OpenSubclass("stack", list)) return archive.OnError(LSNoEntry, "stack");
    int32_t items = values_.Size();
    LSError result = list.SerializeInt("items", items, 0);
    for (int i = 0; i < values_.Size() && result == LSOK; ++i) {
      const ItemName name(i);
      ParamArchive value;
      if (!list.OpenSubclass(name.text, value, true)) return list.OnError(LSNoEntry, name.text);
      result = values_[i].Serialize(value);
      list.CloseSubclass(value);
    }
    archive.CloseSubclass(list);
    return result;
  }
  if (!archive.OpenSubclass("stack", list)) {
    return values_.Empty() ? LSOK : archive.OnError(LSNoEntry, "stack");
  }
  int count = values_.Size();
  if (archive.GetPass() == 1) {
    const LSError result = ReadCount(list, kMaxValueStackDepth, count);
    if (result != LSOK) return result;
    // Resize makes empty values for the loop to load into. A later pass skips this and keeps the
    // count the first one set.
    values_.Resize(count);
  }
  for (int i = 0; i < count; ++i) {
    const ItemName name(i);
    ParamArchive value;
    if (!list.OpenSubclass(name.text, value)) return list.OnError(LSNoEntry, name.text);
    const LSError result = values_[i].Serialize(value);
    if (result != LSOK) return result;
  }
  return LSOK;
}
