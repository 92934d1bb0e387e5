#include "banks/stringtable/string_ids.h"

#include <string>

#include "banks/stringtable/stringtable_set.h"
#include "core/diagnostics.h"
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
  // Most of the built-in keys name texts of a game that only a full data set
  // holds: a line per lacking key would open every report log with
  // thousands of lines, so the lacking keys are summed up in one.
  constexpr int kShownExamples = 3;
  StringtableSet& tables = TheStringtables();
  if (tables.FindTable("Global") == nullptr) {
    for (const StringIdRow& row : kRows) *row.id = -1;
    LstF("Cannot register the %d built-in string ids - global stringtable not found",
         StringIdCount());
    return;
  }
  int lackingCount = 0;
  std::string examples;
  for (const StringIdRow& row : kRows) {
    bool lacking = false;
    *row.id = tables.RegisterStringId(row.key, &lacking);
    if (!lacking) continue;
    if (lackingCount < kShownExamples) {
      if (lackingCount > 0) examples += ", ";
      examples += row.key;
    }
    ++lackingCount;
  }
  if (lackingCount == 0) return;
  LstF("%d built-in string ids have no text in the loaded tables, e.g. %s%s", lackingCount,
       examples.c_str(), lackingCount > kShownExamples ? ", ..." : "");
}

InitFunctionRecord& StringIdRegistrationRecord() {
  static InitFunctionRecord record(1, &RegisterStringIds);
  return record;
}

void RegisterStringIdStartUp() {
  RegisterInitFunction(StringIdRegistrationRecord());
}
