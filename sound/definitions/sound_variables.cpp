/*
 * Keeps the pairs in the order their names were first set and finds them by a linear search over
 * interned names. Set never adds a name twice, so names and values copied from an unchanged list
 * match slot by slot.
 */
#include "sound/definitions/sound_variables.h"

#include "sound/definitions/sound_error_report.h"

int32_t SoundVariables::IndexOf(const InternedString& name) const {
  for (int32_t i = 0; i < variables_.Size(); ++i) {
    if (variables_[i].name == name) return i;
  }
  return -1;
}

bool SoundVariables::Set(const InternedString& name, float value) {
  const int32_t index = IndexOf(name);
  if (index >= 0) {
    // Overwrites in place, so the variable keeps its position.
    variables_[index].value = value;
    return true;
  }
  // Checked after the search: a full list still accepts new values for names it already holds.
  if (variables_.Size() >= kMaxSoundVariables) {
    SoundErrorReportF("Too many sound variables, %s dropped (at most %d)", name.CStr(),
                      kMaxSoundVariables);
    return false;
  }
  variables_.Add(Variable{name, value});
  return true;
}

float SoundVariables::Get(const InternedString& name) const {
  const int32_t index = IndexOf(name);
  if (index >= 0) return variables_[index].value;
  SoundErrorReportF("Variable %s not found", name.CStr() != nullptr ? name.CStr() : "");
  return 0.0f;
}

float SoundVariables::GetByText(const char* text) const {
  InternedString name;
  InternString(name, text != nullptr ? text : "");
  return Get(name);
}

bool SoundVariables::CopyNames(InternedString* destination, int32_t n) const {
  // An exact match is required, so a buffer sized for an earlier count is left untouched rather
  // than partly filled.
  if (n != variables_.Size()) return false;
  for (int32_t i = 0; i < n; ++i) destination[i] = variables_[i].name;
  return true;
}

bool SoundVariables::CopyValues(float* destination, int32_t n) const {
  if (n != variables_.Size()) return false;
  for (int32_t i = 0; i < n; ++i) destination[i] = variables_[i].value;
  return true;
}
