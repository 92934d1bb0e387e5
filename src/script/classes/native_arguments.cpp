/*
 * Gives engine natives checked access to their arguments and results. Readers turn a missing
 * argument into zero, null or an empty value. Writers first ask for the argument's declaration and
 * do nothing when it is absent, read-only or of another kind. Declarations come from the current
 * script context unless Snapshot has kept them earlier. Object cells go through LoadInstance and
 * StoreInstance, which handle counted and plain references alike for arguments and results.
 */
#include "src/script/classes/native_arguments.h"

#include <cstring>

#include "src/script/classes/managed_classes.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/vm/script_context.h"

namespace zrn {
namespace {

// Stands in for a vector argument without storage, so callers of Vector can read three floats
// without a null test.
constexpr float kZeroVector[3] = {0, 0, 0};
constexpr uint16_t kReadOnlyFlags = kVarProtected | kVarConst;

template <typename T>
T LoadFrom(const void* address) {
  // Value initialisation gives zero or null when there is no address. The memcpy reads the cell's
  // bytes whatever type the caller's variable has.
  T value{};
  if (address != nullptr) std::memcpy(&value, address, sizeof value);
  return value;
}

}  // namespace

void* NativeArguments::Address(uint32_t n) const {
  return arguments_ != nullptr ? arguments_[n] : nullptr;
}

int32_t NativeArguments::Int(uint32_t n) const {
  return LoadFrom<int32_t>(Address(n));
}

float NativeArguments::Float(uint32_t n) const {
  return LoadFrom<float>(Address(n));
}

const float* NativeArguments::Vector(uint32_t n) const {
  const auto* xyz = LoadFrom<const float*>(Address(n));
  return xyz != nullptr ? xyz : kZeroVector;
}

const char* NativeArguments::Text(uint32_t n) const {
  const char* text = LoadFrom<const char*>(Address(n));
  return text != nullptr ? text : "";
}

void* NativeArguments::Word(uint32_t n) const {
  return LoadFrom<void*>(Address(n));
}

const Variable* NativeArguments::Declared(uint32_t n) const {
  // Kept records win over the context, so these arguments keep their declarations even if the
  // context's current native changes.
  if (n < kept_) return keptRecords_[n];
  ScriptContext* const context = ScriptContext::Current();
  return context != nullptr ? context->GetNativeArgType(n) : nullptr;
}

void NativeArguments::Snapshot(uint32_t count) {
  // Cleared first so that Declared asks the context instead of returning records from an earlier
  // snapshot. The new count is set only once the records are filled. Arguments beyond kMaxKept are
  // not kept and still go to the context.
  kept_ = 0;
  const uint32_t kept = count < kMaxKept ? count : kMaxKept;
  for (uint32_t n = 0; n < kept; ++n) keptRecords_[n] = Declared(n);
  kept_ = kept;
}

bool NativeArguments::Writable(uint32_t n) const {
  const Variable* const declared = Declared(n);
  // Without a declaration nothing is writable, since the kind of the caller's variable would be
  // unknown.
  return declared != nullptr && Address(n) != nullptr && (declared->flags & kReadOnlyFlags) == 0;
}

Instance* NativeArguments::InstanceAt(uint32_t n) const {
  const void* const cell = Address(n);
  if (cell == nullptr) return nullptr;
  const Variable* const declared = Declared(n);
  // An undeclared argument is read here as a plain instance pointer, whereas native_args::Object
  // reads it as a counted reference.
  if (declared == nullptr) return LoadFrom<Instance*>(cell);
  return LoadInstance(*declared, cell);
}

Instance* NativeArguments::EntityAt(uint32_t n) const {
  Instance* const instance = InstanceAt(n);
  return IsEntityInstance(instance) ? instance : nullptr;
}

bool IsEntityInstance(const Instance* instance) {
  const Class* const cls = instance != nullptr ? instance->GetClass() : nullptr;
  // The descriptor type alone is not enough: an EntityClass can also describe another native
  // entity object. The class must therefore also be, or derive from, the entity class of its own
  // context.
  if (cls == nullptr || dynamic_cast<const EntityClass*>(cls) == nullptr) return false;
  const ScriptModule* const module = cls->Module();
  const auto* const context =
      module != nullptr ? dynamic_cast<const QuillonScriptContext*>(module->Context()) : nullptr;
  const Class* const entityClass = context != nullptr ? context->EntityClass() : nullptr;
  return entityClass != nullptr && (cls == entityClass || cls->IsInherited(entityClass));
}

void NativeArguments::SetInt(uint32_t n, int32_t value) const {
  // Writable has already shown that the declaration exists, so it can be dereferenced here. Arrays
  // are refused because their cell holds a storage pointer, which the number would overwrite.
  if (!Writable(n) || Declared(n)->Kind() != kKindInt || Declared(n)->IsStaticArray()) return;
  std::memcpy(Address(n), &value, sizeof value);
}

void NativeArguments::SetFloat(uint32_t n, float value) const {
  if (!Writable(n) || Declared(n)->Kind() != kKindFloat || Declared(n)->IsStaticArray()) return;
  std::memcpy(Address(n), &value, sizeof value);
}

void NativeArguments::SetVector(uint32_t n, const float value[3]) const {
  if (!Writable(n) || Declared(n)->Kind() != kKindVector) return;
  // Writes through the storage pointer and leaves the cell itself unchanged. For an array of
  // vectors this sets the first one.
  auto* const xyz = LoadFrom<float*>(Address(n));
  if (xyz != nullptr) std::memcpy(xyz, value, 3 * sizeof(float));
}

void NativeArguments::SetInstance(uint32_t n, Instance* value) const {
  if (!Writable(n) || Declared(n)->Kind() != kKindClass || Declared(n)->IsStaticArray()) return;
  StoreInstance(*Declared(n), Address(n), value);
}

NativeArguments::ArrayArgument NativeArguments::Array(uint32_t n) const {
  ArrayArgument array;
  const Variable* const declared = Declared(n);
  if (declared == nullptr || !declared->IsStaticArray() || Address(n) == nullptr) return array;
  array.storage = LoadFrom<char*>(Address(n));
  // A vector array counts its components; a single vector is one element.
  uint32_t count = declared->ElementCount();
  // Four vectors count 12 components, so count becomes 4. With dim2 at 0 or 1 the argument is a
  // single vector and count is 1.
  if (declared->Kind() == kKindVector) count = declared->dim2 <= 1 ? 1 : count / 3;
  // A declared array without storage reports no elements, so a loop over count never touches the
  // null pointer.
  array.count = array.storage != nullptr ? count : 0;
  array.declared = declared;
  return array;
}

NativeArguments::ArrayArgument NativeArguments::WritableArray(uint32_t n) const {
  if (!Writable(n)) return {};
  return Array(n);
}

void StoreInstance(const Variable& record, void* cell, Instance* value) {
  if (cell == nullptr) return;
  // The record must describe the cell truthfully: a plain pointer written where a tracker is
  // expected would later be read as a tracker.
  if (VarType::IsStrongClassRef(record)) {
    auto*& tracker = *static_cast<WeakPtrTracker**>(cell);
    WeakPtrTracker::Get(tracker, WeakAnchorOf(value));
  } else {
    std::memcpy(cell, &value, sizeof value);
  }
}

Instance* LoadInstance(const Variable& record, const void* cell) {
  void* const word = LoadFrom<void*>(cell);
  // Null is returned before the tracker cast, so an empty counted cell is never dereferenced.
  if (word == nullptr || !VarType::IsStrongClassRef(record)) return static_cast<Instance*>(word);
  WeakPtrBase* const target = static_cast<WeakPtrTracker*>(word)->Target();
  return target != nullptr ? dynamic_cast<Instance*>(target) : nullptr;
}

void SetResultInt(Variable* result, int32_t value) {
  if (result != nullptr) result->value.i = value;
}

void SetResultFloat(Variable* result, float value) {
  if (result != nullptr) result->value.f = value;
}

void SetResultVector(Variable* result, const float value[3]) {
  if (result == nullptr || result->value.p == nullptr) return;
  std::memcpy(result->value.p, value, 3 * sizeof(float));
}

void SetResultInstance(Variable* result, Instance* value) {
  // The result is both the record that says counted or plain and the holder of the cell written.
  if (result != nullptr) StoreInstance(*result, &result->value.p, value);
}

void SetResultPointer(Variable* result, const void* value) {
  // Stores the bare pointer with no counting, so the result does not keep the pointed-to data
  // alive.
  if (result != nullptr) result->value.p = const_cast<void*>(value);
}

}  // namespace zrn
