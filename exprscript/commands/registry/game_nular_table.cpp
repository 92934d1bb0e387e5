#include "exprscript/commands/handlers/config_commands.h"
#include "exprscript/commands/registry/game_command_tables.h"
#include "exprscript/commands/values/game_types.h"

// The nular commands whose handlers exist, in the order the game registers
// them.

std::span<const NularOperatorInfo> GameNularRows() {
  static const NularOperatorInfo rows[] = {
      {GameConfig, "configFile", &ConfigFileRoot,
       {"The root of the game's configuration.", "configFile >> \"CfgVehicles\"", "", "", "",
        "General"}},
      {GameConfig, "missionConfigFile", &MissionConfigFileRoot,
       {"The root of the mission's description.", "missionConfigFile >> \"Header\"", "", "", "",
        "General"}},
  };
  return rows;
}
