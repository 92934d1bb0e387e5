/*
 * Turns script values into a stream of items and back, guided by their declared types.
 * SerializeContainer enters at WriteValue and SerializeValue at ReadValue; both branch on kind and
 * container form and recurse through instances, containers and static arrays. Instances are stored
 * as a member count and values without names, so writer and reader must walk the same members in
 * the same order, and a count of -1 stands for null. While container entries are read, the
 * instances stored below them are noted in entryReads_, so that an entry the container does not
 * take can give them back.
 */
#include "src/script/vm/script_serializer.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_variants.h"
#include "src/script/vm/script_context.h"

namespace zrn {

// Counts nesting in its constructor and destructor, so each way out of WriteInstance and
// ReadInstance restores depth_. The level is counted before TooDeep is asked, which lets exactly
// kMaxDepth nested levels through. Without a bound, an object that refers to itself would recurse
// in WriteInstance without end.
class ScriptSerializer::DepthGuard {
 public:
  explicit DepthGuard(ScriptSerializer& owner) : owner_(owner) { ++owner_.depth_; }
  ~DepthGuard() { --owner_.depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool TooDeep() const { return owner_.depth_ > kMaxDepth; }

 private:
  ScriptSerializer& owner_;
};

namespace {

enum class Form { kNone, kArray, kSet, kMap, kInstance };

// Starts at the class itself and follows its bases, so a script class derived from "array" is
// found as well as the array class.
bool HasNamedBase(const Class& cls, const char* name) {
  for (const Class* link = &cls; link != nullptr; link = link->BaseClass()) {
    if (link->Name() != nullptr && std::strcmp(link->Name(), name) == 0) return true;
  }
  return false;
}

// Writer and reader both choose the layout by this answer, so it must be the same for a class on
// both sides. The container forms carry elements only; members that a class derived from a
// container adds are not part of them.
Form FormOf(const Class& cls) {
  if (HasNamedBase(cls, "array")) return Form::kArray;
  if (HasNamedBase(cls, "set")) return Form::kSet;
  if (HasNamedBase(cls, "map")) return Form::kMap;
  return Form::kInstance;
}

// The element (or key and value) types of a container class: the template
// arguments of the nearest templated class of its chain.
struct ElementTypes {
  VarType* first = nullptr;
  VarType* second = nullptr;
};

ElementTypes ElementTypesOf(const Class& cls) {
  for (const Class* link = &cls; link != nullptr; link = link->BaseClass()) {
    const auto* templated = dynamic_cast<const TemplatedClass*>(link);
    // Links without template arguments are passed over: for a plain class derived from an array of
    // int, the int is found one link up.
    if (templated == nullptr || templated->arguments.empty()) continue;
    ElementTypes types{templated->arguments[0], nullptr};
    if (templated->arguments.size() > 1) types.second = templated->arguments[1];
    return types;
  }
  return {};
}

// Element kinds that have an item form.
bool HasItemForm(const VarType* type, bool allowVector) {
  const std::optional<ElementVariant> variant = ElementVariantOf(type);
  if (!variant) return false;
  switch (*variant) {
    case ElementVariant::kInt:
    case ElementVariant::kFloat:
    case ElementVariant::kString:
    case ElementVariant::kClass:
    case ElementVariant::kManaged:
      return true;
    // Arrays and map values allow vectors; sets do not.
    case ElementVariant::kVector:
      return allowVector;
    case ElementVariant::kTypename:
      return false;
  }
  return false;
}

// Floats and vectors are no keys. The kinds accepted here correspond to the four key traits
// WriteMap tries, so a new key kind needs a change in both places.
bool IsKeyForm(const VarType* type) {
  const std::optional<ElementVariant> variant = ElementVariantOf(type);
  return variant && (*variant == ElementVariant::kInt || *variant == ElementVariant::kString ||
                     *variant == ElementVariant::kClass || *variant == ElementVariant::kManaged);
}

// Prefers the context that owns the type and falls back to the current one, also for a null type,
// so callers may pass on a failed type lookup. The result can still be null.
ScriptContext* ContextOf(const VarType* type) {
  if (type != nullptr && type->Module() != nullptr && type->Module()->Context() != nullptr) {
    return type->Module()->Context();
  }
  return ScriptContext::Current();
}

// WriteInstance and ReadInstance both ask this. A skipped member takes no room in the stream, so
// an answer that differed between the two sides would shift each value after it.
bool IsNonSerialized(const MemberVariable& member) {
  for (const Attribute& attribute : member.attributes) {
    if (attribute.name != nullptr && std::strcmp(attribute.name, "NonSerialized") == 0) {
      return true;
    }
  }
  return false;
}

bool IsStaticArrayForm(const Variable& variable) {
  if (!variable.IsStaticArray() || variable.ElementCount() == 0) return false;
  // A lone vector is flagged as an array of its three floats.
  return variable.Kind() != kKindVector || variable.dim2 > 1;
}

// A class-reference cell: the instance, through the tracker for a counted one.
Instance* ReferencedInstance(const Variable& variable, const void* cell) {
  void* value = nullptr;
  std::memcpy(&value, cell, sizeof(value));
  if (value == nullptr || !VarType::IsStrongClassRef(variable))
    return static_cast<Instance*>(value);
  WeakPtrBase* target = static_cast<WeakPtrTracker*>(value)->Target();
  return target == nullptr ? nullptr : dynamic_cast<Instance*>(target);
}

// Has to mirror ReferencedInstance: a strong cell holds a tracker, any other cell the instance
// pointer itself.
void StoreReference(const Variable& variable, void* cell, Instance* instance) {
  if (!VarType::IsStrongClassRef(variable)) {
    std::memcpy(cell, &instance, sizeof(instance));
    return;
  }
  auto** tracker = static_cast<WeakPtrTracker**>(cell);
  WeakPtrTracker::Get(*tracker, WeakAnchorOf(instance));
}

// A script value cell as container operations take it.
struct ValueCell {
  // Holds an int, a float or a pointer, and its address is what Insert receives. For vectors and
  // strings the pointer leads back into xyz or text of the same object, so a cell must neither be
  // copied nor go away between ReadItem and Insert.
  uint64_t word = 0;
  float xyz[3] = {};
  std::string text;
  // The instance a class item was read into, also when the read failed.
  Instance* created = nullptr;

