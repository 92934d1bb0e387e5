#pragma once
// Inside the container classes only: how an operation reads an argument cell
// into an element's stored form and writes an element into a result record,
// per element variant, and which trait stores each variant.

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_context.h"

namespace zrn::container_cells {

template <typename Trait>
struct Cell;

template <typename T>
T Load(const void* cell) {
  T value;
  std::memcpy(&value, cell, sizeof value);
  return value;
}

template <>
struct Cell<IntTrait> {
  static int32_t Read(const void* cell) { return Load<int32_t>(cell); }
  static void Write(Variable& result, int32_t value) { result.value.i = value; }
};

template <>
struct Cell<FloatTrait> {
  static float Read(const void* cell) { return Load<float>(cell); }
  static void Write(Variable& result, float value) { result.value.f = value; }
};

// A vector cell holds the address of its three components.
template <>
struct Cell<VectorTrait> {
  static Vector3 Read(const void* cell) {
    const auto* xyz = Load<const float*>(cell);
    return xyz == nullptr ? Vector3() : Vector3(xyz[0], xyz[1], xyz[2]);
  }
  static void Write(Variable& result, const Vector3& value) {
    auto* xyz = static_cast<float*>(result.value.p);
    if (xyz == nullptr) return;
    xyz[0] = value.x;
    xyz[1] = value.y;
    xyz[2] = value.z;
  }
};

// The text is read where it lies: comparing, hashing and storing go by the
// characters, and a stored element makes its own copy unless the text is
// pooled where the element may share it.
template <>
struct Cell<StringTrait> {
  static const char* Read(const void* cell) {
    const auto* text = Load<const char*>(cell);
    return text != nullptr ? text : StringTrait::Default();
  }
  static void Write(Variable& result, const char* text) {
    ScriptContext::Current()->SetString(text, &result, &result.value.text, false);
  }
};

template <typename T>
struct Cell<PointerTrait<T>> {
  static T* Read(const void* cell) { return Load<T*>(cell); }
  static void Write(Variable& result, T* value) { result.value.p = value; }
};

// A Managed argument is an instance; the element form is a reference to its
// tracker, made (and the tracker created) on the way in.
template <>
struct Cell<ManagedInstanceTrait> {
  static WeakInstancePtr Read(const void* cell) {
    Instance* instance = Load<Instance*>(cell);
    // Only managed instances have trackers; anything else is stored as null.
    auto* managed = dynamic_cast<ManagedInstance*>(instance);
    return WeakInstancePtr::Acquire(managed);
  }
  // The class-reference store: a counted record holds a tracker reference,
  // any other the bare pointer.
  static void Write(Variable& result, Instance* value) {
    if (!VarType::IsStrongClassRef(result)) {
      result.value.p = value;
      return;
    }
    auto* tracker = static_cast<WeakPtrTracker*>(result.value.p);
    WeakPtrTracker::Get(tracker, static_cast<ManagedInstance*>(value));
    result.value.p = tracker;
  }
};

// An argument in its element form for the length of one operation; a
// Managed argument's temporary tracker reference is released at the end.
template <typename Trait>
class Argument {
 public:
  explicit Argument(const void* cell) : value_(Cell<Trait>::Read(cell)) {}
  ~Argument() {
    if constexpr (std::is_same_v<Trait, ManagedInstanceTrait>) value_.Release();
  }
  Argument(const Argument&) = delete;
  Argument& operator=(const Argument&) = delete;
  const typename Trait::Type& operator*() const { return value_; }

 private:
  typename Trait::Type value_;
};

// The trait that stores each variant, in the order of ElementVariant.
using VariantTraits = std::tuple<FloatTrait, IntTrait, StringTrait, InstanceTrait,
                                 ManagedInstanceTrait, TypenameTrait, VectorTrait>;
static_assert(std::tuple_size_v<VariantTraits> == kElementVariants);
template <int V>
using TraitOf = std::tuple_element_t<static_cast<size_t>(V), VariantTraits>;

// A new descriptor of class Descriptor: managed and templated.
template <typename Descriptor>
Class* NewDescriptor(const char* name, ScriptModule* module, Class* base) {
  const uint16_t index = module != nullptr ? module->NextTypeIndex() : 0;
  auto* cls = new (std::nothrow) Descriptor(name, module, index, base, Descriptor::kNativeSize);
  if (cls != nullptr) cls->AddFlags(kTypeManaged | kTypeTemplated);
  return cls;
}

using DescriptorFactory = Class* (*)(const char* name, ScriptModule* module, Class* base);

// The factories of the descriptors DescriptorAt<0> ... DescriptorAt<n - 1>.
template <template <int> class DescriptorAt, int... P>
constexpr auto FactoryTable(std::integer_sequence<int, P...>) {
  return std::array<DescriptorFactory, sizeof...(P)>{&NewDescriptor<DescriptorAt<P>>...};
}

// The factories of each container kind, indexed from the kind's first
// instantiation.
Class* NewArrayClass(int32_t column, const char* name, ScriptModule* module, Class* base);
Class* NewSetClass(int32_t column, const char* name, ScriptModule* module, Class* base);
Class* NewMapClass(int32_t position, const char* name, ScriptModule* module, Class* base);

}  // namespace zrn::container_cells

namespace zrn {

template <typename Base, typename I, uint32_t NativeSize>
Instance* ContainerClassT<Base, I, NativeSize>::ConstructInstance(void* memory) {
  return memory == nullptr ? nullptr : new (memory) I(this);
}

template <typename Base, typename I, uint32_t NativeSize>
Class* ContainerClassT<Base, I, NativeSize>::CreateDerivedClass(ScriptContext&, const char* name,
                                                                uint32_t) {
  return container_cells::NewDescriptor<ContainerClassT>(name, this->Module(), this);
}

}  // namespace zrn
