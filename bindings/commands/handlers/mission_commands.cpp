/*
 * Carries out the script commands that act on the mission as a whole: ending it, naming it,
 * saving, listing its objects and managing its event handlers. The ending commands fill one
 * process-wide request record and, when an end type was given, pass its number to the World; none
 * of them ends the mission on the spot. Handlers ask for the World at the moment of the call and
 * do without it when there is none. Two name tables, searched without regard to case, turn end
 * types and event names into the numbers the World works with.
 */
#include "bindings/commands/handlers/mission_commands.h"

#include <strings.h>

#include <array>
#include <ctime>

#include "app/app_links.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "bindings/commands/values/game_types.h"
#include "entities/entity.h"
#include "bindings/commands/handlers/near_queries.h"
#include "bindings/commands/handlers/object_command_seams.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/handler_conventions.h"
#include "landscape/landscape.h"
#include "network/server/mission_cycle.h"
#include "network/server/server_mission_cycle.h"
#include "objects/object.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/server/server_requests.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace {

struct NamedNumber {
  const char* name;
  int32_t number;
};

// Lookup goes by name, so the order is free, but the numbers reach World::SetEndMode as they stand
// here. CONTINUE has to keep 0, which RequestEnd takes as no end at all.
constexpr std::array<NamedNumber, 10> kEndTypes = {{{"CONTINUE", 0},
                                                    {"KILLED", 1},
                                                    {"LOSER", 2},
                                                    {"ENDDEFAULT", 3},
                                                    {"END1", 4},
                                                    {"END2", 5},
                                                    {"END3", 6},
                                                    {"END4", 7},
                                                    {"END5", 8},
                                                    {"END6", 9}}};

// Only the counts are compared: a kind added on one side alone stops the build, while two kinds in
// a different order would still pass.
static_assert(kInvalidMissionEvent == World::kMissionEventKinds,
              "the command's event types are the World's kinds");

// A name's index is its MissionEventType, so "ControlsShifted" at index 5 is
// kMissionEventControlsShifted. A new name belongs at its enumerator's place; a missing one would
// still compile and leave a null pointer at the end for strcasecmp.
constexpr std::array<const char*, kInvalidMissionEvent> kEventTypes = {
    "Ended",
    "SelectedActionPerformed",
    "SelectedRotorLibActionPerformed",
    "SelectedActionChanged",
    "SelectedRotorLibActionChanged",
    "ControlsShifted"};

// The end request both commands make; false when the type asks for none.
bool RequestEnd(const GameValue& type, bool failed) {
  const std::string text = type.GetString().CStr();
  const int32_t number = MissionEndType(text);
  // The empty text needs its own test, because MissionEndType gives it kUnlistedEndType and not 0.
  // Thus "" and "continue" change nothing, "end1" goes on with 4, and a name outside the table
  // goes on with INT32_MIN.
  if (text.empty() || number == 0) return false;
  MissionEndRequest& request = TheMissionEndRequest();
  request.endRequested = true;
  request.missionFailed = failed;
  // Kept as the script spelled it, so "end1" stays in lower case and a reader has to ignore case
  // itself.
  request.endType = text;
  // Set but not cleared here, unlike missionFailed, which follows the latest request: failMission
  // "LOSER" and then endMission "END1" leave missionFailed false and failRequested true.
  if (failed) request.failRequested = true;
  if (World* const world = GetWorld()) world->SetEndMode(number);
  return true;
}

// A non-empty text of the class's entry.
bool HasText(const ParamClass& entry, const char* name) {
  const ParamEntryPtr value = entry.FindEntry(name);
  // The order of the tests matters: a missing entry is a null pointer, and a class is ruled out
  // before its text is asked for.
  return value && !value->IsClass() && !value->GetValueString().IsEmpty();
}

}  // namespace

int32_t MissionEndType(const std::string& name) {
  for (const NamedNumber& type : kEndTypes)
    if (strcasecmp(type.name, name.c_str()) == 0) return type.number;
  return kUnlistedEndType;
}

// Made at the first call and kept until the process ends. It is returned by reference, so the
// commands and whoever carries out the end work on the same record.
MissionEndRequest& TheMissionEndRequest() {
  static MissionEndRequest request;
  return request;
}

MissionEventType MissionEventTypeOf(const std::string& name) {
  for (size_t i = 0; i < kEventTypes.size(); ++i)
    if (strcasecmp(kEventTypes[i], name.c_str()) == 0) return static_cast<MissionEventType>(i);
  // This value equals the length of kEventTypes, so callers must rule it out before they use the
  // result as an index.
  return kInvalidMissionEvent;
}

// The answer of RequestEnd is dropped, so a script can't tell an ignored type from an accepted
// one.
GameValue EndMission(GameState*, const GameValue& type) {
  RequestEnd(type, false);
  return {};
}

GameValue FailMission(GameState*, const GameValue& type) {
  RequestEnd(type, true);
  return {};
}

