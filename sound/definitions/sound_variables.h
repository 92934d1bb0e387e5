#pragma once
// The named controller values a sound is evaluated with (speed, distance,
// sample rate ...): an ordered list of interned names and floats. Names are
// compared by their interned identity, so a look-up costs no text
// comparison; up to 8 pairs live inside the object.
//
// A list holds at most kMaxSoundVariables names: configuration and scripts
// name the variables, and a name beyond the cap is refused with one line.

#include <cstdint>

#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/strings/interned_string.h"

inline constexpr int32_t kMaxSoundVariables = 64;

class SoundVariables {
 public:
  struct Variable {
    InternedString name;
    float value = 0.0f;
  };

  // Replaces the value of a present name, else appends the pair; false
  // (with a sound error line) when the list is full.
  bool Set(const InternedString& name, float value);
  // The value of the name; a missing name reports "Variable %s not found"
  // and reads as 0.
  float Get(const InternedString& name) const;
  // Interns the text, then Get.
  float GetByText(const char* text) const;
  // Whether the name is present (no report).
  bool Has(const InternedString& name) const { return IndexOf(name) >= 0; }

  // All names or all values in order into the caller's n slots; nothing
  // and false unless n is the count.
  bool CopyNames(InternedString* destination, int32_t n) const;
  bool CopyValues(float* destination, int32_t n) const;

  int32_t Count() const { return variables_.Size(); }
  const Variable& operator[](int32_t index) const { return variables_[index]; }
  void Clear() { variables_.Clear(); }

 private:
  int32_t IndexOf(const InternedString& name) const;

  AutoArray<Variable, MemAllocLocal<Variable, 8, HalvingArrayGrowth>> variables_;
};
