#pragma once
// Fixed tables that name the values of an enum: static arrays of rows ended
// by a row with an empty name. Names compare without regard to ASCII case.

#include <cstdint>

#include "core/strings/rstring.h"

struct EnumName {
  int32_t value;
  RString name;
  const void* extra = nullptr;
};

class EnumNameTable {
 public:
  // The answer when no row has the name.
  static constexpr int32_t kNotFound = INT32_MIN;

  // The value of the first row with that name, or kNotFound.
  static int32_t GetValue(const EnumName* table, const char* name);
  // The same for a string handle; the null handle reads as empty.
  static int32_t GetValueByString(const EnumName* table, const RString& name);
  // The name of the first row with that value; the null handle when none
  // has it.
  static RString GetName(const EnumName* table, int32_t value);
};
