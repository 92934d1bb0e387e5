#pragma once
// Numeric ids of the texts the program needs most often (day and month
// names, formats, ranks, actions, messages). Each key has an int32 variable
// of the same name; start-up registers every key with the string tables,
// after "Global" is loaded, and stores its id in the variable:
//
//   LocalizeString(STR_SUNDAY)
//
// A variable holds -1 until then, and also when there was no "Global" table.

#include <cstdint>

class InitFunctionRecord;

#define VORN_STRING_ID(key) extern int32_t key;
#include "banks/stringtable/string_id_list.inc"
#undef VORN_STRING_ID

struct StringIdRow {
  int32_t* id;
  const char* key;
};

// The rows, in registration order.
const StringIdRow* StringIdTable();
int StringIdCount();

// Registers every key in table order and stores the ids.
void RegisterStringIds();
// The start-up step that calls RegisterStringIds, at priority 1, before
// every other start-up step.
InitFunctionRecord& StringIdRegistrationRecord();
// Puts that step into the program's start-up list. Called explicitly at
// start-up: a self-registering static object in a static library is dropped
// by the linker when nothing else references its file.
void RegisterStringIdStartUp();
