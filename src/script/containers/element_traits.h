#pragma once
// What each element kind of a script container does when an element is
// created, copied, overwritten, dropped, compared or hashed. Elements are
// moved between places as raw bytes: every stored form is a plain value or a
// single pointer whose ownership travels with it.

#include <cstdint>
#include <cstring>

#include "core/math/vector3.h"

namespace zrn {

class Instance;
class ScriptModule;
class VarType;
class WeakPtrTracker;

// A counted reference to a managed instance's weak-pointer tracker. As an
// element the container owns the reference; the target reads null once the
// instance is gone, while the tracker lives on until its last reference.
struct WeakInstancePtr {
  WeakPtrTracker* tracker = nullptr;

  // The live target, or null (no tracker, or the instance was destroyed).
  Instance* Get() const;
  // A new reference to the instance's tracker (created on first use); a null
  // instance gives a null reference. The caller releases it.
  static WeakInstancePtr Acquire(Instance* managed);
  void Release();
};

// Every trait: Type (the stored form), Out (what a read yields), and
//   Construct(slot, value, owner)  fills a place that holds nothing;
//   Assign(slot, value, owner)     overwrites a live element;
//   Drop(slot)                     releases what the element owns;
//   Read(slot), Default()          the value read out, and the answer when
//                                  there is no element;
//   Equal(a, b), Less(a, b)        search and set order (not for vectors);
//   Hash(key)                      map keys only.
// owner is the module whose pooled texts a string element may share; other
// modules' texts are copied, so an unloaded module leaves no element dangling.

// Kinds copied as plain bytes that own nothing.
template <typename T>
struct PlainTrait {
  using Type = T;
  using Out = T;
  static void Construct(Type& slot, const Type& value, ScriptModule*) { slot = value; }
  static void Assign(Type& slot, const Type& value, ScriptModule*) { slot = value; }
  static void Drop(Type&) {}
  static Out Read(const Type& slot) { return slot; }
  static constexpr bool kPlain = true;
};

struct IntTrait : PlainTrait<int32_t> {
  static Out Default() { return 0; }
  static bool Equal(Type a, Type b) { return a == b; }
  static bool Less(Type a, Type b) { return a < b; }
  static uint32_t Hash(Type key) { return static_cast<uint32_t>(key); }
};

// NaN sorts after every number and equals nothing, not even itself.
struct FloatTrait : PlainTrait<float> {
  static Out Default() { return 0.0f; }
  static bool Equal(Type a, Type b) { return a == b; }
  static bool Less(Type a, Type b) { return a != a ? false : (b != b ? true : a < b); }
};

struct VectorTrait : PlainTrait<Vector3> {
  static Out Default() { return Vector3(); }
  static bool Equal(const Type& a, const Type& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// A script string: the element holds its text by the script string
// assignment (shared when pooled in the context or the owner module, else a
// heap text of its own); a fresh element is the shared empty text.
struct StringTrait {
  using Type = const char*;
  using Out = const char*;
  static void Construct(Type& slot, Type value, ScriptModule* owner);
  static void Assign(Type& slot, Type value, ScriptModule* owner);
  static void Drop(Type& slot);
  static Out Read(Type slot) { return slot; }
  static Out Default();
  static bool Equal(Type a, Type b) { return a == b || std::strcmp(a, b) == 0; }
  // Byte order, bytes unsigned: upper case before lower case.
  static bool Less(Type a, Type b);
  static uint32_t Hash(Type key);
  static constexpr bool kPlain = false;
};

// Plain pointers compared and hashed by address; the container holds no
// reference.
template <typename T>
struct PointerTrait : PlainTrait<T*> {
  using Type = T*;
  using Out = T*;
  static Out Default() { return nullptr; }
  static bool Equal(Type a, Type b) { return a == b; }
  static bool Less(Type a, Type b) {
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
  }
  static uint32_t Hash(Type key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }
};
using InstanceTrait = PointerTrait<Instance>;
using TypenameTrait = PointerTrait<VarType>;

// Managed instances held through their trackers: equal when the tracker is
// the same, ordered by the current target's address (a dead one counts as 0),
// hashed by the tracker's address.
struct ManagedInstanceTrait {
  using Type = WeakInstancePtr;
  using Out = Instance*;
  static void Construct(Type& slot, Type value, ScriptModule*);
  static void Assign(Type& slot, Type value, ScriptModule*);
  static void Drop(Type& slot);
  static Out Read(Type slot) { return slot.Get(); }
  static Out Default() { return nullptr; }
  static bool Equal(Type a, Type b) { return a.tracker == b.tracker; }
  static bool Less(Type a, Type b);
  static uint32_t Hash(Type key) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key.tracker));
  }
  static constexpr bool kPlain = false;
};

}  // namespace zrn
