/*
 * Hands out fixed name tables, each a static array built on the first call, so the returned
 * pointer stays valid and the caller owns nothing; the two mission end mode helpers translate
 * between number and name by passing their table to EnumNameTable.
 */
#include "world/world_enums.h"

const EnumName* GetSaveKindNames() {
  static const EnumName names[] = {
      {0, "Autosave", "autosave."}, {1, "Usersave", "save."},   {2, "Continue", "continue."},
      {3, "Usersave2", "save2."},   {4, "Usersave3", "save3."}, {5, "Usersave4", "save4."},
      {6, "Usersave5", "save5."},   {7, "Usersave6", "save6."}, {-1, RString()},
  };
  return names;
}

const EnumName* GetMissionEndModeNames() {
  static const EnumName names[] = {
      {0, "CONTINUE"}, {1, "KILLED"}, {2, "LOSER"}, {3, "ENDDEFAULT"}, {4, "END1"}, {5, "END2"},
      {6, "END3"},     {7, "END4"},   {8, "END5"},  {9, "END6"},       {-1, RString()},
  };
  return names;
}

const EnumName* GetCombatModeNames() {
  // The value -1 stands in the first row as well as in the end row, so only the empty name can
  // mark the end.
  static const EnumName names[] = {
      {-1, "NO CHANGE", "STR_NO_CHANGE"}, {0, "BLUE", "STR_IGNORE"},  {1, "GREEN", "STR_BYPASS"},
      {2, "WHITE", "STR_WHITE"},          {3, "YELLOW", "STR_CONTACT"}, {4, "RED", "STR_ENGAGE"},
      {-1, RString()},
  };
  return names;
}

const EnumName* GetGameModeNames() {
  static const EnumName names[] = {
      {0, "NETWARE"}, {1, "ARCADE"}, {2, "INTRO"}, {1, "NORMAL"}, {1, "TRAINING"}, {-1, RString()},
  };
  return names;
}

RString MissionEndModeName(int32_t value) {
  return EnumNameTable::GetName(GetMissionEndModeNames(), value);
}

int32_t MissionEndModeValue(const char* name) {
  return EnumNameTable::GetValue(GetMissionEndModeNames(), name);
}
