#pragma once
// The storage back end's and the central economy's script commands: the
// economy's start-up, the storage environment and shard, the characters'
// loads, saves and deaths through the hive, the economy's autotests and
// spawn analysis, and a few economy properties of objects.

#include <string>

#include "exprscript/game_state.h"

// "dbInitEconomy" array: one Boolean runs the economy offline (true) or
// online; one text names the back end's host, which must pass the storage
// host check (else offline, one line); any other array runs online against
// the configured hosts. Offline is said in the report log and on the
// console; the freeze watchdog then allows 900 s for the start-up, which
// blocks the main thread. True in every case.
GameValue InitEconomy(GameState* state, const GameValue& arguments);
// "dbSelectEnviroment" text: the economy settings' environment.
GameValue SelectEnvironment(GameState* state, const GameValue& text);
// "dbSelectShard" text: the text becomes the economy settings' shard id by
// the one shard id rule (a refused text leaves it empty), and the request
// is written to the report log.
GameValue SelectShard(GameState* state, const GameValue& text);
// "dbServerGetCharacter" uid: server only; starts the character's load.
GameValue ServerGetCharacter(GameState* state, const GameValue& uid);
// "dbServerSaveCharacter" / "dbDestroyCharacter" [uid, person]: the hive's
// save of the living or the dead character; false for an object operand,
// a wrong array, an empty uid or an object that is no person. Only the
// save has a role test.
GameValue ServerSaveCharacter(GameState* state, const GameValue& arguments);
GameValue DestroyCharacter(GameState* state, const GameValue& arguments);
// "dbIdentifyCharacter": the local identity's text (see LocalIdentityText).
GameValue IdentifyCharacter(GameState* state);
// "dbAutoTest" [name, parameters...]: an autotest request to the
// economy's debug object, which the economy is created for first.
GameValue AutoTest(GameState* state, const GameValue& arguments);
// "dbSpawnAnalyze" / "dbSpawnAttempt" class name.
GameValue SpawnAnalyze(GameState* state, const GameValue& className);
GameValue SpawnAttempt(GameState* state, const GameValue& className);
// person "initDBIDs" [b, a]: the person's storage ids, each the nearest
// integer (ties to even).
GameValue InitStorageIds(GameState* state, const GameValue& person, const GameValue& ids);
// "increaseLifetime" object: the entity's economy lifetime starts again.
GameValue IncreaseLifetime(GameState* state, const GameValue& object);
// "hideObject" / "deleteCollection" object, and object "hideObject" Boolean:
// server only; the object's entity hidden (or shown again for false).
GameValue HideObject(GameState* state, const GameValue& object);
GameValue DeleteCollection(GameState* state, const GameValue& object);
GameValue HideObjectSwitch(GameState* state, const GameValue& object, const GameValue& hide);
// "areaFlags" object: the set flags of the economy area the object stands
// in, as decimal texts of their mask values, ascending; [] outside every
// area.
GameValue AreaFlags(GameState* state, const GameValue& object);
// "armoryPoints" / "setArmoryPoints" number: the user profile's
// "armoryPoints" (0 without a readable profile; nothing is written then).
GameValue ArmoryPoints(GameState* state);
GameValue SetArmoryPoints(GameState* state, const GameValue& points);
// "distributionRegion": the platform's distribution as a region number,
// always 0 on the dedicated server.
GameValue DistributionRegion(GameState* state);
// "spawnTest" array: obsolete; says so in the report log.
GameValue SpawnTest(GameState* state, const GameValue& arguments);

// The process's own identity as the storage names its character.
struct LocalIdentity {
  std::string text;
  int32_t number = 0;
  // The game-server platform's user, when its client pipe is there.
  bool platformPipe = false;
  uint64_t platformUser = 0;
};
// The text, else the number (at least 1), else the platform user, else
// "ERROR".
std::string LocalIdentityText(const LocalIdentity& identity);
// The region of a distribution id: 1485 to 1494 are 1 to 10, others 0.
int32_t DistributionRegionOf(int32_t distribution);
