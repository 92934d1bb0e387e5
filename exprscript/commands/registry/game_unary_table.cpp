/*
 * Lists the commands that take one operand on their right. A row gives the result type, the script
 * name, the handler, the operand's type and name, and the help texts. Most rows read a config
 * entry; the others ask an object for its side or pass a text to the shard setting. The rows are
 * built on the first call and then shared by later ones.
 */
#include "exprscript/commands/handlers/config_commands.h"
#include "exprscript/commands/handlers/side_commands.h"
#include "exprscript/commands/handlers/storage_commands.h"
#include "exprscript/commands/registry/game_command_tables.h"
#include "exprscript/commands/values/game_types.h"

// The unary commands whose handlers exist, in the order the game registers
// them.

namespace {

// The three texts between the example and "General" stay empty for these rows.
CommandRowTexts Texts(const char* description, const char* example = "") {
  return {description, example, "", "", "", "General"};
}

}  // namespace

std::span<const UnaryOperatorInfo> GameUnaryRows() {
  // For example, the "count" row takes a GameConfig operand and answers a GameScalar through
  // ConfigCount. The array is static so that the span stays valid after the return.
  static const UnaryOperatorInfo rows[] = {
      // Configuration access.
      {GameScalar, "count", &ConfigCount, GameConfig, "config",
       Texts("The number of a class's own members.", "count (configFile >> \"CfgVehicles\")")},
      {GameString, "configName", &ConfigName, GameConfig, "config", Texts("The entry's name.")},
      {GameConfig, "inheritsFrom", &ConfigInheritsFrom, GameConfig, "config",
       Texts("The class a class inherits from.")},
      {GameBool, "isClass", &ConfigIsClass, GameConfig, "config", Texts("The entry is a class.")},
      {GameBool, "isArray", &ConfigIsArray, GameConfig, "config", Texts("The entry is an array.")},
      {GameBool, "isNumber", &ConfigIsNumber, GameConfig, "config",
       Texts("The entry is a number.")},
      {GameBool, "isText", &ConfigIsText, GameConfig, "config", Texts("The entry is a text.")},
      {GameScalar, "getNumber", &ConfigGetNumber, GameConfig, "config",
       Texts("The entry's value as a number.")},
      {GameString, "getText", &ConfigGetText, GameConfig, "config",
       Texts("The text of a text entry.")},
      {GameArray, "getArray", &ConfigGetArray, GameConfig, "config",
       Texts("The items of an array entry.")},
      // Sides.
      {GameSide, "side", &ObjectSide, GameObject, "object",
       Texts("The side of an object.", "side player")},
      // Storage.
      {GameNothing, "dbSelectShard", &SelectShard, GameString, "Shard identity",
       Texts("Set custom server shard id.", "dbSelectShard 099999")},
  };
  return rows;
}
