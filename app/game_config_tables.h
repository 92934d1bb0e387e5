#pragma once
// The game's tables that are read from the merged configuration (the
// inventory slots): the application fills them once the addons'
// configuration is merged and empties them when it ends. A layer above
// installs them; without one there is nothing to fill.

class ParamFile;

class GameConfigTables {
 public:
  virtual ~GameConfigTables() = default;
  virtual void Load(const ParamFile& global) = 0;
  virtual void Clear() = 0;
};

// Installs the tables (null: none) and answers the previous.
GameConfigTables* InstallGameConfigTables(GameConfigTables* tables);
// What the application runs; each does nothing without tables.
void LoadGameConfigTables(const ParamFile& global);
void ClearGameConfigTables();