// Sets the flag alone: the end type and the failure flags keep what an earlier endMission or
// failMission left, and the World's end mode stays untouched.
GameValue ForceEnd(GameState*) {
  TheMissionEndRequest().endRequested = true;
  return {};
}

GameValue MissionName(GameState*) {
  return GameValue(TheGameGlobals().missionName);
}

GameValue WorldName(GameState*) {
  return GameValue(TheGameGlobals().worldName);
}

GameValue ListWorlds(GameState*) {
  GameArrayType worlds;
  const ParamEntryPtr root = GlobalConfig().FindEntry("CfgWorlds");
  const ParamClass* const classes = root ? root->GetClassInterface() : nullptr;
  if (classes == nullptr) return GameValue(worlds);
  for (int i = 0; i < classes->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = classes->GetEntryByIndex(i);
    const ParamClass* const world = entry ? entry->GetClassInterface() : nullptr;
    // Having passed this test, the class surely has a "description" entry, so the lookup below can
    // be used without a null check.
    if (world == nullptr || !HasText(*world, "worldName") || !HasText(*world, "description"))
      continue;
    GameArrayType pair;
    pair.Add(GameValue(world->FindEntry("description")->GetValueString()));
    pair.Add(GameValue(entry->GetName()));
    worlds.Add(GameValue(pair));
  }
  return GameValue(worlds);
}

GameValue MissionStart(GameState*) {
  std::tm start{};
  const World* const world = GetWorld();
  // The cast gives null both without a server and for a server of another class; either way the
  // start time stays unknown.
  auto* const server = dynamic_cast<NetworkServer*>(GetNetworkManager().Server());
  const bool network = world != nullptr && world->Mode() == World::kModeNetware;
  if (network && server != nullptr && server->MissionCycle() != nullptr)
    start = server->MissionCycle()->Cycle().MissionStartLocalTime();
  // Days of a month run from 1, so a day of 0 marks the zeroed tm that no server filled. A tm
  // counts years from 1900 and months from 0: 109 and 5 become 2009 and 6. Without the test an
  // unknown start would read as year 1900, month 1.
  const bool known = start.tm_mday != 0;
  GameArrayType numbers;
  for (const int field : {known ? start.tm_year + 1900 : 0, known ? start.tm_mon + 1 : 0, start.tm_mday,
                          start.tm_hour, start.tm_min, start.tm_sec}) {
    numbers.Add(GameValue(static_cast<float>(field)));
  }
  return GameValue(std::move(numbers));
}

GameValue AllMissionObjects(GameState* state, const GameValue& type) {
  if (!CheckServerRole(*state, "allMissionObjects")) return {};
  GameArrayType found;
  Landscape* const landscape = ScriptLandscape();
  if (landscape == nullptr) return GameValue(std::move(found));
  const RString name = type.GetString();
  const int range = landscape->GetScenery()._landRange;
  // Asking for one cell at a time with z outermost gives the row order; a single call for the
  // whole grid would run column by column, since ForEachObjectInCells has x outermost.
  for (int z = 0; z < range; ++z) {
    for (int x = 0; x < range; ++x) {
      ForEachObjectInCells(*landscape, GridRect{x, z, x + 1, z + 1}, [&found, &name](Object& object) {
        const ObjectKind kind = object.GetObjectKind();
        if (kind == ObjectKind::Primary || kind == ObjectKind::Road) return true;
        if (!name.IsEmpty() && !TypeDerivesFromName(object.GetType(), name.CStr())) return true;
        found.Add(GameValueFromWorldObject(&object));
        return true;
      });
    }
  }
  return GameValue(std::move(found));
}

GameValue EnableCopilot(GameState* state, const GameValue& vehicle, const GameValue& enable) {
  if (!CheckServerRole(*state, "enableCopilot")) return {};
  Object* const found = GameValueToWorldObject(vehicle);
  if (found == nullptr || !found->IsKindOf(NetworkObjectKind::Transport)) return {};
  TheScriptCrewSeats().EnableCopilot(*found, enable.GetBool());
  // Marked on every accepted call, even when the switch already stood that way.
  found->MarkNetworkDirty(NMCUpdateGeneric);
  return {};
}

GameValue EnableSaving(GameState* state, const GameValue& operand) {
  bool enable = true;
  // Stays true for the plain form, so enableSaving false means the same as [false, true]; a script
  // that wants no save has to pass [false, false].
  bool saveNow = true;
  if (operand.GetType() == GameBool) {
    enable = operand.GetBool();
  } else {
    const GameArrayType& array = operand.GetArray();
    if (!CheckArraySize(*state, array, 2) || !CheckType(*state, array[0], GameBool) ||
        !CheckType(*state, array[1], GameBool))
      return {};
    enable = array[0].GetBool();
    saveNow = array[1].GetBool();
  }
  // Off with a save now: saving stays on until that save has been made.
  if (World* const world = GetWorld()) world->EnableSaving(enable, saveNow);
  return {};
}

GameValue SavingEnabled(GameState*) {
  const World* const world = GetWorld();
  return GameValue(world != nullptr && world->SavingEnabled());
}

