#pragma once
// The native classes of script containers. A container object is a managed
// instance (so references to it are weak) followed by its storage; its
// operations are virtual, so one native handler per script method serves
// every instantiation of its container kind.
//
// Arguments reach an operation as script value cells: an int or float cell
// holds the number, a vector cell the address of three floats, a string cell
// the text pointer, a class or typename cell the pointer (a Managed argument
// is the instance pointer, not a tracker). Results are written into a result
// record's value by the variant's rule; a Managed result goes through the
// class-reference store (a counted record gets a tracker reference).
//
// Indexes, positions and iterators outside the elements, and a Copy or Swap
// partner that is null or of another instantiation, are reported as "Wrong
// parameter value" and change nothing.
//
// The operation bodies are in array_classes.cpp, set_classes.cpp and
// map_classes.cpp, explicitly instantiated for the 48 kinds.

#include <cstdint>
#include <type_traits>

#include "src/script/containers/container_variants.h"
#include "src/script/containers/script_array.h"
#include "src/script/containers/script_map.h"
#include "src/script/vm/script_types.h"

namespace zrn {

template <typename Trait>
constexpr bool IsClassTrait() {
  return std::is_same_v<Trait, InstanceTrait> || std::is_same_v<Trait, ManagedInstanceTrait>;
}

// The operations of arrays and sets, in the order of their table slots.
// No object of this bare class is ever a container.
class BaseScriptedArray : public ManagedInstance {
 public:
  static constexpr uint32_t kKindTag = 0x41525259;  // "ARRY"
  using ManagedInstance::ManagedInstance;

  uint32_t NativeKindTag() const final { return kKindTag; }

  virtual int32_t Count() = 0;
  virtual void Clear() = 0;
  // The new count.
  virtual int32_t Remove(int32_t index) = 0;
  virtual int32_t RemoveOrdered(int32_t index) = 0;
  virtual void Set(int32_t index, const void* valueCell) = 0;
  // Writes the index of an equal element, or -1.
  virtual void Find(Variable& result, const void* valueCell) = 0;
  // Exchanges the whole contents with other; writes this one's new count.
  virtual void Swap(Variable& result, Instance* other) = 0;
  virtual void Get(Variable& result, int32_t index) = 0;
  // Arrays: the new element's index; sets: count - 1, added or not.
  virtual int32_t Insert(const void* valueCell) = 0;
  // count - 1 afterwards.
  virtual int32_t InsertAt(const void* valueCell, int32_t index) = 0;
  // The new count.
  virtual int32_t Copy(Instance* other) = 0;
  // Takes n elements of a static array in their stored form (Managed
  // elements are tracker references); n.
  virtual int32_t Init(const void* elements, int32_t n) = 0;

  // Frameless forms of the calls loops make most, whole in one call: each
  // answers false, having done nothing, when the call could report an error
  // or run script code (class elements, which arrive as trackers and whose
  // release can run script code; an index outside the elements), and the
  // framed handler then makes the call.
  virtual bool QuickGet(Variable& result, int32_t index) = 0;
  virtual bool QuickInsert(Variable& result, const void* valueCell) = 0;

  // The instantiation's index in the name table.
  virtual int32_t InstantiationId() const = 0;
  // Bytes of one element in its stored form.
  virtual uint32_t ElementBytes() const = 0;
  // Whether elements are class references, which may arrive as trackers.
  virtual bool HoldsClassCells() const = 0;
};

// The operations of maps, in the order of their table slots.
class BaseScriptedMap : public ManagedInstance {
 public:
  static constexpr uint32_t kKindTag = 0x4D415053;  // "MAPS"
  using ManagedInstance::ManagedInstance;

  uint32_t NativeKindTag() const final { return kKindTag; }