  // Sets four of the eight bytes; the others keep the zero they were initialised with.
  void SetInt(int32_t value) { std::memcpy(&word, &value, sizeof(value)); }
  void SetFloat(float value) { std::memcpy(&word, &value, sizeof(value)); }
  void SetPointer(const void* pointer) { std::memcpy(&word, &pointer, sizeof(pointer)); }
  const void* Address() const { return &word; }
};

// A reference whose holder (an instance, or the module for a global) gives
// its target back when it goes; a frame gives back no local's target.
bool IsOwningReference(const Variable& variable) {
  // One comparison tests that autoptr is set and the other three flags are clear: an autoptr local
  // yields kVarAutoptr | kVarLocal, which differs from kVarAutoptr, so it does not own.
  return variable.Kind() == kKindClass &&
         (variable.flags & (kVarAutoptr | kVarStatic | kVarConst | kVarLocal)) == kVarAutoptr;
}

// The value an owning cell of type lost, unless it is gone already (asked
// before the value is touched).
void GiveBackReplaced(Instance* replaced, const VarType& type) {
  if (replaced == nullptr) return;
  ScriptContext* context = ContextOf(&type);
  if (context != nullptr && context->IsLiveInstance(replaced)) replaced->Release();
}

}  // namespace

// Undo record for one container entry. mark_ is the length of entryReads_ when the scope opens, so
// whatever lies past it was read for this entry. Scopes nest like a stack: when an inner entry is
// kept, its notes stay in the list, and an outer entry that fails later still gives those
// instances back.
class ScriptSerializer::EntryScope {
 public:
  explicit EntryScope(ScriptSerializer& owner)
      : owner_(owner), mark_(owner.entryReads_.size()) {
    // NoteStored looks at this count to tell whether some entry could still need its note.
    ++owner_.openEntries_;
  }
  ~EntryScope() {
    --owner_.openEntries_;
    if (!kept_) GiveBack();
    // Outside every entry nothing gives them back any more: what was kept
    // belongs to the values read.
    if (owner_.openEntries_ == 0) owner_.entryReads_.resize(mark_);
  }
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;

  // The instance an item of the entry was read into, held by the container.
  void AddItem(Instance* instance) {
    // Null means that the item created no instance, or that it was only a reference to one, so
    // there is nothing to undo.
    if (instance != nullptr) {
      owner_.entryReads_.push_back({instance, ContextOf(instance->GetClass()), false});
    }
  }
  // The container took the entry.
  void Keep() { kept_ = true; }

 private:
  // Holders go before what they hold (each was noted after its contents),
  // so a destructor that deletes what its instance refers to finds it still
  // there; what such a destructor gave back is no longer live and is left.
  void GiveBack() {
    // The range is copied and cut off the list before the first Release, so nothing a destructor
    // sets off can change the range being walked.
    const std::vector<EntryRead> reads(owner_.entryReads_.begin() + static_cast<ptrdiff_t>(mark_),
                                       owner_.entryReads_.end());
    owner_.entryReads_.resize(mark_);
    for (auto read = reads.rbegin(); read != reads.rend(); ++read) {
      // An owned instance is left to its holder, which gives it back itself; releasing it here too
      // would do so twice. Without a context its liveness cannot be asked, so it is left alone.
      if (read->owned || read->context == nullptr) continue;
      if (read->context->IsLiveInstance(read->instance)) read->instance->Release();
    }
  }

