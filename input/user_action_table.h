#pragma once
// The user actions: every player control of the game as a fixed index from
// 0 to 326 with a fixed name and a display text. Configuration and the user
// profile name actions, code uses the indexes; the table never changes.
//
// Rows whose display texts share a string-table key share one string id, so
// their texts are always equal. The table is constexpr so that the action
// numbers elsewhere can be checked against it at compile time.

#include <cstdint>
#include <string_view>

#include "core/strings/enum_name_table.h"
#include "core/strings/rstring.h"

inline constexpr int32_t kUserActionCount = 327;

constexpr bool IsUserAction(int32_t action) {
  return action >= 0 && action < kUserActionCount;
}

namespace user_action_detail {

constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The names alone, for the compile-time look-up.
inline constexpr std::string_view kNameList[] = {
#include "input/user_action_names.inc"
};
static_assert(sizeof(kNameList) / sizeof(kNameList[0]) == kUserActionCount);

}  // namespace user_action_detail

// The first row whose name equals the text ignoring case; -1 when none.
constexpr int32_t FindUserActionIndex(std::string_view name) {
  for (int32_t i = 0; i < kUserActionCount; ++i) {
    if (user_action_detail::EqualNoCase(user_action_detail::kNameList[i], name)) return i;
  }
  return -1;
}
int32_t FindUserAction(const char* name);
int32_t FindUserAction(const RString& name);

// The name of the row; empty outside 0 to 326.
const char* GetUserActionName(int32_t action);
// The string-table key of the row's display text, and the string id it is
// registered under at start-up (-1 before, and outside 0 to 326).
const char* GetUserActionTextKey(int32_t action);
int32_t GetUserActionTextId(int32_t action);
// The localized display text of the row; empty outside 0 to 326.
RString GetUserActionDescription(int32_t action);

// The profile's "sensitivity" names of the input's sensitivity levels.
inline constexpr int32_t kSensitivityLow = 0;
inline constexpr int32_t kSensitivityMedium = 1;
inline constexpr int32_t kSensitivityHigh = 2;
const EnumName* SensitivityLevelNames();
// EnumNameTable::kNotFound for a name not in the table.
int32_t SensitivityLevelFromName(const char* name);
// Empty for a level not in the table.
RString SensitivityLevelName(int32_t level);
