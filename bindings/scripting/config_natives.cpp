/*
 * Answers scripts with the kind, value, members or base chain of a configuration entry, and with
 * command-line parameters. Natives that take a path pass it to Resolve and look at the entry it
 * returns. Those that fill a text set their result to false first and to true only once the text
 * is assigned, so an early return reads as failure. Those that fill an array check that argument
 * before they resolve anything. No result is kept between calls, so each call walks its path anew.
 */
#include "bindings/scripting/config_natives.h"

#include <cmath>
#include <limits>
#include <string>
#include <strings.h>

#include "config/param_array.h"
#include "config/param_class.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "bindings/scripting/config_arrays.h"
#include "bindings/scripting/config_paths.h"
#include "bindings/scripting/object_casts.h"
#include "bindings/scripting/shared_natives.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_context.h"
#include "src/system/engine.h"

namespace game {

namespace {

using zrn::native_args::AssignText;
using zrn::native_args::Int;
using zrn::native_args::ResultFloat;
using zrn::native_args::ResultInt;
using zrn::native_args::ResultVector;
using zrn::native_args::Text;

// A base chain longer than this is taken as a loop in the tree.
constexpr int kMaxBaseChain = 1024;

// Takes the overload for a NUL-terminated path, which searches the process's own roots and gives
// an empty result for a null path.
ConfigPathResult Resolve(void** arguments, int n) {
  return ResolveConfigPath(Text(arguments, n));
}

// A text element is handed over as the address of a char pointer, hence the local cell.
void AppendText(zrn::BaseScriptedArray& array, const RString& text) {
  const char* const cell = text.CStr();
  array.Insert(&cell);
}

// The entry's name and those of its bases, nearest first. A value has its
// name alone (the configuration reports that it has no base).
void AppendNameAndBases(zrn::BaseScriptedArray& names, ParamEntryPtr entry) {
  // Stops at the first empty base. In a chain that loops, the bound ends it after 1024 names.
  for (int n = 0; entry && n < kMaxBaseChain; ++n) {
    AppendText(names, entry->GetName());
    entry = entry->GetBase();
  }
}

// A float rounded to the nearest integer, halves to even (the default
// rounding of the floating-point environment), held within int32.
int32_t RoundHalfToEven(float value) {
  // NaN fails both comparisons below and would reach the cast, where converting it to an integer
  // is undefined.
  if (std::isnan(value)) return 0;
  // Widened to double because the largest int32 has no exact float. Halves go to the even side:
  // 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(static_cast<double>(value));
  // Infinities and values past the range stop at these two limits, so the final cast fits.
  if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

// An argument of the wrong array kind is left untouched, while a path that names nothing still
// empties a valid array.
void FillArray(void** arguments, ArrayElements elements) {
  zrn::BaseScriptedArray* const array = ArrayArgument(arguments, 1, elements);
  if (array == nullptr) return;
  // Kept in a local so that the entry stays held while the fill works through its raw pointer.
  const ConfigPathResult found = Resolve(arguments, 0);
  FillArrayFromEntry(*array, found.entry.GetPointer(), elements);
}

}  // namespace

int32_t ConfigKindOf(const ParamEntry* entry) {
  // Kept apart from kConfigOther, which is an entry that exists but passes none of the tests
  // below.
  if (entry == nullptr) return kConfigNone;
  if (entry->IsIntValue()) return kConfigInt;
  if (entry->IsFloatValue()) return kConfigFloat;
  if (entry->IsTextValue()) return kConfigText;
  if (entry->IsArray()) return kConfigArray;
  if (entry->IsClass()) return kConfigClass;
  return kConfigOther;
}

// An entry that is no number gives 0, the same as a missing one or a stored 0. A script that must
// tell them apart has to ask ConfigGetType.
int32_t ConfigIntOf(const ParamEntry* entry) {
  if (entry == nullptr) return 0;
  if (entry->IsIntValue()) return entry->GetInt();
  if (entry->IsFloatValue()) return RoundHalfToEven(entry->GetFloat());
  return 0;
}

bool IsSecretCommandLineParameter(const char* name) {
  // The whole name is compared without regard to case, so "PASSWORD" matches too.
  return strcasecmp(name, "password") == 0 || strcasecmp(name, "adminPassword") == 0;
}

void ConfigIsExisting(zrn::Instance*, void** arguments, zrn::Variable* result) {
  ResultBool(result, static_cast<bool>(Resolve(arguments, 0).entry));
}

void ConfigGetType(zrn::Instance*, void** arguments, zrn::Variable* result) {
  ResultInt(result, ConfigKindOf(Resolve(arguments, 0).entry.GetPointer()));
}

void ConfigGetInt(zrn::Instance*, void** arguments, zrn::Variable* result) {
  ResultInt(result, ConfigIntOf(Resolve(arguments, 0).entry.GetPointer()));
}

void ConfigGetFloat(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const ConfigPathResult found = Resolve(arguments, 0);
  const ParamEntry* const entry = found.entry.GetPointer();
  // An int value is accepted as well and read as a float. Unlike in ConfigGetInt, a value such as
  // 2.5 keeps its fraction.
  const bool number = entry != nullptr && (entry->IsIntValue() || entry->IsFloatValue());
  ResultFloat(result, number ? entry->GetFloat() : 0.0f);
}

void ConfigGetText(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  ResultBool(result, false);
  // Tested before the path is resolved, so a call without a writable text does no look-up.
  if (!IsWritableTextArgument(self, "ConfigGetText", 1)) return;
  const ConfigPathResult found = Resolve(arguments, 0);
  if (!found.entry) return;
  // A class or an array is no value: the configuration says so and the
  // text is empty.
  AssignText(arguments, 1, found.entry->GetValueText().CStr());
  ResultBool(result, true);
}

void ConfigGetVector(zrn::Instance*, void** arguments, zrn::Variable* result) {
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  const ConfigPathResult found = Resolve(arguments, 0);
  const ParamEntry* const entry = found.entry.GetPointer();
  // The first three items become x, y and z, and items after them are ignored. An entry that is no
  // array leaves the zeros.
  if (entry != nullptr && entry->IsArray()) {
    for (int n = 0; n < 3; ++n) xyz[n] = entry->GetItem(n).GetFloat();
  }
  ResultVector(result, xyz);
}

void ConfigGetIntArray(zrn::Instance*, void** arguments, zrn::Variable*) {
  FillArray(arguments, ArrayElements::kInt);
}

void ConfigGetFloatArray(zrn::Instance*, void** arguments, zrn::Variable*) {
  FillArray(arguments, ArrayElements::kFloat);
}

void ConfigGetTextArray(zrn::Instance*, void** arguments, zrn::Variable*) {
  FillArray(arguments, ArrayElements::kText);
}

void ConfigGetChildrenCount(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const ConfigPathResult found = Resolve(arguments, 0);
  const ParamEntry* const entry = found.entry.GetPointer();
  // The count is also the bound for ConfigGetChildName: with 3 members, the indices 0 to 2 are
  // valid.
  ResultInt(result, entry != nullptr && entry->IsClass() ? entry->GetEntryCount() : 0);
}

void ConfigGetChildName(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  ResultBool(result, false);
  if (!IsWritableTextArgument(self, "ConfigGetChildName", 2)) return;
  const ConfigPathResult found = Resolve(arguments, 0);
  const ParamEntry* const entry = found.entry.GetPointer();
  if (entry == nullptr || !entry->IsClass()) return;
  const int32_t index = Int(arguments, 1);
  // An index past the members names nothing (the tree would answer its
  // error entry).
  if (index < 0 || index >= entry->GetEntryCount()) return;
  AssignText(arguments, 2, entry->GetEntryByIndex(index)->GetName().CStr());
  ResultBool(result, true);
}

void ConfigGetBaseName(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  ResultBool(result, false);
  if (!IsWritableTextArgument(self, "ConfigGetBaseName", 1)) return;
  const ConfigPathResult found = Resolve(arguments, 0);
  const ParamEntry* const entry = found.entry.GetPointer();
  if (entry == nullptr || !entry->IsClass()) return;
  const ParamEntryPtr base = entry->GetBase();
  // A class without a base answers false and leaves the script's text as it was.
  if (!base) return;
  AssignText(arguments, 1, base->GetName().CStr());
  ResultBool(result, true);
}

void ConfigGetFullPath(zrn::Instance*, void** arguments, zrn::Variable*) {
  zrn::BaseScriptedArray* const names = ArrayArgument(arguments, 1, ArrayElements::kText);
  if (names == nullptr) return;
  // Cleared before the look-up, so a path that names nothing gives an empty array and not the
  // previous names. For a class B derived from A the array ends up as "B", "A".
  names->Clear();
  AppendNameAndBases(*names, Resolve(arguments, 0).entry);
}

void ConfigGetObjectFullPath(zrn::Instance*, void** arguments, zrn::Variable*) {
  zrn::BaseScriptedArray* const names = ArrayArgument(arguments, 1, ArrayElements::kText);
  if (names == nullptr) return;
  // Emptied before the object is examined, so one that is no EntityAI, or has no type or
  // configuration class, gives an empty array.
  names->Clear();
  const EntityAI* const entity = CastToEntityAI(zrn::native_args::Object(arguments, 0));
  const EntityType* const type = entity != nullptr ? entity->GetEntityType() : nullptr;
  if (type == nullptr || !type->GetConfigClass()) return;
  AppendNameAndBases(*names, type->GetConfigClass());
}

void CommandlineGetParam(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  ResultBool(result, false);
  if (!IsWritableTextArgument(self, "CommandlineGetParam", 1)) return;
  const char* const name = Text(arguments, 0);
  // Secrets given on the command line stay out of the scripts' reach.
  if (IsSecretCommandLineParameter(name) || !zrn::HasEngine()) return;
  const char* const value = zrn::GetEngine()->GetParam(name);
  // A null value answers false with the text unchanged, while an empty but non-null value is
  // assigned and answers true.
  if (value == nullptr) return;
  AssignText(arguments, 1, value);
  ResultBool(result, true);
}

}  // namespace game
