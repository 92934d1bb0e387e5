#pragma once
// The mission's own commands: its end, its names, the worlds of the
// configuration, saving, the engine's artillery and the lists of mission
// event handlers.

#include <cstdint>
#include <string>
#include <vector>

#include "exprscript/game_state.h"

// "endMission" / "failMission" end type: the mission ends with that type;
// "" and "CONTINUE" (any case) do nothing. "forceEnd": the end alone.
GameValue EndMission(GameState* state, const GameValue& type);
GameValue FailMission(GameState* state, const GameValue& type);
GameValue ForceEnd(GameState* state);
// The running mission's and the loaded world's names.
GameValue MissionName(GameState* state);
GameValue WorldName(GameState* state);
// "listWorlds": [description, class] of every class of "CfgWorlds" with a
// non-empty "worldName" and "description".
GameValue ListWorlds(GameState* state);
// "missionStart": [year, month, day, hour, minute, second] of the local
// time the running network mission started at; six zeros in any other
// mode and without a network server.
GameValue MissionStart(GameState* state);
// "allMissionObjects" type (server only): every object of the landscape's
// grid, cells in rows, except map objects with a named model and roads,
// whose type derives from the class of that name (any case); "" for all.
GameValue AllMissionObjects(GameState* state, const GameValue& type);
// vehicle "enableCopilot" on (server only): a crewed vehicle's copilot
// switch through its seats, and the vehicle marked for an update.
GameValue EnableCopilot(GameState* state, const GameValue& vehicle, const GameValue& enable);
// "enableSaving" enable or [enable, save now]; "savingEnabled".
GameValue EnableSaving(GameState* state, const GameValue& operand);
GameValue SavingEnabled(GameState* state);
// "saveGame" / "loadGame": the World's save and load requests.
GameValue SaveGame(GameState* state);
GameValue LoadGame(GameState* state);
// "saveVar" name and "saveJoysticks" have no effect on the server.
GameValue SaveVar(GameState* state, const GameValue& name);
GameValue SaveJoysticks(GameState* state);
GameValue EnableEngineArtillery(GameState* state, const GameValue& enabled);
// "activateAddons" names: every element must be a text; the World then
// makes them, with those its configuration preloads, the loaded world's
// owner and what they require, the active addons.
GameValue ActivateAddons(GameState* state, const GameValue& names);
// "playMission" [campaign, mission(, skip briefing)]: its checks only, as
// the server has no game client to start a mission in.
GameValue PlayMission(GameState* state, const GameValue& arguments);
// "endDisconnectPlayer" [person, uid]: the network server finishes the
// player's disconnection; nothing for another array or without a server.
GameValue EndDisconnectPlayer(GameState* state, const GameValue& arguments);
// "addMissionEventHandler" [type, code or text]: the handler's index in
// its type's list, -1 for an unknown type or a full list;
// "removeMissionEventHandler" [type, index]; "removeAllMissionEventHandlers"
// type.
GameValue AddMissionEventHandler(GameState* state, const GameValue& arguments);
GameValue RemoveMissionEventHandler(GameState* state, const GameValue& arguments);
GameValue RemoveAllMissionEventHandlers(GameState* state, const GameValue& type);

// The end types by name (case ignored); a name that is none reads as
// kUnlistedEndType, which ends the mission like a listed one.
inline constexpr int32_t kUnlistedEndType = INT32_MIN;
int32_t MissionEndType(const std::string& name);

// What the last end request asked for, until the World keeps it.
struct MissionEndRequest {
  bool endRequested = false;
  bool missionFailed = false;
  bool failRequested = false;
  std::string endType;
};
MissionEndRequest& TheMissionEndRequest();

// The mission event types by name (case ignored); kInvalidMissionEvent for
// any other name.
enum MissionEventType : int32_t {
  kMissionEventEnded = 0,
  kMissionEventSelectedActionPerformed,
  kMissionEventSelectedRotorLibActionPerformed,
  kMissionEventSelectedActionChanged,
  kMissionEventSelectedRotorLibActionChanged,
  kMissionEventControlsShifted,
  kInvalidMissionEvent,
};
MissionEventType MissionEventTypeOf(const std::string& name);

// The handlers of each type live in the World's lists (saved with it,
// emptied when a mission starts, run when the World raises the event);
// scripts fill each with at most kMaxMissionEventHandlers. Without a World
// nothing is stored and the index is -1.
inline constexpr int32_t kMaxMissionEventHandlers = 1024;
