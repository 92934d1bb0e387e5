#pragma once
// Arguments of calls from engine code into scripts. Each argument keeps the
// 8-byte slot a parameter of the callee reads and the form the caller gave,
// so that a number reaches a parameter of the other number kind converted
// rather than reinterpreted.

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace zrn {

class Instance;

class ScriptArg {
 public:
  enum class Form : uint8_t { kInt, kFloat, kText, kVector, kInstance, kWord };

  ScriptArg(int32_t value) : slot_(static_cast<uint64_t>(int64_t{value})), form_(Form::kInt) {}
  ScriptArg(bool value) : ScriptArg(int32_t{value}) {}
  // Floats travel as doubles and are narrowed by a float parameter.
  ScriptArg(float value) : ScriptArg(double{value}) {}
  ScriptArg(double value) : form_(Form::kFloat) { std::memcpy(&slot_, &value, sizeof value); }
  ScriptArg(const char* text) : slot_(Word(text)), form_(Form::kText) {}
  ScriptArg(Instance* instance) : slot_(Word(instance)), form_(Form::kInstance) {}
  ScriptArg(std::nullptr_t) : form_(Form::kWord) {}
  // Any other pointer must say what it is.
  ScriptArg(const void*) = delete;

  // Three floats (a vector) or the components of a vector array.
  static ScriptArg Vector(const float* xyz) { return ScriptArg(Word(xyz), Form::kVector); }
  // The value word of a func, a typename or a static array's storage.
  static ScriptArg Raw(uint64_t word) { return ScriptArg(word, Form::kWord); }

  uint64_t Slot() const { return slot_; }
  Form GetForm() const { return form_; }
  double AsDouble() const {
    double value;
    std::memcpy(&value, &slot_, sizeof value);
    return value;
  }
  template <typename T>
  T* AsPointer() const {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(slot_));
  }

 private:
  ScriptArg(uint64_t slot, Form form) : slot_(slot), form_(form) {}
  static uint64_t Word(const void* pointer) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
  }

  uint64_t slot_ = 0;
  Form form_;
};

using ScriptArgs = std::initializer_list<ScriptArg>;

}  // namespace zrn
