#include "core/strings/enum_name_table.h"

#include "core/strings/c_string.h"

int32_t EnumNameTable::GetValue(const EnumName* table, const char* name) {
  if (table == nullptr) return kNotFound;
  if (name == nullptr) name = "";
  for (const EnumName* row = table; !row->name.IsEmpty(); ++row) {
    if (StrICmp(row->name.CStr(), name) == 0) return row->value;
  }
  return kNotFound;
}

int32_t EnumNameTable::GetValueByString(const EnumName* table, const RString& name) {
  return GetValue(table, name.CStr());
}

RString EnumNameTable::GetName(const EnumName* table, int32_t value) {
  if (table == nullptr) return RString();
  for (const EnumName* row = table; !row->name.IsEmpty(); ++row) {
    if (row->value == value) return row->name;
  }
  return RString();
}
