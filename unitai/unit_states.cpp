/*
 * Supplies the tables that pair the numeric states of units with their text names. Each is a
 * static array built on first call, so the returned pointer stays valid for later use and must not
 * be freed. The arrays carry no length: an entry of -1 without text closes each one and has to
 * stay last.
 */
#include "unitai/unit_states.h"

#include "core/strings/enum_name_table.h"

const EnumName* GetLifeStateNames() {
  static const EnumName names[] = {{0, "ALIVE"}, {1, "DEAD"}, {2, "ASLEEP"}, {3, "UNCONSCIOUS"}, {-1, RString()}};
  return names;
}

const EnumName* GetUnitStateNames() {
  static const EnumName names[] = {
      {0, "WAIT"},    {1, "INIT"},    {2, "INITFAILED"}, {3, "BUSY"},    {4, "OK"},           {5, "DELAY"},
      {6, "CARGO"},   {7, "STOPPING"}, {8, "REPLAN"},    {9, "STOPPED"}, {10, "PLANNING"}, {-1, RString()}};
  return names;
}

const EnumName* GetMoveModeNames() {
  static const EnumName names[] = {
      {0, "DIRECT NORMAL"}, {1, "DIRECT EXACT"}, {2, "NORMAL"}, {3, "EXACT"}, {-1, RString()}};
  return names;
}

const EnumName* GetPlanningModeNames() {
  static const EnumName names[] = {{0, "DoNotPlan"},      {1, "DoNotPlanFormation"}, {2, "LEADER PLANNED"},
                                   {3, "LEADER DIRECT"},  {4, "VEHICLE PLANNED"},    {-1, RString()}};
  return names;
}

// Here -1 appears twice, as NO CHANGE and in the closing entry, so only the text tells them apart.
const EnumName* GetUnitCombatModeNames() {
  static const EnumName names[] = {{-1, "NO CHANGE"}, {0, "BLUE"}, {1, "GREEN"}, {2, "WHITE"},
                                   {3, "YELLOW"},     {4, "RED"},  {-1, RString()}};
  return names;
}

// The values are single bits that can be combined: 5 stands for TARGET and AUTOTARGET together and
// has no entry of its own.
const EnumName* GetDisabledAIFlagNames() {
  static const EnumName names[] = {
      {1, "TARGET"}, {4, "AUTOTARGET"}, {2, "MOVE"}, {8, "ANIM"}, {64, "FSM"}, {-1, RString()}};
  return names;
}

// Entries are not in numeric order: the one at position 5 holds 6, so look up by value, not by
// position.
const EnumName* GetWatchModeNames() {
  static const EnumName names[] = {{0, "NO"},  {1, "DIR"},        {2, "POS"},    {3, "POS-GLANCE"},
                                   {4, "TGT"}, {6, "TGT-GLANCE"}, {5, "AROUND"}, {-1, RString()}};
  return names;
}

const EnumName* GetBrainFSMKindNames() {
  static const EnumName names[] = {{0, "Formation"}, {-1, RString()}};
  return names;
}

const EnumName* GetDangerKindNames() {
  static const EnumName names[] = {{0, "Danger"}, {-1, RString()}};
  return names;
}
