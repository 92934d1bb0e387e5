/*
 * Fills choice entries with texts placed in a static text store. The overloads without a store
 * fetch the engine's buffer and hand it to those that take one.
 */
#include "src/system/var_enum_item.h"

#include "src/system/engine.h"
#include "src/system/static_buffer.h"
#include "src/system/text_operations.h"

namespace zrn {

void VarEnumItem::Init(PropertyChoice& entry, const char* name, StaticTextStore& store) {
  // The whole entry is replaced, so a reused one keeps no earlier value or value text.
  entry = PropertyChoice{StaticBufferStringCopy(name, store), nullptr, 0};
}

void VarEnumItem::InitWithValue(PropertyChoice& entry, const char* name, int32_t value,
                                StaticTextStore& store) {
  entry = PropertyChoice{StaticBufferStringCopy(name, store), IntToText(value, store), value};
}

bool VarEnumItem::Init(PropertyChoice& entry, const char* name) {
  IStaticBuffer* const buffer = GetEngineStaticBuffer();
  if (buffer == nullptr) return false;
  // The extra argument selects the overload that does the filling.
  Init(entry, name, *buffer);
  return true;
}

bool VarEnumItem::InitWithValue(PropertyChoice& entry, const char* name, int32_t value) {
  IStaticBuffer* const buffer = GetEngineStaticBuffer();
  if (buffer == nullptr) return false;
  InitWithValue(entry, name, value, *buffer);
  return true;
}

}  // namespace zrn