GameValue SaveGame(GameState*) {
  World* const world = GetWorld();
  // Without a living real player the command is dropped with no error. Otherwise it only places a
  // request with the World, so no save exists yet when the script goes on.
  if (world != nullptr && world->GetRealPlayer() != nullptr && !world->IsRealPlayerDead())
    world->RequestAutoSave(false);
  return {};
}

GameValue LoadGame(GameState*) {
  // Unlike saveGame this doesn't look at the player, so a load can be requested after his death.
  if (World* const world = GetWorld()) world->RequestLoadAutoSave();
  return {};
}

GameValue SaveVar(GameState*, const GameValue&) {
  return {};
}

GameValue SaveJoysticks(GameState*) {
  return {};
}

GameValue EnableEngineArtillery(GameState*, const GameValue& enabled) {
  if (World* const world = GetWorld()) world->SetArtilleryEnabled(enabled.GetBool());
  return {};
}

GameValue PlayMission(GameState* state, const GameValue& arguments) {
  const GameArrayType& array = arguments.GetArray();
  if (array.Size() != 2 && array.Size() != 3) {
    // Called only to raise the size error: both 2 and 3 are valid, but the check takes a single
    // number.
    CheckArraySize(*state, array, 3);
    return {};
  }
  if (array.Size() == 3 && !CheckType(*state, array[2], GameBool)) return {};
  if (!CheckType(*state, array[0], GameString)) return {};
  if (array[1].GetType() != GameString && array[1].GetType() != GameConfig)
    state->TypeError(GameString, array[1].GetType());
  // A mission is started only in a game client, which the server has not.
  return {};
}

GameValue AddMissionEventHandler(GameState* state, const GameValue& arguments) {
  const GameArrayType& array = arguments.GetArray();
  if (!CheckArraySize(*state, array, 2)) return GameValue(-1.0f);
  if (!CheckType(*state, array[0], GameString)) return GameValue(-1.0f);
  if (array[1].GetType() != GameString && array[1].GetType() != GameCode) {
    state->TypeError(GameString, array[1].GetType());
    return GameValue(-1.0f);
  }
  const MissionEventType type = MissionEventTypeOf(array[0].GetString().CStr());
  World* const world = GetWorld();
  // Has to come before the handler list is read and the log line is made, since both use the type
  // as an index.
  if (type == kInvalidMissionEvent || world == nullptr) return GameValue(-1.0f);
  // With 1024 handlers stored the next one is refused, and the existing ones stay as they are.
  if (world->MissionEventHandlers(type).Size() >= kMaxMissionEventHandlers) {
    LstF("addMissionEventHandler: the %s handlers are full (%d), the handler is refused",
         kEventTypes[type], kMaxMissionEventHandlers);
    return GameValue(-1.0f);
  }
  return GameValue(static_cast<float>(world->AddMissionEventHandler(type, array[1].GetString())));
}

GameValue RemoveMissionEventHandler(GameState* state, const GameValue& arguments) {
  const GameArrayType& array = arguments.GetArray();
  if (!CheckArraySize(*state, array, 2) || !CheckType(*state, array[0], GameString) ||
      !CheckType(*state, array[1], GameScalar))
    return {};
  const MissionEventType type = MissionEventTypeOf(array[0].GetString().CStr());
  World* const world = GetWorld();
  if (type != kInvalidMissionEvent && world != nullptr)
    world->RemoveMissionEventHandler(type, RoundToInt(array[1].GetScalar()));
  return {};
}

GameValue RemoveAllMissionEventHandlers(GameState*, const GameValue& type) {
  const MissionEventType event = MissionEventTypeOf(type.GetString().CStr());
  World* const world = GetWorld();
  if (event != kInvalidMissionEvent && world != nullptr) world->ClearMissionEventHandlers(event);
  return {};
}

GameValue ActivateAddons(GameState* state, const GameValue& names) {
  AutoArray<RString> listed;
  for (const GameValue& name : names.GetArray()) {
    // The names are gathered first, so one element of a wrong type ends the command before the
    // World has changed any addon.
    if (!CheckType(*state, name, GameString)) return {};
    listed.Add(name.GetString());
  }
  if (World* const world = GetWorld()) world->PreloadAddons(listed, TheGameGlobals().worldName);
  return {};
}

GameValue EndDisconnectPlayer(GameState*, const GameValue& arguments) {
  const GameArrayType& array = arguments.GetArray();
  // A wrong size is ignored without a script error, unlike in the commands that use
  // CheckArraySize.
  if (array.Size() != 2) return {};
  auto* const server = dynamic_cast<NetworkServer*>(GetNetworkManager().Server());
  if (server == nullptr || server->Requests() == nullptr) return {};
  const ScriptNetworkId person = GameValueNetworkId(array[0]);
  server->Requests()->OnDisconnectFinished(NetworkId(person.creator, person.id),
                                           array[1].GetString().CStr());
  return {};
}
