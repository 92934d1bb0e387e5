/*
 * Lists the commands that take no operand, each row tying a result type and a script name to its
 * handler and help texts. The side rows share one handler template, instantiated once per side
 * constant, while the two configuration roots have handlers of their own. Callers get a view of
 * the table, not a copy.
 */
#include "exprscript/commands/handlers/config_commands.h"
#include "exprscript/commands/handlers/side_commands.h"
#include "exprscript/commands/registry/game_command_tables.h"
#include "exprscript/commands/values/game_types.h"

// The nular commands whose handlers exist, in the order the game registers
// them.

namespace {

// A row without an example gets an empty text there, and the last text is "General" for each row.
CommandRowTexts NularTexts(const char* description, const char* example = "") {
  return {description, example, "", "", "", "General"};
}

}  // namespace

std::span<const NularOperatorInfo> GameNularRows() {
  // Static because the returned span owns nothing: the rows must outlive the call.
  static const NularOperatorInfo rows[] = {
      // Sides.
      {GameSide, "east", &SideNular<TEast>, NularTexts("The East side.")},
      {GameSide, "west", &SideNular<TWest>, NularTexts("The West side.")},
      {GameSide, "resistance", &SideNular<TGuerrila>, NularTexts("The Resistance side.")},
      {GameSide, "civilian", &SideNular<TCivilian>, NularTexts("The Civilian side.")},
      {GameSide, "sideUnknown", &SideNular<TSideUnknown>, NularTexts("The unknown side.")},
      {GameSide, "sideEnemy", &SideNular<TEnemy>, NularTexts("The Enemy side (used for renegades).")},
      {GameSide, "sideFriendly", &SideNular<TFriendly>,
       NularTexts("The Friendly side (used for captives).")},
      {GameSide, "sideLogic", &SideNular<TLogic>, NularTexts("The Logic side.")},
      // Configuration access.
      {GameConfig, "configFile", &ConfigFileRoot,
       NularTexts("The root of the game's configuration.", "configFile >> \"CfgVehicles\"")},
      {GameConfig, "missionConfigFile", &MissionConfigFileRoot,
       NularTexts("The root of the mission's description.", "missionConfigFile >> \"Header\"")},
  };
  return rows;
}