  virtual int32_t Count() = 0;
  virtual void Clear() = 0;
  // Both answer the number of used entries afterwards.
  virtual int32_t Remove(const void* keyCell) = 0;
  virtual int32_t RemoveElement(int32_t n) = 0;
  virtual void Set(const void* keyCell, const void* valueCell) = 0;
  // Writes 1 or 0.
  virtual void Contains(Variable& result, const void* keyCell) = 0;
  // Writes the value, or the value kind's default for an absent key.
  virtual void Get(Variable& result, const void* keyCell) = 0;
  // The n-th used entry's value or key; nothing written past the last.
  virtual void GetElement(Variable& result, int32_t n) = 0;
  virtual void GetKey(Variable& result, int32_t n) = 0;
  // False, changing nothing, when the key is present.
  virtual bool Insert(const void* keyCell, const void* valueCell) = 0;
  virtual int32_t Copy(Instance* other) = 0;
  virtual void GetIteratorElement(Variable& result, uint32_t it) = 0;
  virtual void GetIteratorKey(Variable& result, uint32_t it) = 0;
  // Frameless forms, as for arrays: false, having done nothing, for a map
  // that holds class references and, for the iterator reads, an iterator
  // that is not a used entry, and for Next, one at or past the end.
  virtual bool TryIteratorElement(Variable& result, uint32_t it) = 0;
  virtual bool TryIteratorKey(Variable& result, uint32_t it) = 0;
  virtual bool QuickContains(Variable& result, const void* keyCell) = 0;
  virtual bool QuickGet(Variable& result, const void* keyCell) = 0;
  virtual bool QuickInsert(Variable& result, const void* keyCell, const void* valueCell) = 0;
  virtual bool QuickNext(Variable& result, uint32_t it) = 0;
  virtual uint32_t Begin() = 0;
  // The capacity of the entry table.
  virtual uint32_t End() = 0;
  // "Invalid iterator." on End, which is answered unchanged.
  virtual uint32_t Next(uint32_t it) = 0;

  virtual int32_t InstantiationId() const = 0;
  // Whether keys or values are class references, which may arrive as
  // trackers.
  virtual bool HoldsClassCells() const = 0;
};

// An array (Storage = Array<Trait>) or set (Set<Trait>) instantiation; Id is
// its index in the name table.
template <typename Storage, typename T, typename Trait, int Id>
class ArrayT final : public BaseScriptedArray, public Storage {
 public:
  static constexpr int kId = Id;

  // String elements may share the pooled texts of the class's module.
  explicit ArrayT(Class* cls);

  Storage& Elements() { return *this; }
  const Storage& Elements() const { return *this; }

  int32_t Count() override;
  void Clear() override;
  int32_t Remove(int32_t index) override;
  int32_t RemoveOrdered(int32_t index) override;
  void Set(int32_t index, const void* valueCell) override;
  void Find(Variable& result, const void* valueCell) override;
  void Swap(Variable& result, Instance* other) override;
  void Get(Variable& result, int32_t index) override;
  int32_t Insert(const void* valueCell) override;
  int32_t InsertAt(const void* valueCell, int32_t index) override;
  int32_t Copy(Instance* other) override;
  int32_t Init(const void* elements, int32_t n) override;
  bool QuickGet(Variable& result, int32_t index) override;
  bool QuickInsert(Variable& result, const void* valueCell) override;
  int32_t InstantiationId() const override { return Id; }
  uint32_t ElementBytes() const override { return sizeof(T); }
  bool HoldsClassCells() const override { return IsClassTrait<Trait>(); }
};

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
class MapT final : public BaseScriptedMap, public Storage {
 public:
  static constexpr int kId = Id;

  explicit MapT(Class* cls);

  Storage& Elements() { return *this; }
  const Storage& Elements() const { return *this; }

