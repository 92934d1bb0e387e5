#pragma once
// What the storage commands ask of the process's persistence: the
// economy's start-up, a player's character request and the stores of a
// living and a dead character, each a no-op that succeeds while the economy
// runs offline. The default goes to the process's hive and its character
// storage; tests install their own.

#include <string>

#include "economy/hive_start_up.h"
#include "bindings/commands/values/game_value_links.h"

class HiveCharacterStorage;
class ScriptPerson;

class ScriptStorageHive {
 public:
  // storage null: the process's character storage.
  explicit ScriptStorageHive(HiveCharacterStorage* storage = nullptr) : storage_(storage) {}
  virtual ~ScriptStorageHive() = default;
  ScriptStorageHive(const ScriptStorageHive&) = delete;
  ScriptStorageHive& operator=(const ScriptStorageHive&) = delete;
  // Runs the economy's start-up sequence; its answer.
  virtual bool StartUp(const HiveStartParams& params);
  // Starts the asynchronous load of the uid's character for its player.
  virtual void RequestCharacter(const std::string& uid);
  // Queues the living character; true (offline: nothing done).
  virtual bool SaveCharacter(const std::string& uid, ScriptPerson& person, ScriptNetworkId id);
  // Writes the death record once per person; false for a second one, and
  // away from the server for a person that is not the local player's.
  virtual bool SaveCharacterDead(const std::string& uid, ScriptPerson& person, ScriptNetworkId id);

 private:
  HiveCharacterStorage& Storage();

  HiveCharacterStorage* const storage_;
};

// The installed hive; never null. Installing null puts the default back;
// returns the previous one.
ScriptStorageHive& TheScriptStorageHive();
ScriptStorageHive* InstallScriptStorageHive(ScriptStorageHive* hive);
