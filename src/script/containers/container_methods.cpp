/*
 * Connects the script methods of arrays, sets and maps to native code. A handler checks the
 * receiver's kind, turns the argument cells into plain values, makes the matching virtual call on
 * BaseScriptedArray or BaseScriptedMap and stores the answer in the result record. Frequent
 * methods also have a leaf form, which either completes the call or answers false with nothing
 * done, leaving it to the handler. The Register functions attach both forms to a generic class
 * from a binding table; arrays and sets share one table, maps have their own.
 */
#include "src/script/containers/container_methods.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "src/script/containers/container_instances.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn {
namespace {

ScriptContext* Context() {
  return ScriptContext::Current();
}

// arguments[n] is the address of a cell, not the value; copying the bytes reads it without
// assuming the cell's type or alignment.
int32_t IntArg(void** arguments, int n) {
  int32_t value = 0;
  std::memcpy(&value, arguments[n], sizeof value);
  return value;
}

// The instance a class argument names: a strong reference to a managed
// class arrives as its tracker.
Instance* InstanceArg(void** arguments, int n) {
  void* value = nullptr;
  std::memcpy(&value, arguments[n], sizeof value);
  ScriptContext* context = Context();
  // The pointer in the cell does not show whether it is an instance or a tracker, so the declared
  // type of argument n has to decide.
  const Variable* declared =
      context != nullptr ? context->GetNativeArgType(static_cast<uint32_t>(n)) : nullptr;
  // Null stays null, and with no declared type the value is taken as a bare instance pointer.
  // Reading a tracker that way would treat its memory as an Instance.
  if (value == nullptr || declared == nullptr || !VarType::IsStrongClassRef(*declared)) {
    return static_cast<Instance*>(value);
  }
  return static_cast<WeakPtrTracker*>(value)->TargetInstance();
}

// The value cell of argument n as the operations read it: a managed
// instance is handed over as its instance pointer, kept in scratch. Only a
// container of class references can be handed a tracker.
const void* CellArg(void** arguments, int n, Instance*& scratch, bool classCells) {
  // For plain elements the cell is already in the form the operations read, so the context lookup
  // is saved.
  if (!classCells) return arguments[n];
  ScriptContext* context = Context();
  const Variable* declared =
      context != nullptr ? context->GetNativeArgType(static_cast<uint32_t>(n)) : nullptr;
  if (declared == nullptr || !VarType::IsStrongClassRef(*declared)) return arguments[n];
  // The result may now point at scratch, so the caller's variable must outlive the container call,
  // and two arguments of one call need two separate variables.
  scratch = InstanceArg(arguments, n);
  return &scratch;
}

// Kept out of line so that only the short check is inlined into each handler.
[[gnu::noinline]] void ReportNoReceiver() {
  if (ScriptContext* context = Context()) context->VMError("NULL pointer to instance");
}

// Every method call checks its receiver: kept small enough to be inlined.
template <typename Container>
inline Container* Receiver(Instance* receiver) {
  // NativeKindTag is final in each container base, so an equal tag proves the static_cast without
  // a dynamic_cast. An object of another kind, such as a map given to ArrayCount, is reported just
  // like a null receiver.
  if (receiver != nullptr && receiver->NativeKindTag() == Container::kKindTag) [[likely]] {
    return static_cast<Container*>(receiver);
  }
  ReportNoReceiver();
  return nullptr;
}

// --- arrays and sets --------------------------------------------------------

using ScriptedArray = BaseScriptedArray;

void ArrayGet(Instance* self, void** arguments, Variable* result) {
  // Receiver runs first, so a bad receiver is reported even when there is no result record;
  // without a record there is nowhere to write the element, and the read is skipped.
  if (ScriptedArray* a = Receiver<ScriptedArray>(self); a != nullptr && result != nullptr)
    a->Get(*result, IntArg(arguments, 0));
}
void ArraySwap(Instance* self, void** arguments, Variable* result) {
  if (ScriptedArray* a = Receiver<ScriptedArray>(self); a != nullptr && result != nullptr) {
    a->Swap(*result, InstanceArg(arguments, 0));
  }
}
void ArrayCopy(Instance* self, void** arguments, Variable* result) {
  if (ScriptedArray* a = Receiver<ScriptedArray>(self)) SetResultInt(result, a->Copy(InstanceArg(arguments, 0)));
}
// The count is the declared element count of the static array passed, never
// more elements than its storage holds: a vector array's record counts
// components (3 per vector) while the container takes whole vectors.
void ArrayInit(Instance* self, void** arguments, Variable* result) {
  ScriptedArray* a = Receiver<ScriptedArray>(self);
  ScriptContext* context = Context();
  const Variable* declared = context != nullptr ? context->GetNativeArgType(0) : nullptr;
  // Anything but a declared static array gives 0 elements and leaves the container as it was. A
  // bad receiver has been reported by Receiver at this point; the other cases add no error here.
  if (a == nullptr || declared == nullptr || !declared->IsStaticArray()) {
    SetResultInt(result, 0);
    return;
  }
  void* elements = nullptr;
  // The cell holds the address of the first element, so it is the pointer that is copied out, not
  // the elements.
  std::memcpy(&elements, arguments[0], sizeof elements);
  const VarType* type = VarType::GetTypeInfo(*declared);
  // Widened to 64 bits before multiplying, so a large count cannot wrap. An unknown type counts as
  // size 0, which makes n 0 below.
  const uint64_t storageBytes =
      static_cast<uint64_t>(declared->ElementCount()) * (type != nullptr ? type->ValueSize() : 0);
  // Whole stored elements only; a remainder is dropped. For 12 components of 4 bytes and a 12-byte
  // vector this gives 48 / 12 = 4.
  const uint64_t fits = storageBytes / a->ElementBytes();
  // The smaller figure wins: the 12 components above give min(12, 4) = 4 vectors, while 10 ints of
  // 4 bytes give min(10, 10) = 10. The declared count is the limit when the stored form is smaller
  // than the declared value.
  const auto n = static_cast<int32_t>(std::min<uint64_t>(declared->ElementCount(), fits));
  SetResultInt(result, a->Init(elements, n));
}
void ArraySet(Instance* self, void** arguments, Variable*) {
  // Lives in this frame because CellArg may return its address, which Set reads during the call.
  Instance* scratch = nullptr;
  if (ScriptedArray* a = Receiver<ScriptedArray>(self))
    a->Set(IntArg(arguments, 0), CellArg(arguments, 1, scratch, a->HoldsClassCells()));
}
void ArrayInsert(Instance* self, void** arguments, Variable* result) {
  Instance* scratch = nullptr;
  if (ScriptedArray* a = Receiver<ScriptedArray>(self))
    SetResultInt(result, a->Insert(CellArg(arguments, 0, scratch, a->HoldsClassCells())));
}
void ArrayInsertAt(Instance* self, void** arguments, Variable* result) {
  Instance* scratch = nullptr;
  if (ScriptedArray* a = Receiver<ScriptedArray>(self)) {
    // The value comes first and the index second, the reverse of ArraySet.
    SetResultInt(result, a->InsertAt(CellArg(arguments, 0, scratch, a->HoldsClassCells()),
                                     IntArg(arguments, 1)));
  }
}
void ArrayFind(Instance* self, void** arguments, Variable* result) {
  Instance* scratch = nullptr;
  if (ScriptedArray* a = Receiver<ScriptedArray>(self); a != nullptr && result != nullptr) {
    a->Find(*result, CellArg(arguments, 0, scratch, a->HoldsClassCells()));
  }
}
void ArrayRemove(Instance* self, void** arguments, Variable* result) {
  // The index is passed on as it is; whether the order of the remaining elements is kept depends
  // on the storage, through RemoveBody.
  if (ScriptedArray* a = Receiver<ScriptedArray>(self)) SetResultInt(result, a->Remove(IntArg(arguments, 0)));
}
void ArrayRemoveOrdered(Instance* self, void** arguments, Variable* result) {
  if (ScriptedArray* a = Receiver<ScriptedArray>(self))
    SetResultInt(result, a->RemoveOrdered(IntArg(arguments, 0)));
}
void ArrayCount(Instance* self, void**, Variable* result) {
  if (ScriptedArray* a = Receiver<ScriptedArray>(self)) SetResultInt(result, a->Count());
}
void ArrayClear(Instance* self, void**, Variable*) {
  if (ScriptedArray* a = Receiver<ScriptedArray>(self)) a->Clear();
}

// --- maps -------------------------------------------------------------------

using Map = BaseScriptedMap;

void MapCopy(Instance* self, void** arguments, Variable* result) {
  if (Map* m = Receiver<Map>(self)) SetResultInt(result, m->Copy(InstanceArg(arguments, 0)));
}
void MapGet(Instance* self, void** arguments, Variable* result) {
  Instance* scratch = nullptr;
  if (Map* m = Receiver<Map>(self); m != nullptr && result != nullptr) {
    m->Get(*result, CellArg(arguments, 0, scratch, m->HoldsClassCells()));
  }
}
void MapGetElement(Instance* self, void** arguments, Variable* result) {
  if (Map* m = Receiver<Map>(self); m != nullptr && result != nullptr) {
    m->GetElement(*result, IntArg(arguments, 0));
  }
}
void MapGetKey(Instance* self, void** arguments, Variable* result) {
  if (Map* m = Receiver<Map>(self); m != nullptr && result != nullptr)
    m->GetKey(*result, IntArg(arguments, 0));
}
void MapSet(Instance* self, void** arguments, Variable*) {
  // Key and value each need their own variable: with a shared one, both cells would point at
  // whichever instance was converted last.
  Instance* key = nullptr;
  Instance* value = nullptr;
  // HoldsClassCells is true when either side is a class, so CellArg also looks at each argument's
  // declared type. In a map from string to a class, the string key's cell is returned untouched.
  if (Map* m = Receiver<Map>(self))
    m->Set(CellArg(arguments, 0, key, m->HoldsClassCells()),
           CellArg(arguments, 1, value, m->HoldsClassCells()));
}
void MapInsert(Instance* self, void** arguments, Variable* result) {
  Instance* key = nullptr;
  Instance* value = nullptr;
  if (Map* m = Receiver<Map>(self)) {
    // Insert's bool becomes the script's number: 1 for a new key, 0 when the key was present and
    // the map is unchanged.
    SetResultInt(result, m->Insert(CellArg(arguments, 0, key, m->HoldsClassCells()),
                                   CellArg(arguments, 1, value, m->HoldsClassCells()))
                             ? 1
                             : 0);
  }
}
void MapRemove(Instance* self, void** arguments, Variable*) {
  Instance* scratch = nullptr;
  // The count of used entries that Remove returns is dropped here, as in MapRemoveElement; the
  // array removals pass theirs to the script.
  if (Map* m = Receiver<Map>(self)) m->Remove(CellArg(arguments, 0, scratch, m->HoldsClassCells()));
}
void MapRemoveElement(Instance* self, void** arguments, Variable*) {
  if (Map* m = Receiver<Map>(self)) m->RemoveElement(IntArg(arguments, 0));
}
void MapCount(Instance* self, void**, Variable* result) {
  if (Map* m = Receiver<Map>(self)) SetResultInt(result, m->Count());
}
void MapClear(Instance* self, void**, Variable*) {
  if (Map* m = Receiver<Map>(self)) m->Clear();
}
void MapContains(Instance* self, void** arguments, Variable* result) {
  Instance* scratch = nullptr;
  if (Map* m = Receiver<Map>(self); m != nullptr && result != nullptr) {
    m->Contains(*result, CellArg(arguments, 0, scratch, m->HoldsClassCells()));
  }
}
void MapBegin(Instance* self, void**, Variable* result) {
  // Iterators are unsigned table positions but travel through scripts as ints; the cast keeps the
  // bits, and MapNext and the iterator reads cast them back.
  if (Map* m = Receiver<Map>(self)) SetResultInt(result, static_cast<int32_t>(m->Begin()));
}
void MapEnd(Instance* self, void**, Variable* result) {
  if (Map* m = Receiver<Map>(self)) SetResultInt(result, static_cast<int32_t>(m->End()));
}
void MapNext(Instance* self, void** arguments, Variable* result) {
  if (Map* m = Receiver<Map>(self)) {
    // A negative script value turns into a very large position: -1 arrives as 4294967295, not as a
    // step backwards.
    SetResultInt(result,
                 static_cast<int32_t>(m->Next(static_cast<uint32_t>(IntArg(arguments, 0)))));
  }
}
void MapGetIteratorElement(Instance* self, void** arguments, Variable* result) {
  if (Map* m = Receiver<Map>(self); m != nullptr && result != nullptr) {
    m->GetIteratorElement(*result, static_cast<uint32_t>(IntArg(arguments, 0)));
  }
}
void MapGetIteratorKey(Instance* self, void** arguments, Variable* result) {
  if (Map* m = Receiver<Map>(self); m != nullptr && result != nullptr) {
    m->GetIteratorKey(*result, static_cast<uint32_t>(IntArg(arguments, 0)));
  }
}

// --- frameless forms ---------------------------------------------------------
// The commonest calls, run without the handler's frame when they cannot
// fail: a receiver of the container's kind, a result record, elements of no
// class kind (whose references arrive as trackers and whose release can run
// script code) and, for a read by index, an index inside the elements.
// Anything else answers false untouched and goes through the handler above.
// The calls a loop makes per element are one virtual call of the container,
// which does its whole work inline.

template <typename Container>
inline Container* LeafReceiver(Instance* receiver, const Variable* result) {
  // Unlike Receiver this stays silent, because the handler that runs after a false answer reports
  // the error; doing it here too would report it twice. The null tests must precede the virtual
  // call on receiver.
  if (receiver == nullptr || result == nullptr ||
      receiver->NativeKindTag() != Container::kKindTag) {
    return nullptr;
  }
  return static_cast<Container*>(receiver);
}

// For leaves that call an ordinary operation, such as Count, Find, Begin or End, which has no
// refusal of its own. Leaves that call a Quick or Try form use LeafReceiver, since those forms
// turn class elements away themselves.
template <typename Container>
inline Container* PlainReceiver(Instance* receiver, const Variable* result) {
  Container* container = LeafReceiver<Container>(receiver, result);
  return container != nullptr && !container->HoldsClassCells() ? container : nullptr;
}

bool ArrayCountLeaf(Instance* self, void**, Variable* result) {
  ScriptedArray* a = PlainReceiver<ScriptedArray>(self, result);
  if (a == nullptr) return false;
  // result is known to be non-null here, so the value is stored directly.
  result->value.i = a->Count();
  return true;
}
bool ArrayGetLeaf(Instance* self, void** arguments, Variable* result) {
  ScriptedArray* a = LeafReceiver<ScriptedArray>(self, result);
  // Index 5 in an array of 3 makes QuickGet answer false; ArrayGet then repeats the call through
  // Get, which reports the error.
  return a != nullptr && a->QuickGet(*result, IntArg(arguments, 0));
}
bool ArrayInsertLeaf(Instance* self, void** arguments, Variable* result) {
  ScriptedArray* a = LeafReceiver<ScriptedArray>(self, result);
  // The raw cell is passed without CellArg, which works because QuickInsert refuses class elements
  // before reading it.
  return a != nullptr && a->QuickInsert(*result, arguments[0]);
}
bool ArrayFindLeaf(Instance* self, void** arguments, Variable* result) {
  ScriptedArray* a = PlainReceiver<ScriptedArray>(self, result);
  if (a == nullptr) return false;
  // PlainReceiver has ruled out class elements, so the raw cell cannot hold a tracker and needs no
  // conversion.
  a->Find(*result, arguments[0]);
  return true;
}
bool MapCountLeaf(Instance* self, void**, Variable* result) {
  Map* m = PlainReceiver<Map>(self, result);
  if (m == nullptr) return false;
  result->value.i = m->Count();
  return true;
}
bool MapGetLeaf(Instance* self, void** arguments, Variable* result) {
  Map* m = LeafReceiver<Map>(self, result);
  // An absent key is no reason to answer false: the value kind's default is a normal result of
  // Get.
  return m != nullptr && m->QuickGet(*result, arguments[0]);
}
bool MapContainsLeaf(Instance* self, void** arguments, Variable* result) {
  Map* m = LeafReceiver<Map>(self, result);
  return m != nullptr && m->QuickContains(*result, arguments[0]);
}
// The bool tells whether the call was dealt with, not whether a key was added. False sends the
// call on to MapInsert, so it must mean that the map has not been touched.
bool MapInsertLeaf(Instance* self, void** arguments, Variable* result) {
  Map* m = LeafReceiver<Map>(self, result);
  return m != nullptr && m->QuickInsert(*result, arguments[0], arguments[1]);
}
bool MapBeginLeaf(Instance* self, void**, Variable* result) {
  Map* m = PlainReceiver<Map>(self, result);
  if (m == nullptr) return false;
  result->value.i = static_cast<int32_t>(m->Begin());
  return true;
}
bool MapEndLeaf(Instance* self, void**, Variable* result) {
  Map* m = PlainReceiver<Map>(self, result);
  if (m == nullptr) return false;
  // This is the entry table's capacity, not the element count, so a script must compare iterators
  // with it and not use it as a size.
  result->value.i = static_cast<int32_t>(m->End());
  return true;
}
bool MapNextLeaf(Instance* self, void** arguments, Variable* result) {
  Map* m = LeafReceiver<Map>(self, result);
  // An iterator at or past the end answers false, so that MapNext makes the call and Next raises
  // "Invalid iterator."
  return m != nullptr && m->QuickNext(*result, static_cast<uint32_t>(IntArg(arguments, 0)));
}
bool MapGetIteratorElementLeaf(Instance* self, void** arguments, Variable* result) {
  Map* m = LeafReceiver<Map>(self, result);
  // A position that holds no used entry also answers false, and MapGetIteratorElement then deals
  // with it.
  return m != nullptr &&
         m->TryIteratorElement(*result, static_cast<uint32_t>(IntArg(arguments, 0)));
}
bool MapGetIteratorKeyLeaf(Instance* self, void** arguments, Variable* result) {
  Map* m = LeafReceiver<Map>(self, result);
  return m != nullptr && m->TryIteratorKey(*result, static_cast<uint32_t>(IntArg(arguments, 0)));
}

using Handler = void (*)(Instance*, void**, Variable*);
using Leaf = bool (*)(Instance*, void**, Variable*);
// One script method: the name it is called by, the handler that can take any call, and an optional
// leaf tried for the cheap cases.
struct Binding {
  const char* name;
  Handler handler;
  // Rows that name no leaf keep null here and are served by their handler alone.
  Leaf leaf = nullptr;
};

// "Get" is bound twice, as the engine always did; the second changes nothing.
constexpr Binding kArrayBindings[] = {
    {"Get", &ArrayGet, &ArrayGetLeaf},
    {"Swap", &ArraySwap},
    {"Copy", &ArrayCopy},
    {"Init", &ArrayInit},
    {"Get", &ArrayGet, &ArrayGetLeaf},
    {"Set", &ArraySet},
    {"Insert", &ArrayInsert, &ArrayInsertLeaf},
    {"InsertAt", &ArrayInsertAt},
    {"Find", &ArrayFind, &ArrayFindLeaf},
    {"Remove", &ArrayRemove},
    {"RemoveOrdered", &ArrayRemoveOrdered},
    {"Count", &ArrayCount, &ArrayCountLeaf},
    {"Clear", &ArrayClear},
};

// Get, Insert, Count and other names also occur in the array table, but the rows here must name
// the Map handlers: an array handler would reject a map receiver by its kind tag.
constexpr Binding kMapBindings[] = {
    {"Copy", &MapCopy},
    {"Get", &MapGet, &MapGetLeaf},
    {"GetElement", &MapGetElement},
    {"GetKey", &MapGetKey},
    {"Set", &MapSet},
    {"Insert", &MapInsert, &MapInsertLeaf},
    {"Remove", &MapRemove},
    {"RemoveElement", &MapRemoveElement},
    {"Count", &MapCount, &MapCountLeaf},
    {"Clear", &MapClear},
    {"Contains", &MapContains, &MapContainsLeaf},
    {"Begin", &MapBegin, &MapBeginLeaf},
    {"End", &MapEnd, &MapEndLeaf},
    {"Next", &MapNext, &MapNextLeaf},
    {"GetIteratorElement", &MapGetIteratorElement, &MapGetIteratorElementLeaf},
    {"GetIteratorKey", &MapGetIteratorKey, &MapGetIteratorKeyLeaf},
};

// N is taken from the table itself, so a new row needs no count to be changed elsewhere.
template <size_t N>
void Bind(ScriptContext& context, TemplatedClass& generic, const Binding (&bindings)[N]) {
  for (const Binding& binding : bindings) {
    FunctionRecord* const bound =
        context.RegisterInternalMethod(generic, binding.name, binding.handler, true);
    // The leaf is not an argument of the registration, so it is stored in the returned record
    // afterwards; a method that yields no record is passed over and the loop goes on.
    if (bound != nullptr) bound->leaf = binding.leaf;
  }
}

}  // namespace

void RegisterArrayMethods(ScriptContext& context, TemplatedClass& generic) {
  Bind(context, generic, kArrayBindings);
}

// Sets take the array table because both kinds are BaseScriptedArray objects with the same kind
// tag. Where they differ, the virtual call reaches the storage's own body: Insert ends in Append
// for an array and in SetInsert for a set.
void RegisterSetMethods(ScriptContext& context, TemplatedClass& generic) {
  Bind(context, generic, kArrayBindings);
}

// The generic class passed in must be the one for maps, since every handler in this table accepts
// only receivers with the map kind tag.
void RegisterMapMethods(ScriptContext& context, TemplatedClass& generic) {
  Bind(context, generic, kMapBindings);
}

}  // namespace zrn