  int32_t Count() override;
  void Clear() override;
  int32_t Remove(const void* keyCell) override;
  int32_t RemoveElement(int32_t n) override;
  void Set(const void* keyCell, const void* valueCell) override;
  void Contains(Variable& result, const void* keyCell) override;
  void Get(Variable& result, const void* keyCell) override;
  void GetElement(Variable& result, int32_t n) override;
  void GetKey(Variable& result, int32_t n) override;
  bool Insert(const void* keyCell, const void* valueCell) override;
  int32_t Copy(Instance* other) override;
  void GetIteratorElement(Variable& result, uint32_t it) override;
  void GetIteratorKey(Variable& result, uint32_t it) override;
  bool TryIteratorElement(Variable& result, uint32_t it) override;
  bool TryIteratorKey(Variable& result, uint32_t it) override;
  bool QuickContains(Variable& result, const void* keyCell) override;
  bool QuickGet(Variable& result, const void* keyCell) override;
  bool QuickInsert(Variable& result, const void* keyCell, const void* valueCell) override;
  bool QuickNext(Variable& result, uint32_t it) override;
  uint32_t Begin() override;
  uint32_t End() override;
  uint32_t Next(uint32_t it) override;
  bool HoldsClassCells() const override {
    return IsClassTrait<KeyTrait>() || IsClassTrait<ValueTrait>();
  }
  int32_t InstantiationId() const override { return Id; }
};

// Class descriptors. Each instantiation's descriptor constructs its own
// native object in place and derives script classes that keep it.
//
// The generic descriptors ("array", "set", "map") instantiate a concrete
// container class from its full written name ("array<int>",
// "map<string,array<int>>"): a new class in the context, based on the
// generic one, that the caller registers. Null for a malformed name, an
// element type the context does not know, or one no container stores.
class BaseArrayClass : public TemplatedClass {
 public:
  using TemplatedClass::TemplatedClass;
  Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags) override;
};
class BaseSetClass : public TemplatedClass {
 public:
  using TemplatedClass::TemplatedClass;
  Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags) override;
};
class BaseMapClass : public TemplatedClass {
 public:
  using TemplatedClass::TemplatedClass;
  Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags) override;
};

// The descriptor of one instantiation I over Base; ArrayClassT, SetClassT
// and MapClassT name it per container kind.
template <typename Base, typename I, uint32_t NativeSize>
class ContainerClassT final : public Base {
 public:
  static constexpr uint32_t kNativeSize = NativeSize;
  using Base::Base;
  Instance* ConstructInstance(void* memory) override;
  // Another descriptor of this instantiation, based on this one, so a
  // script class derived from a container builds the same native object.
  Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags) override;
};

template <typename I>
using ArrayClassT = ContainerClassT<BaseArrayClass, I, kArrayNativeSize>;
template <typename I>
using SetClassT = ContainerClassT<BaseSetClass, I, kArrayNativeSize>;
template <typename I>
using MapClassT = ContainerClassT<BaseMapClass, I, kMapNativeSize>;

// A new descriptor of instantiation index in module, named name, with base
// as its base class (the generic template, or a container class a script
// class derives from): managed and templated, native size 56 or 64. The
// caller registers it. Null for an index outside 0..47 or when it cannot be
// allocated.
Class* NewContainerClass(int32_t index, const char* name, ScriptModule* module, Class* base);

// The instantiations by name, for native code that builds containers itself.
using ScriptArrayOfInt = ArrayT<Array<IntTrait>, int32_t, IntTrait, 1>;
using ScriptArrayOfString = ArrayT<Array<StringTrait>, const char*, StringTrait, 2>;
using ScriptArrayOfClass = ArrayT<Array<InstanceTrait>, Instance*, InstanceTrait, 3>;
using ScriptArrayOfManaged =
    ArrayT<Array<ManagedInstanceTrait>, WeakInstancePtr, ManagedInstanceTrait, 4>;
using ScriptMapOfStringInt =
    MapT<HashMap<StringTrait, IntTrait>, const char*, int32_t, StringTrait, IntTrait, 21>;

}  // namespace zrn
