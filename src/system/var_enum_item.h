#pragma once
// Filling the named values of a property definition's choice list: the
// texts are interned in a static buffer, so that they live as long as the
// buffer and compare by address.

#include <cstdint>

#include "core/strings/static_buffer_copy.h"
#include "core/zrn/generic_class.h"

namespace zrn {

struct VarEnumItem {
  // The interned name, no value text, value 0.
  static void Init(PropertyChoice& entry, const char* name, StaticTextStore& store);
  // The interned name, the value and its interned decimal text.
  static void InitWithValue(PropertyChoice& entry, const char* name, int32_t value,
                            StaticTextStore& store);
  // The same in the engine's static buffer; false, with the entry left as it
  // was, while no engine runs.
  static bool Init(PropertyChoice& entry, const char* name);
  static bool InitWithValue(PropertyChoice& entry, const char* name, int32_t value);
};

}  // namespace zrn