  ScriptSerializer& owner_;
  const size_t mark_;
  bool kept_ = false;
};

// Called after a newly read instance went into a member or array cell. Outside every entry there
// is nothing to undo, so nothing is noted. Cells of static arrays count as not owned whatever
// their flags, which makes GiveBack release their instances itself.
void ScriptSerializer::NoteStored(Instance* instance, const Variable& variable,
                                  bool staticArrayCell) {
  if (openEntries_ == 0 || instance == nullptr) return;
  const bool owned = !staticArrayCell && IsOwningReference(variable);
  entryReads_.push_back({instance, ContextOf(instance->GetClass()), owned});
}

// Starts without a class and attaches itself to the script class "Serializer" when a current
// context has one. attachedTo_ is set only after the attaching, so the destructor detaches exactly
// when that happened, and from the same context even if another is current by then.
ScriptSerializer::ScriptSerializer() : Instance(InstanceNoClass) {
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr) return;
  Class* cls = context->FindClass("Serializer", true);
  if (cls == nullptr) return;
  context->AttachInstance(*this, *cls);
  attachedTo_ = context;
}

ScriptSerializer::~ScriptSerializer() {
  if (attachedTo_ != nullptr) attachedTo_->DetachInstance(*this);
}

// Serves the reading direction only; a serializer that is not reading answers 0 and leaves the
// argument alone. The argument arrives as an untyped cell, so its declared type is taken from the
// context's record of the running native call.
bool ScriptSerializer::SerializeValue(void** arguments, Variable* result) {
  bool ok = false;
  if (IsReading()) {
    ScriptContext* context = ScriptContext::Current();
    const Variable* declared = context != nullptr ? context->GetNativeArgType(0) : nullptr;
    ok = declared != nullptr && arguments != nullptr && ReadValue(arguments[0], *declared);
  }
  if (result != nullptr) result->value.i = ok ? 1 : 0;
  return ok;
}

// The writing counterpart of SerializeValue, with the same lookup of the declared type. Any value
// goes through it, not just containers, since WriteValue branches on the kind.
bool ScriptSerializer::SerializeContainer(void** arguments, Variable* result) {
  bool ok = false;
  if (IsWriting()) {
    ScriptContext* context = ScriptContext::Current();
    const Variable* declared = context != nullptr ? context->GetNativeArgType(0) : nullptr;
    ok = declared != nullptr && arguments != nullptr && WriteValue(arguments[0], *declared);
  }
  if (result != nullptr) result->value.i = ok ? 1 : 0;
  return ok;
}

// ---- writing ----

namespace {

// Writes the elements of storage (a BaseArray of trait) when container holds
// one; false when it does not.
template <typename Trait, typename WriteOne>
bool WriteElements(ScriptSerializer& out, Instance& container, bool& ok, WriteOne write) {
  // The cast finds out which storage the container really has. On a mismatch nothing has been
  // written yet, so the caller can try the next trait.
  auto* storage = dynamic_cast<BaseArray<Trait>*>(&container);
  if (storage == nullptr) return false;
  ok = out.WriteInt(storage->Count()) && ok;
  // write stands left of && so that it runs even after a failure, and the attempted items still
  // match the count. The same order is used for the other loops that gather ok.
  for (int32_t n = 0; n < storage->Count(); ++n) ok = write(storage->Items()[n]) && ok;
  return true;
}

}  // namespace

// Arrays and sets share the element forms; sets have no vector elements.
namespace {
// A null container and an element type without an item form are both written as -1, so the reader
// sees null for either. Each path out closes the BeginWrite with an EndWrite.
bool WriteSequence(ScriptSerializer& out, Instance* container, Class& cls, bool allowVector) {
  const ElementTypes types = ElementTypesOf(cls);
  out.BeginWrite();
  bool ok = true;
  if (container == nullptr || !HasItemForm(types.first, allowVector)) {
    ok = out.WriteInt(-1);
    out.EndWrite();
    return ok;
  }
  // Stays null for elements that are no classes; only the two instance writers below dereference
  // it.
  auto* elementClass =
      types.first->Kind() == kKindClass ? static_cast<Class*>(types.first) : nullptr;
  // The chain stops at the first trait whose storage matches. Its result says only that a match
  // was found; whether the writing succeeded is gathered in ok.
  const bool written =
      WriteElements<IntTrait>(out, *container, ok, [&](int32_t v) { return out.WriteInt(v); }) ||
      WriteElements<FloatTrait>(out, *container, ok, [&](float v) { return out.WriteFloat(v); }) ||
      WriteElements<VectorTrait>(out, *container, ok,
                                 [&](const Vector3& v) {
                                   const float xyz[3] = {v.x, v.y, v.z};
                                   return out.WriteVector(xyz);
                                 }) ||
      WriteElements<StringTrait>(out, *container, ok,
                                 [&](const char* v) { return out.WriteString(v); }) ||
      WriteElements<InstanceTrait>(
          out, *container, ok, [&](Instance* v) { return out.WriteInstance(v, *elementClass); }) ||
      WriteElements<ManagedInstanceTrait>(out, *container, ok, [&](const WeakInstancePtr& v) {
        return out.WriteInstance(v.Get(), *elementClass);
      });
  // No trait matched, so no count has gone out yet: the null mark keeps the layout complete while
  // the call still reports failure.
  if (!written) ok = out.WriteInt(-1) && false;
  out.EndWrite();
  return ok;
}
}  // namespace

bool ScriptSerializer::WriteArray(Instance* array, Class& cls) {
  return WriteSequence(*this, array, cls, true);
}

bool ScriptSerializer::WriteSet(Instance* set, Class& cls) {
  return WriteSequence(*this, set, cls, false);
}

namespace {

// One key or value item of a map entry by its stored form.
struct MapItemWriter {
  // Overloads select the item form by the type a trait stores, which lets one pair of writers
  // serve each key and value combination. cls is set only for class types and used only by the two
  // instance overloads.
  ScriptSerializer& out;
  Class* cls;
  bool operator()(int32_t v) const { return out.WriteInt(v); }
  bool operator()(float v) const { return out.WriteFloat(v); }
  bool operator()(const Vector3& v) const {
    const float xyz[3] = {v.x, v.y, v.z};
    return out.WriteVector(xyz);
  }
  bool operator()(const char* v) const { return out.WriteString(v); }
  bool operator()(Instance* v) const { return out.WriteInstance(v, *cls); }
  bool operator()(const WeakInstancePtr& v) const { return out.WriteInstance(v.Get(), *cls); }
};

template <typename KeyTrait, typename ValueTrait>
bool WriteMapEntries(Instance& container, const MapItemWriter& key, const MapItemWriter& value,
                     bool& ok) {
  auto* map = dynamic_cast<HashMap<KeyTrait, ValueTrait>*>(&container);
  if (map == nullptr) return false;
  ok = key.out.WriteInt(static_cast<int32_t>(map->Count())) && ok;
  using Map = HashMap<KeyTrait, ValueTrait>;
  // Entries lie scattered over the table, so all slots are visited and the unused ones skipped.
  // The order written is the table's order; the reader rebuilds the map by inserting and does not
  // depend on it.
  for (uint32_t n = 0; n < map->Capacity(); ++n) {
    if (map->StateAt(n) != Map::kUsed) continue;
    const typename Map::Entry& entry = map->Entries()[n];
    ok = key(entry.key) && ok;
    ok = value(entry.value) && ok;
  }
  return true;
}

template <typename KeyTrait>
bool WriteMapWithKey(Instance& container, const MapItemWriter& key, const MapItemWriter& value,
                     bool& ok) {
  // The key trait is fixed here and the six value traits are tried in turn. With the four keys in
  // WriteMap that makes at most 24 casts, ending at the first match.
  return WriteMapEntries<KeyTrait, IntTrait>(container, key, value, ok) ||
         WriteMapEntries<KeyTrait, FloatTrait>(container, key, value, ok) ||
         WriteMapEntries<KeyTrait, VectorTrait>(container, key, value, ok) ||
         WriteMapEntries<KeyTrait, StringTrait>(container, key, value, ok) ||
         WriteMapEntries<KeyTrait, InstanceTrait>(container, key, value, ok) ||
         WriteMapEntries<KeyTrait, ManagedInstanceTrait>(container, key, value, ok);
}

}  // namespace

bool ScriptSerializer::WriteMap(Instance* map, Class& cls) {
  const ElementTypes types = ElementTypesOf(cls);
  BeginWrite();
  bool ok = true;
  // A typename key or value has no item form: such a map is written as null.
  if (map == nullptr || !IsKeyForm(types.first) || !HasItemForm(types.second, true)) {
    ok = WriteInt(-1);
    EndWrite();
    return ok;
  }
  const MapItemWriter key{
      *this, types.first->Kind() == kKindClass ? static_cast<Class*>(types.first) : nullptr};
  const MapItemWriter value{
      *this, types.second->Kind() == kKindClass ? static_cast<Class*>(types.second) : nullptr};
  const bool written = WriteMapWithKey<IntTrait>(*map, key, value, ok) ||
                       WriteMapWithKey<StringTrait>(*map, key, value, ok) ||
                       WriteMapWithKey<InstanceTrait>(*map, key, value, ok) ||
                       WriteMapWithKey<ManagedInstanceTrait>(*map, key, value, ok);
  if (!written) ok = WriteInt(-1) && false;
  EndWrite();
  return ok;
}

bool ScriptSerializer::WriteStaticArray(void* address, const Variable& variable) {
  // For vectors the units are single floats, not vectors, and the reader compares its count with
  // the same figure.
  const uint32_t units = variable.ElementCount();
  bool ok = WriteInt(static_cast<int32_t>(units));
  char* elements = nullptr;
  std::memcpy(&elements, address, sizeof(elements));
  if (elements == nullptr) return false;
  switch (variable.Kind()) {
    case 1:
    case kKindInt:
      for (uint32_t n = 0; n < units; ++n) {
        int32_t value = 0;
        std::memcpy(&value, elements + n * 4, sizeof(value));
        ok = WriteInt(value) && ok;
      }
      return ok;
    case kKindFloat:
      for (uint32_t n = 0; n < units; ++n) {
        float value = 0;
        std::memcpy(&value, elements + n * 4, sizeof(value));
        ok = WriteFloat(value) && ok;
      }
      return ok;
    case kKindVector:
      // Two vectors are six units: n takes the values 0 and 3, which gives two WriteVector calls.
      for (uint32_t n = 0; n + 3 <= units; n += 3) {
        float xyz[3];
        std::memcpy(xyz, elements + n * 4, sizeof(xyz));
        ok = WriteVector(xyz) && ok;
      }
      return ok;
    case kKindString:
      for (uint32_t n = 0; n < units; ++n) {
        const char* text = nullptr;
        std::memcpy(&text, elements + n * sizeof(text), sizeof(text));
        ok = WriteString(text) && ok;
      }
      return ok;
    case kKindClass: {
      auto* cls = static_cast<Class*>(VarType::GetTypeInfo(variable));
      if (cls == nullptr) return false;
      for (uint32_t n = 0; n < units; ++n) {
        // Each cell is a reference like a member's own, so strong ones are resolved through their
        // tracker before writing.
        ok = WriteInstance(ReferencedInstance(variable, elements + n * sizeof(void*)), *cls) && ok;
      }
      return ok;
    }
    default:
      return ok;
  }
}

// Works by the declared class, not by the class the instance really has: members added by a more
// derived class are not written, and a reader that has to create the instance creates the declared
// class.
bool ScriptSerializer::WriteInstance(Instance* instance, Class& cls) {
  DepthGuard depth(*this);
  if (depth.TooDeep()) return false;
  // A container element of a container (or of a static array) keeps its
  // own form: in instance form it would be its member count, 0, and its
  // elements would be lost.
  switch (FormOf(cls)) {
    case Form::kArray:
      return WriteArray(instance, cls);
    case Form::kSet:
      return WriteSet(instance, cls);
    case Form::kMap:
      return WriteMap(instance, cls);
    default:
      break;
  }
  BeginWrite();
  bool ok = true;
  if (instance == nullptr) {
    ok = WriteInt(-1);
  } else {
    const std::vector<MemberVariable*> members = cls.ChainInstanceMembers();
    // Counts all members, including those skipped below, because ReadInstance compares it with the
    // same unfiltered list. With ten members, two of them NonSerialized, a 10 is followed by eight
    // values.
    ok = WriteInt(static_cast<int32_t>(members.size()));
    for (MemberVariable* member : members) {
      if (IsNonSerialized(*member)) continue;
      void* address = ScriptContext::GetVarPtrAtOffset(*instance, member->offset * 4u);
      ok = WriteValue(address, *member) && ok;
    }
  }
  EndWrite();
  return ok;
}

// The type check goes ahead of the value, and ReadValue asks for it at the same place. The static
// array test comes before the switch because an array's cell holds a pointer to its elements,
// which the single-value cases would take for the value.
bool ScriptSerializer::WriteValue(void* address, const Variable& variable) {
  VarType* type = VarType::GetTypeInfo(variable);
  if (!WriteTypeCheck(type)) return false;
  if (IsStaticArrayForm(variable)) return WriteStaticArray(address, variable);
  BeginWrite();
  bool ok = true;
  switch (variable.Kind()) {
    case 1:
    case kKindInt: {
      int32_t value = 0;
      std::memcpy(&value, address, sizeof(value));
      ok = WriteInt(value);
      break;
    }
    case kKindFloat: {
      float value = 0;
      std::memcpy(&value, address, sizeof(value));
      ok = WriteFloat(value);
      break;
    }
    case kKindVector: {
      const float* xyz = nullptr;
      std::memcpy(&xyz, address, sizeof(xyz));
      // The cell holds a pointer to the three floats; when it is null, no vector is written and
      // the value fails.
      ok = xyz != nullptr && WriteVector(xyz);
      break;
    }
    case kKindString: {
      const char* text = nullptr;
      std::memcpy(&text, address, sizeof(text));
      ok = WriteString(text);
      break;
    }
    case kKindClass: {
      if (type == nullptr) {
        ok = false;
        break;
      }
      auto& cls = static_cast<Class&>(*type);
      Instance* instance = ReferencedInstance(variable, address);
      // Containers reached from here do not pass through the DepthGuard themselves; their class
      // elements do, as each of them goes through WriteInstance.
      switch (FormOf(cls)) {
        case Form::kArray:
          ok = WriteArray(instance, cls);
          break;
        case Form::kSet:
          ok = WriteSet(instance, cls);
          break;
        case Form::kMap:
          ok = WriteMap(instance, cls);
          break;
        default:
          ok = WriteInstance(instance, cls);
          break;
      }
      break;
    }
    // Kinds without a form write no value and count as success. ReadValue treats them alike, which
    // keeps both sides in step.
    default:
      break;
  }
  EndWrite();
  return ok;
}

// ---- reading ----

namespace {

// Reads one item of an element, key or value of type into cell; a class
// element is read in instance form into a new instance.
bool ReadItem(ScriptSerializer& in, const VarType& type, ValueCell& cell) {
  switch (type.Kind()) {
    case kKindInt: {
      int32_t value = 0;
      if (!in.ReadInt(&value)) return false;
      cell.SetInt(value);
      return true;
    }
    case kKindFloat: {
      float value = 0;
      if (!in.ReadFloat(&value)) return false;
      cell.SetFloat(value);
      return true;
    }
    case kKindVector:
      if (!in.ReadVector(cell.xyz)) return false;
      cell.SetPointer(cell.xyz);
      return true;
    case kKindString:
      if (!in.ReadString(cell.text)) return false;
      cell.SetPointer(cell.text.c_str());
      return true;
    case kKindClass: {
      Instance* instance = nullptr;
      // The result is dropped on purpose: this call clears what an earlier read may have left, so
      // that the one after ReadInstance speaks for this item alone.
      in.TakeReferenceRead();
      const bool ok =
          in.ReadInstance(instance, const_cast<Class&>(static_cast<const Class&>(type)));
      // Set before ok is looked at, so an instance whose reading failed half way is still handed
      // to the entry and given back. One that came as a reference belongs elsewhere and is not
      // recorded.
      cell.created = in.TakeReferenceRead() ? nullptr : instance;
      if (!ok) return false;
      cell.SetPointer(instance);
      return true;
    }
    default:
      return false;
  }
}

// The count ahead of a container: false when it cannot be read or is
// negative other than the null mark -1.
bool ReadCount(ScriptSerializer& in, int32_t& count) {
  // Lets 0, 5 and -1 through and refuses -2. Callers have to handle -1 before they loop.
  return in.ReadInt(&count) && count >= -1;
}

}  // namespace

// Unlike ReadSet and ReadMap, this fills an array that is already there, so other references to it
// see the new contents. The null mark only clears the caller's pointer; the old array itself is
// not touched here.
bool ScriptSerializer::ReadArray(Instance*& array, Class& cls) {
  int32_t count = 0;
  if (!ReadCount(*this, count)) return false;
  if (count == -1) {
    array = nullptr;
    return true;
  }
  const ElementTypes types = ElementTypesOf(cls);
  // Asked before anything is created or cleared, so an array that exists keeps its elements when
  // the count is refused.
  if (!CountFits(count, types.first, nullptr)) return false;
  auto* existing = dynamic_cast<BaseScriptedArray*>(array);
  if (existing == nullptr) {
    ScriptContext* context = ContextOf(&cls);
    Instance* created = context != nullptr ? context->CreateClassInstance(cls, false) : nullptr;
    existing = dynamic_cast<BaseScriptedArray*>(created);
    if (existing == nullptr) {
      if (created != nullptr) created->Release();
      return false;
    }
    // Handed out before the items are read: if one of them fails, the caller still gets the array
    // with the items that arrived, and can store it.
    array = existing;
  }
  existing->Clear();
  if (!HasItemForm(types.first, true)) return false;
  // Nothing is reserved ahead of the count: the storage grows as items
  // arrive, so a forged count costs no more than the items really present.
  for (int32_t n = 0; n < count; ++n) {
    // One scope per item: a failure gives back only what belongs to the item being read, while the
    // earlier ones stay in the array.
    EntryScope entry(*this);
    ValueCell cell;
    const bool read = ReadItem(*this, *types.first, cell);
    // Must follow ReadItem, which notes the instances inside the item first; GiveBack walks
    // backwards and relies on holders being noted after their contents. It also has to come before
    // the early return, or a failed item would not be given back.
    entry.AddItem(cell.created);
    if (!read) return false;
    const int32_t before = existing->Count();
    existing->Insert(cell.Address());
    // The growth of the count is the sign that Insert took the item; otherwise the scope gives the
    // instance back.
    if (existing->Count() > before) entry.Keep();
  }
  return true;
}

// Always builds a new set and leaves the one passed in alone. The element type and the count are
// checked first, so a refusal creates nothing.
bool ScriptSerializer::ReadSet(Instance*& set, Class& cls) {
  int32_t count = 0;
  if (!ReadCount(*this, count)) return false;
  if (count == -1) {
    set = nullptr;
    return true;
  }
  const ElementTypes types = ElementTypesOf(cls);
  if (!HasItemForm(types.first, false)) return false;
  if (!CountFits(count, types.first, nullptr)) return false;
  ScriptContext* context = ContextOf(&cls);
  Instance* created = context != nullptr ? context->CreateClassInstance(cls, false) : nullptr;
  auto* container = dynamic_cast<BaseScriptedArray*>(created);
  if (container == nullptr) {
    if (created != nullptr) created->Release();
    return false;
  }
  set = container;
  for (int32_t n = 0; n < count; ++n) {
    EntryScope entry(*this);
    ValueCell cell;
    const bool read = ReadItem(*this, *types.first, cell);
    entry.AddItem(cell.created);
    if (!read) return false;
    // A set keeps one of equal elements.
    const int32_t before = container->Count();
    container->Insert(cell.Address());
    // For {7, 7} the second Insert leaves the count at 1, so that entry is not kept and whatever
    // was read for it is given back.
    if (container->Count() > before) entry.Keep();
  }
  return true;
}

bool ScriptSerializer::ReadMap(Instance*& map, Class& cls) {
  int32_t count = 0;
  if (!ReadCount(*this, count)) return false;
  if (count == -1) {
    map = nullptr;
    return true;
  }
  const ElementTypes types = ElementTypesOf(cls);
  if (!IsKeyForm(types.first) || !HasItemForm(types.second, true)) return false;
  if (!CountFits(count, types.first, types.second)) return false;
  ScriptContext* context = ContextOf(&cls);
  Instance* created = context != nullptr ? context->CreateClassInstance(cls, false) : nullptr;
  auto* container = dynamic_cast<BaseScriptedMap*>(created);
  if (container == nullptr) {
    if (created != nullptr) created->Release();
    return false;
  }
  map = container;
  for (int32_t n = 0; n < count; ++n) {
    // Key and value share one scope, so they are kept or given back together: a value that cannot
    // be read takes its key with it.
    EntryScope entry(*this);
    ValueCell key;
    ValueCell value;
    const bool keyRead = ReadItem(*this, *types.first, key);
    entry.AddItem(key.created);
    // After a failed key the value is not read at all; value.created is then still null and
    // AddItem ignores it.
    const bool valueRead = keyRead && ReadItem(*this, *types.second, value);
    entry.AddItem(value.created);
    if (!valueRead) return false;
    // A key read again keeps its first value.
    if (container->Insert(key.Address(), value.Address())) entry.Keep();
  }
  return true;
}

bool ScriptSerializer::ReadStaticArray(void* address, const Variable& variable) {
  int32_t count = 0;
  if (!ReadInt(&count)) return false;
  // The null mark counts as success and leaves the elements as they are, since a static array
  // cannot itself become null.
  if (count == -1) return true;
  const uint32_t units = variable.ElementCount();
  // The storage is fixed, so the count has to match exactly; neither a shorter nor a longer array
  // is accepted.
  if (count < 0 || static_cast<uint32_t>(count) != units) return false;
  char* elements = nullptr;
  std::memcpy(&elements, address, sizeof(elements));
  if (elements == nullptr) return false;
  bool ok = true;
  switch (variable.Kind()) {
    case 1:
    case kKindInt:
      for (uint32_t n = 0; n < units; ++n) {
        int32_t value = 0;
        // An element that cannot be read keeps its old value, and the loop goes on to the next
        // with ok already false.
        if (ReadInt(&value)) {
          std::memcpy(elements + n * 4, &value, sizeof(value));
        } else {
          ok = false;
        }
      }
      return ok;
    case kKindFloat:
      for (uint32_t n = 0; n < units; ++n) {
        float value = 0;
        if (ReadFloat(&value)) {
          std::memcpy(elements + n * 4, &value, sizeof(value));
        } else {
          ok = false;
        }
      }
      return ok;
    case kKindVector:
      for (uint32_t n = 0; n + 3 <= units; n += 3) {
        float xyz[3];
        if (ReadVector(xyz)) {
          std::memcpy(elements + n * 4, xyz, sizeof(xyz));
        } else {
          ok = false;
        }
      }
      return ok;
    case kKindString:
      for (uint32_t n = 0; n < units; ++n) {
        ok = ReadStringValue(elements + n * sizeof(const char*), variable) && ok;
      }
      return ok;
    case kKindClass: {
      auto* cls = static_cast<Class*>(VarType::GetTypeInfo(variable));
      if (cls == nullptr) return false;
      for (uint32_t n = 0; n < units; ++n) {
        char* cell = elements + n * sizeof(void*);
        Instance* current = ReferencedInstance(variable, cell);
        // The present instance is passed in, so ReadInstance can fill it in place. The cell is
        // written only when a different pointer comes back, be it a new instance, a reference or
        // null.
        Instance* instance = current;
        TakeReferenceRead();
        ok = ReadInstance(instance, *cls) && ok;
        const bool reference = TakeReferenceRead();
        if (instance != current) {
          StoreReference(variable, cell, instance);
          if (!reference) NoteStored(instance, variable, true);
        }
      }
      return ok;
    }
    default:
      return ok;
  }
}

// Fills the instance passed in, or creates one of the declared class when it is null. On failure
// the pointer may already name a new, partly filled instance, which is why callers look at it
// whatever the result.
bool ScriptSerializer::ReadInstance(Instance*& instance, Class& cls) {
  DepthGuard depth(*this);
  if (depth.TooDeep()) return false;
  // Read in the form WriteInstance writes a container in.
  switch (FormOf(cls)) {
    case Form::kArray:
      return ReadArray(instance, cls);
    case Form::kSet:
      return ReadSet(instance, cls);
    case Form::kMap:
      return ReadMap(instance, cls);
    default:
      break;
  }
  int32_t count = 0;
  if (!ReadInt(&count)) return false;
  if (count == -1) {
    instance = nullptr;
    return true;
  }
  const std::vector<MemberVariable*> members = cls.ChainInstanceMembers();
  // A count that cannot be this class's fails before anything is created.
  if (count < 0 || static_cast<size_t>(count) != members.size()) {
    if (instance != nullptr) return false;
  }
  if (instance == nullptr) {
    ScriptContext* context = ContextOf(&cls);
    instance = context != nullptr ? context->CreateClassInstance(cls, false) : nullptr;
    if (instance == nullptr) return false;
  }
  if (count < 0 || static_cast<size_t>(count) != members.size()) return false;
  bool ok = true;
  for (MemberVariable* member : members) {
    // The same members are skipped in the same order as in WriteInstance; the stream has no names
    // by which a shift could be noticed.
    if (IsNonSerialized(*member)) continue;
    void* address = ScriptContext::GetVarPtrAtOffset(*instance, member->offset * 4u);
    ok = ReadValue(address, *member) && ok;
  }
  return ok;
}

// Reads into a local string first, so a failed read leaves the cell unchanged. The cell is then
// set through the context rather than by copying a pointer, because text goes away at the return.
bool ScriptSerializer::ReadStringValue(void* address, const Variable& variable) {
  std::string text;
  if (!ReadString(text)) return false;
  ScriptContext* context = ContextOf(VarType::GetTypeInfo(variable));
  if (context == nullptr) return false;
  context->SetString(text.c_str(), &variable, static_cast<const char**>(address), true);
  return true;
}

// Mirrors WriteValue step by step: type check, static array form, then the kind. For class
// references it also settles what happens to the instance the cell held before.
bool ScriptSerializer::ReadValue(void* address, const Variable& variable) {
  VarType* type = VarType::GetTypeInfo(variable);
  if (!ReadTypeCheck(type)) {
    ScriptContext* context = ContextOf(type);
    if (context != nullptr) context->VMError("ScriptSerializer CRC error!");
    return false;
  }
  if (IsStaticArrayForm(variable)) return ReadStaticArray(address, variable);
  switch (variable.Kind()) {
    case 1:
    case kKindInt:
      return ReadInt(static_cast<int32_t*>(address));
    case kKindFloat:
      return ReadFloat(static_cast<float*>(address));
    case kKindVector: {
      float* xyz = nullptr;
      std::memcpy(&xyz, address, sizeof(xyz));
      return xyz != nullptr && ReadVector(xyz);
    }
    case kKindString:
      return ReadStringValue(address, variable);
    case kKindClass: {
      if (type == nullptr) return false;
      auto& cls = static_cast<Class&>(*type);
      Instance* const current = ReferencedInstance(variable, address);
      Instance* instance = current;
      bool ok = false;
      TakeReferenceRead();
      switch (FormOf(cls)) {
        case Form::kArray:
          ok = ReadArray(instance, cls);
          break;
        case Form::kSet:
          ok = ReadSet(instance, cls);
          break;
        case Form::kMap:
          ok = ReadMap(instance, cls);
          break;
        default:
          ok = ReadInstance(instance, cls);
          break;
      }
      const bool reference = TakeReferenceRead();
      // An array or instance filled in place comes back as the same pointer, so the cell and its
      // owner stay as they are. Otherwise the result is stored even when the read failed, so that
      // a partly read instance has a holder.
      if (instance != current) {
        StoreReference(variable, address, instance);
        if (!reference) NoteStored(instance, variable, false);
        // The reads answer a new container, or null for the null mark, without
        // knowing the cell: an owning one gives back what it held, as its
        // holder only ever gives back what the cell holds when it goes. Any
        // other reference leaves the old value to whoever owns it.
        if (IsOwningReference(variable)) GiveBackReplaced(current, cls);
      }
      return ok;
    }
    default:
      return true;
  }
}

// The derived class takes over this class's native size, behind which its script members are laid
// out. Its type index is fetched before AddType registers it, and the flags are set before the
// module gets to see it.
Class* ScriptSerializerClass::CreateDerivedClass(ScriptContext&, const char* name, uint32_t flags) {
  auto* derived =
      new ScriptSerializerClass(name, module_, module_->NextTypeIndex(), this, NativeSize());
  derived->AddFlags(flags);
  module_->AddType(derived);
  return derived;
}

}  // namespace zrn
