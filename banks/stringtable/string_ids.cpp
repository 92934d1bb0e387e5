#include "banks/stringtable/string_ids.h"

#include "banks/stringtable/stringtable_set.h"
#include "core/init_functions.h"

#define VORN_STRING_ID(key) int32_t key = -1;
#include "banks/stringtable/string_id_list.inc"
#undef VORN_STRING_ID

namespace {

constexpr StringIdRow kRows[] = {
#define VORN_STRING_ID(key) {&key, #key},
#include "banks/stringtable/string_id_list.inc"
#undef VORN_STRING_ID
};

}  // namespace

const StringIdRow* StringIdTable() {
  return kRows;
}

int StringIdCount() {
  return static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
}

void RegisterStringIds() {
  for (const StringIdRow& row : kRows) *row.id = RegisterStringId(row.key);
}

InitFunctionRecord& StringIdRegistrationRecord() {
  static InitFunctionRecord record(1, &RegisterStringIds);
  return record;
}

void RegisterStringIdStartUp() {
  RegisterInitFunction(StringIdRegistrationRecord());
}
