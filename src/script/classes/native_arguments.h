#pragma once
// Reading and writing the arguments of internal-form natives: each argument
// comes as the address of the caller's value, and the caller's own record
// (asked of the context) tells its declared type, whether it may be written
// and, for a fixed-size array, how many elements its storage holds.

#include <cstdint>
#include <numbers>

#include "src/script/vm/script_context.h"

namespace zrn {

// Natives take their angles in degrees.
inline constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

class NativeArguments {
 public:
  explicit NativeArguments(void** arguments) : arguments_(arguments) {}

  int32_t Int(uint32_t n) const;
  float Float(uint32_t n) const;
  // Three floats; the zero vector for a missing one.
  const float* Vector(uint32_t n) const;
  // The empty text for a missing one.
  const char* Text(uint32_t n) const;
  void* Word(uint32_t n) const;
  // The instance a class reference names (through its tracker when the
  // reference is counted); null when there is none or it is gone.
  Instance* InstanceAt(uint32_t n) const;
  // The instance when its class is the context's entity class or derives
  // from it (its native part is then the entity layer's entity); else null.
  Instance* EntityAt(uint32_t n) const;

  // The caller's record of argument n; null outside a script call.
  const Variable* Declared(uint32_t n) const;
  // Keeps the records of the first count arguments, for a native that runs
  // script code (which replaces the call being executed) before it writes
  // its results.
  void Snapshot(uint32_t count);
  // Neither protected (0x01) nor constant (0x10).
  bool Writable(uint32_t n) const;

  // Each writes only into a writable argument of the right kind.
  void SetInt(uint32_t n, int32_t value) const;
  void SetFloat(uint32_t n, float value) const;
  void SetVector(uint32_t n, const float value[3]) const;
  void SetInstance(uint32_t n, Instance* value) const;

  // A fixed-size array argument: its storage and the elements (vectors for
  // a vector array) the storage holds; no storage when the argument is not
  // an array (WritableArray: not a writable one).
  struct ArrayArgument {
    char* storage = nullptr;
    uint32_t count = 0;
    const Variable* declared = nullptr;
  };
  ArrayArgument WritableArray(uint32_t n) const;
  ArrayArgument Array(uint32_t n) const;

 private:
  static constexpr uint32_t kMaxKept = 16;
  void* Address(uint32_t n) const;
  void** arguments_;
  uint32_t kept_ = 0;
  const Variable* keptRecords_[kMaxKept] = {};
};

// Whether the instance's class is its context's entity class or one
// derived from it.
bool IsEntityInstance(const Instance* instance);

// Stores an instance into a class-reference cell of record: the tracker for
// a counted reference (releasing what the cell held), else the pointer.
void StoreInstance(const Variable& record, void* cell, Instance* value);
// The instance a class-reference cell of record names.
Instance* LoadInstance(const Variable& record, const void* cell);

// Results of internal natives.
void SetResultInt(Variable* result, int32_t value);
void SetResultFloat(Variable* result, float value);
void SetResultVector(Variable* result, const float value[3]);
void SetResultInstance(Variable* result, Instance* value);
void SetResultPointer(Variable* result, const void* value);

// A static method's internal handler: the machine calls a method without an
// instance in the two-argument form.
inline ScriptContext::InternalMethod StaticInternalMethod(ScriptContext::InternalFunction handler) {
  using Untyped = void (*)();
  return reinterpret_cast<ScriptContext::InternalMethod>(reinterpret_cast<Untyped>(handler));
}

}  // namespace zrn
