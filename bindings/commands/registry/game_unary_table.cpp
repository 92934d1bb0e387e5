/*
 * Builds the table of commands that take one operand and hands it out as a span. A row holds the
 * result type, the script name, the handler, the operand type with its readable label, and a
 * family text; Row packs them, and StandIn does the same for a name whose handler is generated
 * from the name itself. One name may own several rows that differ in operand type, and several
 * names may share one handler. Where either of two types will do, a row names a union from the
 * type sets, which is built while the table is being filled.
 */
#include "bindings/commands/handlers/ai_team_commands.h"
#include "bindings/commands/handlers/camera_commands.h"
#include "bindings/commands/handlers/car_fluid_commands.h"
#include "bindings/commands/handlers/chat_radio_commands.h"
#include "bindings/commands/handlers/cinema_border_command.h"
#include "bindings/commands/handlers/config_commands.h"
#include "bindings/commands/handlers/crew_commands.h"
#include "bindings/commands/handlers/diagnostics_commands.h"
#include "bindings/commands/handlers/event_handler_commands.h"
#include "bindings/commands/handlers/fsm_commands.h"
#include "bindings/commands/handlers/input_commands.h"
#include "bindings/commands/handlers/inventory_move_commands.h"
#include "bindings/commands/handlers/inventory_query_commands.h"
#include "bindings/commands/handlers/line_script.h"
#include "bindings/commands/handlers/magazine_commands.h"
#include "bindings/commands/handlers/marker_commands.h"
#include "bindings/commands/handlers/mission_commands.h"
#include "bindings/commands/handlers/namespace_commands.h"
#include "bindings/commands/handlers/near_queries.h"
#include "bindings/commands/handlers/object_geometry.h"
#include "bindings/commands/handlers/person_move_commands.h"
#include "bindings/commands/handlers/person_state_commands.h"
#include "bindings/commands/handlers/player_handler_slots.h"
#include "bindings/commands/handlers/player_identity_commands.h"
#include "bindings/commands/handlers/quillon_calls.h"
#include "bindings/commands/handlers/screen_commands.h"
#include "bindings/commands/handlers/script_commands.h"
#include "bindings/commands/handlers/side_commands.h"
#include "bindings/commands/handlers/sleep_commands.h"
#include "bindings/commands/handlers/sound_commands.h"
#include "bindings/commands/handlers/spawn_point_commands.h"
#include "bindings/commands/handlers/storage_commands.h"
#include "bindings/commands/handlers/string_commands.h"
#include "bindings/commands/handlers/system_commands.h"
#include "bindings/commands/handlers/time_commands.h"
#include "bindings/commands/handlers/title_commands.h"
#include "bindings/commands/handlers/vehicle_movement_commands.h"
#include "bindings/commands/handlers/weapon_inventory_commands.h"
#include "bindings/commands/handlers/weapon_state_commands.h"
#include "bindings/commands/handlers/weather_commands.h"
#include "bindings/commands/handlers/world_object_commands.h"
#include "effects/particles/particle_commands.h"
#include "bindings/commands/handlers/line_queries.h"
#include "bindings/commands/handlers/object_placement.h"
#include "bindings/commands/handlers/object_state.h"
#include "bindings/commands/handlers/place_search.h"
#include "bindings/commands/handlers/vehicle_creation_commands.h"
#include "bindings/commands/handlers/vehicle_lock_commands.h"
#include "bindings/commands/handlers/vehicle_state_commands.h"
#include "bindings/commands/registry/game_command_tables.h"
#include "bindings/commands/registry/game_type_sets.h"
#include "bindings/commands/registry/inert_commands.h"
#include "bindings/commands/registry/stand_in_commands.h"
#include "bindings/commands/values/game_types.h"

// The game's unary commands, grouped by the family whose handlers carry
// them out, overloads of one name together in the order they are tried.
// Families not written yet name the stand-in handler; the commands that
// only concern a client's screen name the inert ones.

namespace {

// Each family's description; the tables of one library share a unit.
namespace unary {

// Three pairs of names here share a handler: getPos and position, getDir and direction, getDammage
// and damage. A change to ObjectGetPos, ObjectGetDir or ObjectDamageValue therefore changes two
// commands at once. Most rows take an object, but ASLToATL, ATLToASL and collisionBox take an
// array, so they work on values a script supplies and need no object. removeAllItems sits in the
// family as its one row without a result, and it is an action, not a reading.
constexpr const char* kObjectState = "Reads an object's place, motion, damage or kind.";
// Belongs to clearVehicleInit, which takes an object and returns nothing. The text is kept apart
// from kObjectState so that a command about an object's initialisation code is not described as a
// reading of its state.
constexpr const char* kObjectEventHandlersAndActions = "An object's initialisation code.";
// The single "side" row turns an object into a GameSide. That is the type which the nular side
// commands such as west and east return, so a script can set the result of this command against
// one of those constants.
constexpr const char* kSides = "The side of an object.";
// actionKeysNames and actionKeysNamesArray accept an array or a string through one union row, so
// their handlers have to deal with both kinds of operand. The two differ in the result: one gives
// a single string, the other an array. actionKeys and actionName accept a string alone. keyName is
// the row that starts from a number, and setMousePosition is the one that insists on an array. A
// handler that learns to take a further type also needs its operand type widened here.
constexpr const char* kInput = "Keys, actions and the mouse.";
// Shows two ways of accepting an object or an array. nearestBuilding has a row for each type, both
// naming the NearestBuilding handler, while isOnRoad has one row with the union type. In both
// cases one handler receives either kind and must tell them apart itself. nearestObject and
// nearestObjects have different handlers, NearestObjectOf and NearestObjects, and differ in the
// result, one object against an array. roadsConnectedTo takes an object alone, and entities takes
// a string.
constexpr const char* kSpatialQueriesAndEntityLists = "Finds objects, surfaces and entities near a place.";
// Every row here takes an object, but the results are less uniform than the names suggest.
// lightIsOn returns a string, so a script has to compare it with a text, while isOn, inflamed and
// hasPower return a bool that can be tested as it is. flagLowered and scudState return numbers.
// particleDetachObject is the one row that returns nothing.
constexpr const char* kWorldObjects = "Flags, fires, lights and power of world objects.";
// Most rows are setters that return nothing and have a reader in the nular table: setDate with
// date, setWind with wind, setAccTime with accTime. The pairs agree on type, so setDate takes an
// array just as date returns one. DateToNumber and NumberToDate are the exceptions, with results
// of their own: the first turns an array into a number. The second also takes an array, despite
// its name, so a bare number does not match its operand type.
constexpr const char* kWeatherAndTime = "Changes the weather, the wind and the date.";
// Most rows take the object, but weaponAmmoEx and weaponeRemoveBullet take an array, and
// weaponState takes either through a union. The two RemoveBullet rows declare their result as
// array or nothing, so a script that uses the result must be ready for no value. The string in a
// row is the name that gets registered, which makes the spelling weaponeRemoveBullet part of the
// script interface: respelling it would cut off scripts that use it.
constexpr const char* kWeaponsMagazinesAndAmmunition = "Weapons, magazines and ammunition of an entity.";
// All of these rows take one object, whether the command concerns an item or the holder of items,
// so the operand type gives no hint which of the two a handler expects. moveToGround and
// moveToMyWorldPos return a bool, while the lock and unlock commands return nothing, with
// isLockedInventory as the reading beside them. There are two lock pairs with separate handlers,
// plain and FromScript. The second pair's unlocking command is registered as
// ulockInventoryFromScript, and that text is what a script has to write.
constexpr const char* kInventoryAndItems = "Items and inventories.";
// playSound has a string row followed by a row for anything, and rows of one name are tried in
// table order. A string therefore reaches PlaySoundNamed and any other value falls through to
// PlaySoundRecord. With the two rows swapped, the broad one would take strings as well and
// PlaySoundNamed would not be reached. playMusic has a string row and an array row, which do not
// overlap, so their order does not decide which handler is chosen.
constexpr const char* kSoundAndMusic = "Plays sounds and music.";
// scriptDone and terminate take a GameScript value, so they cannot be given a file name or a piece
// of code. The two FSM commands work with plain numbers instead: execFSM returns a number and
// completedFSM takes one, which means the operand type alone does not stop a script from passing
// an unrelated number. sleep and uisleep have separate handlers, as have preprocessFile and
// preprocessFileLineNumbers, so a change to one of a pair does not carry over to the other.
constexpr const char* kScriptsNamespacesAndStrings = "Runs scripts and builds texts.";
// The On... rows differ in what they accept. Most take code or a string through
// GameCodeOrStringCommand, but onPlayerConnecting takes code alone, and the three onBriefing rows
// take a string alone. Copying a neighbouring row can therefore widen or narrow a command without
// notice. addMissionEventHandler declares nothing or a number as its result, so a caller may get
// no number back. Its counterparts take different operands: an array for removeMissionEventHandler
// and a string for removeAllMissionEventHandlers.
constexpr const char* kMissionsAndMissionEvents = "The mission, its end and its event code.";
// The three log rows, diag_log, err_log and admin_log, take GameAny, so a script can pass a value
// of whatever type without turning it into text first, and the handlers have to cope with each
// type. Each has its own handler, so the logs are told apart by command name and not by an
// argument. setTimeForScripts is unusual for a setter because it returns a number, and
// endDisconnectPlayer takes an array yet returns an object.
constexpr const char* kDiagnosticsAndSystem = "Logs, versions and server settings.";
// dbServerSaveCharacter and dbDestroyCharacter accept an array or an object in one row, whereas
// dbServerGetCharacter accepts a string. These three return a bool, while the other db rows return
// nothing and so give a script no result to check. dbSelectEnviroment is registered in exactly
// that spelling although its handler is SelectEnvironment; the text in the row is the one scripts
// depend on, and the handler can be renamed without touching them.
constexpr const char* kStorageAndEconomy = "Storage of characters and the economy.";
// The family falls into two parts. The rows from createMine to airportSide keep the default
// category, while those from teamMember on pass "Agents". The second part works on GameTeamMember
// values: teamMember makes one from an object, agent leads from one back to an object, and the
// rest read a property of one. Because teamMember is the entry point, it alone in that part takes
// an object. leader returns a team member again, so its result can be fed to the same commands.
constexpr const char* kAiAgentsAndTeams = "AI agents and teams.";
// createVehicle is the one row here that takes an array; the others take an object. Two similar
// names have different results: locked returns a number, a state with room for more than two
// values, while lockedDriver returns a bool. Testing locked as if it were a bool would not fit its
// declared type. driver, commander, gunner and effectiveCommander return an object, and crew
// returns an array. deleteVehicle and moveOut act and return nothing.
constexpr const char* kVehiclesAndCrew = "Vehicles, their crew and state.";
// Every row takes a plain object, because the type system has no separate type for a person in
// these signatures. The handlers therefore have to deal with an object that is not a person.
// captive and captiveNum form a pair, one giving a bool and the other a number, so the declared
// type tells a script which of them it can test directly. hideBody and breakLegs are the two rows
// that act and return nothing.
constexpr const char* kPersons = "The state of persons.";
// Operands come in several kinds: playerOn, getClientUID, playerTarget and playerCursorPos take a
// number, while local, isPlayer, owner and getPlayerUID take an object. owner leads from an object
// to a number, and playerOn from a number to an object. netId and objectFromNetId run in opposite
// directions, object to string and string to object, so whoever changes the text form in one
// handler must change the other to match. playerAction takes an array or a string and returns an
// object.
constexpr const char* kPlayersAndNetworkIdentity = "Players and network identity.";
// The camera itself is an ordinary object to camDestroy, camCommitted, camPreloaded and camTarget.
// The shake and display switches take no camera: enableCamShake, camUseNVG and
// cameraEffectEnableHUD take a bool, and the three shake rows with parameters take an array.
// setCamShakeParams and setCamShakeDefParams have the same signature but separate handlers, so a
// mix-up of the two in a row would compile and register without complaint. The nular resetCamShake
// belongs with them.
constexpr const char* kCameraAndCutscenes = "Cameras and cutscenes.";
// systemChat takes a string, while statusChat takes an array or a string, so only the latter
// leaves room for more than the bare text in its operand. radioChannelCreate is the one row with a
// result, a number, which a script has to keep if it wants to refer to what it has created.
// enableRadio and enableSentences are bool switches with no reader in this table.
constexpr const char* kCommunication = "Radio and chat.";
// Four readings are registered under two names with one handler: position, type, size and colour,
// each with and without the "get" prefix. The other readings, such as markerDir and markerText,
// have the short name alone. Markers are passed around as strings, not objects, and createMarker
// and createMarkerLocal return a string as well, so their result fits the readers and the delete
// commands. The Local variants have handlers of their own, so a change to CreateMarker does not
// reach CreateMarkerLocal.
constexpr const char* kMarkersAndMap = "Map markers.";
// titleCut and cutText are two names for one handler, and cutRsc and cutObj name handlers ending
// in Layer0, while titleRsc and titleObj have their own. setObjectViewDistance has two rows told
// apart by operand: a number goes to SetObjectViewDistance and an array to SetObjectViewDistances,
// which differ by one letter and are easily confused. getShadowDistance is a reading registered as
// a unary command, so a script must write an operand after it, and GameAny lets that be whatever
// value it likes.
constexpr const char* kTitleEffectsAndScreen = "Title effects, view and screen settings.";
// Each row takes a GameConfig, the type that the nular configFile and missionConfigFile return.
// isArray, isNumber and isText stand beside getArray, getNumber and getText, so a script can ask
// what an entry holds before it picks the command that reads it. inheritsFrom returns a GameConfig
// again, which allows a script to follow a chain of entries with the same command. "count" is a
// general word, and here the operand type GameConfig is what marks this meaning of it.
constexpr const char* kConfigurationAccess = "Reads an entry of the configuration tree.";
// Belongs to "goto", which takes the label as a string and returns nothing. Since the label is
// ordinary text and not a checked symbol, whether it exists can be found out only when GoToLabel
// runs. The nular "exit" is its partner for leaving a line script.
constexpr const char* kScriptRunner = "Jumps to a label of a line script.";
// Belongs to "drop", whose handler comes from the particle effects headers and not from the
// command handlers. It takes a single array, so the parts of a particle reach the handler
// unchecked by the row: the table guarantees an array, not its length or the types inside it.
constexpr const char* kParticleSources = "Drops one particle.";
// Belongs to showCinemaBorder, which takes a bool. One command with a flag covers both showing and
// hiding, so there is no second row for the opposite action.
constexpr const char* kCinemaBorder = "Shows or hides the cinema border.";
// generateSpawnPoints returns nothing, while respawnDeadNPC returns an array, so only the second
// hands a script something to work with. Both take an array, and for both the table checks no more
// than that: the number and the types of the elements are left to the handler.
constexpr const char* kSpawnPoints = "Spawn points of players and characters.";
// The text for commands that are kept by name though they do nothing. openMap, with one row for an
// array and one for a bool, moveToFailed and sendUDPMessage name FalseValue, so a script that
// branches on them takes the false path. The GameNothing rows name EmptyValue. Dropping a row
// would make scripts that mention the name fail to find it, so a command with no work to do still
// needs its row, with the operand type its callers use.
constexpr const char* kInert = "Has no effect on the server.";

}  // namespace unary

// Builds one row; the result and the operand are passed separately because a command may turn one
// type into another, as getDir turns an object into a number. operandName is only a readable label
// beside the real operand type, so the two must be kept in step by hand: "array or string" goes
// with GameArrayOrString(). Three text pointers stand side by side at the end, and swapping two of
// them still compiles. In a shared unit this overloads the nular Row, and its six or seven
// arguments keep the two apart.
UnaryOperatorInfo Row(const GameType& result, const char* name, UnaryFunction handler,
                      const GameType& operand, const char* operandName, const char* description,
                      const char* category = "General") {
  // The values are matched to the fields by position, so their order has to follow
  // UnaryOperatorInfo. The operand and its label come between the handler and the inner record,
  // which a nular row has no need of. For the "fuel" row this gives GameScalar, "fuel", &FuelOf,
  // GameObject, "object" and then a record that begins with the vehicle text and ends with
  // "General", the default that applies because the call passes six arguments.
  return {result, name, handler, operand, operandName, {description, "", "", "", "", category}};
}

// Makes a row whose handler is generated from the command name. A plain function pointer carries
// no data with it, so one shared handler could not know under which name it was called. Passing
// the name as a template argument solves this: each name gives a separate StandInUnary function
// with its own address. The same holds for Result, which has to be known at compile time too. The
// declared result type is still an ordinary argument, so it must be chosen to suit Result by hand.
template <CommandName Name, Neutral Result>
UnaryOperatorInfo StandIn(const GameType& result, const GameType& operand,
                          const char* operandName, const char* description,
                          const char* category = "General") {
  // The registered name and the name built into the handler both come from the one template
  // argument, so they cannot drift apart. Name.text stays valid after this function returns,
  // because a class-type template argument is an object with static storage, not a local copy. The
  // remaining arguments pass straight to Row, so such a row has the same shape as one with a
  // handwritten handler and can stand anywhere in the table.
  return Row(result, Name.text, &StandInUnary<Name, Result>, operand, operandName, description,
             category);
}

}  // namespace

// The first call pays for filling the whole table, and later calls only return a view of it. It
// should not be called while the type records are still being constructed, since the rows read
// them as they are filled. Filling the table also calls functions such as GameArrayOrObject, which
// build their own static unions on demand, so those need no preparation by the caller. The
// elements are const, so a caller can read the rows but not patch them.
std::span<const UnaryOperatorInfo> GameUnaryRows() {
  // Order matters among rows of one name. playSound, playMusic, nearestBuilding,
  // setObjectViewDistance and openMap have two rows each, and the narrower operand has to come
  // first where one includes the other, as with the string row and the GameAny row of playSound.
  // Rows of different names do not compete, so grouping them by family is for the reader. A new
  // overload belongs next to the rows of its name, and a wider one after them.
  static const UnaryOperatorInfo rows[] = {
      // Object state
      Row(GameBool, "isNull", &ObjectIsNull, GameObject, "object", unary::kObjectState),
      Row(GameBool, "alive", &ObjectAlive, GameObject, "object", unary::kObjectState),
      Row(GameArray, "getPos", &ObjectGetPos, GameObject, "object", unary::kObjectState),
      Row(GameArray, "position", &ObjectGetPos, GameObject, "object", unary::kObjectState),
      Row(GameArray, "visiblePosition", &ObjectVisiblePosition, GameObject, "object", unary::kObjectState),
      Row(GameArray, "visiblePositionASL", &ObjectVisiblePositionASL, GameObject, "object", unary::kObjectState),
      Row(GameArray, "ASLToATL", &PositionASLToATL, GameArray, "array", unary::kObjectState),
      Row(GameArray, "ATLToASL", &PositionATLToASL, GameArray, "array", unary::kObjectState),
      Row(GameArray, "getPosASL", &ObjectGetPosASL, GameObject, "object", unary::kObjectState),
      Row(GameArray, "aimPos", &ObjectAimPos, GameObject, "object", unary::kObjectState),
      Row(GameArray, "getPosATL", &ObjectGetPosATL, GameObject, "object", unary::kObjectState),
      Row(GameScalar, "getDir", &ObjectGetDir, GameObject, "object", unary::kObjectState),
      Row(GameScalar, "direction", &ObjectGetDir, GameObject, "object", unary::kObjectState),
      Row(GameArray, "velocity", &ObjectVelocity, GameObject, "object", unary::kObjectState),
      Row(GameArray, "velocityModelSpace", &ObjectVelocityModelSpace, GameObject, "object", unary::kObjectState),
      Row(GameScalar, "getDammage", &ObjectDamageValue, GameObject, "object", unary::kObjectState),
      Row(GameScalar, "damage", &ObjectDamageValue, GameObject, "object", unary::kObjectState),
      Row(GameScalar, "speed", &ObjectSpeed, GameObject, "object", unary::kObjectState),
      Row(GameString, "name", &ObjectName, GameObject, "object", unary::kObjectState),
      Row(GameString, "typeOf", &ObjectTypeOf, GameObject, "object", unary::kObjectState),
      Row(GameArray, "vectorUp", &ObjectVectorUp, GameObject, "object", unary::kObjectState),
      Row(GameArray, "vectorDir", &ObjectVectorDir, GameObject, "object", unary::kObjectState),
      Row(GameArray, "boundingBox", &ObjectBoundingBox, GameObject, "object", unary::kObjectState),
      Row(GameArray, "boundingCenter", &ObjectBoundingCenter, GameObject, "object", unary::kObjectState),
      Row(GameBool, "reloadEnabled", &ObjectReloadEnabled, GameObject, "object", unary::kObjectState),
      Row(GameNothing, "removeAllItems", &ObjectRemoveAllItems, GameObject, "object", unary::kObjectState),
      Row(GameBool, "isTouchingGround", &ObjectIsTouchingGround, GameObject, "object", unary::kObjectState),
      Row(GameString, "displayName", &ObjectDisplayName, GameObject, "object", unary::kObjectState),
      Row(GameBool, "collisionBox", &BoxCollides, GameArray, "array", unary::kObjectState),
      // Object event handlers and actions
      Row(GameNothing, "clearVehicleInit", &ClearVehicleInit, GameObject, "object", unary::kObjectEventHandlersAndActions),
      // Sides
      Row(GameSide, "side", &ObjectSide, GameObject, "object", unary::kSides),
      // Input
      Row(GameString, "keyName", &KeyName, GameScalar, "number", unary::kInput),
      Row(GameArray, "actionKeys", &ActionKeys, GameString, "string", unary::kInput),
      Row(GameString, "actionKeysNames", &ActionKeysNames, GameArrayOrString(), "array or string", unary::kInput),
      Row(GameArray, "actionKeysNamesArray", &ActionKeysNamesArray, GameArrayOrString(), "array or string", unary::kInput),
      Row(GameString, "actionName", &ActionName, GameString, "string", unary::kInput),
      Row(GameNothing, "activateKey", &ActivateKey, GameString, "string", unary::kInput),
      Row(GameNothing, "deActivateKey", &DeActivateKey, GameString, "string", unary::kInput),
      Row(GameBool, "isKeyActive", &IsKeyActive, GameString, "string", unary::kInput),
      Row(GameNothing, "setMousePosition", &SetMousePosition, GameArray, "array", unary::kInput),
      Row(GameScalar, "inputAction", &ScriptInputAction, GameString, "string", unary::kInput),
      // Spatial queries and entity lists
      Row(GameObject, "nearestBuilding", &NearestBuilding, GameObject, "object", unary::kSpatialQueriesAndEntityLists),
      Row(GameObject, "nearestBuilding", &NearestBuilding, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameObject, "nearestObject", &NearestObjectOf, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameBool, "surfaceIsWater", &SurfaceIsWater, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameString, "surfaceType", &TerrainSurfaceType, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameString, "surfaceTypeASL", &SurfaceTypeASL, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameScalar, "surfaceHeightASL", &SurfaceHeightASL, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameArray, "surfaceNormal", &TerrainSurfaceNormal, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameArray, "roadWayNormalAsl", &RoadWayNormalASL, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameArray, "nearestObjects", &NearestObjects, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameArray, "selectBestPlaces", &SelectBestPlaces, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameArray, "roadsConnectedTo", &RoadsConnectedTo, GameObject, "object", unary::kSpatialQueriesAndEntityLists),
      Row(GameBool, "isOnRoad", &IsOnRoad, GameArrayOrObject(), "array or object", unary::kSpatialQueriesAndEntityLists),
      Row(GameScalar, "getTerrainHeightASL", &TerrainHeightASL, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameBool, "terrainIntersect", &TerrainIntersect, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameBool, "terrainIntersectASL", &TerrainIntersectASL, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameBool, "lineIntersects", &LineIntersects, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameArray, "lineIntersectsWith", &LineIntersectsWith, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameArray, "lineHit", &LineHit, GameArray, "array", unary::kSpatialQueriesAndEntityLists),
      Row(GameArray, "entities", &EntitiesOfType, GameString, "string", unary::kSpatialQueriesAndEntityLists),
      // World objects
      Row(GameScalar, "flagLowered", &FlagLowered, GameObject, "object", unary::kWorldObjects),
      Row(GameBool, "inflamed", &Inflamed, GameObject, "object", unary::kWorldObjects),
      Row(GameString, "lightIsOn", &LightIsOn, GameObject, "object", unary::kWorldObjects),
      Row(GameScalar, "scudState", &ScudState, GameObject, "object", unary::kWorldObjects),
      Row(GameNothing, "particleDetachObject", &ParticleDetachObject, GameObject, "object", unary::kWorldObjects),
      Row(GameBool, "isOn", &IsOn, GameObject, "object", unary::kWorldObjects),
      Row(GameBool, "hasPower", &HasPower, GameObject, "object", unary::kWorldObjects),
      // Weather and time
      Row(GameNothing, "skipTime", &SkipTime, GameScalar, "number", unary::kWeatherAndTime),
      Row(GameNothing, "setNextWeatherChange", &SetNextWeatherChange, GameScalar, "number", unary::kWeatherAndTime),
      Row(GameNothing, "setNextRainChange", &SetNextRainChange, GameScalar, "number", unary::kWeatherAndTime),
      Row(GameNothing, "setAccTime", &SetAccTime, GameScalar, "number", unary::kWeatherAndTime),
      Row(GameNothing, "setDate", &SetDate, GameArray, "array", unary::kWeatherAndTime),
      Row(GameNothing, "setWind", &SetWind, GameArray, "array", unary::kWeatherAndTime),
      Row(GameNothing, "setWindSpeed", &SetWindSpeed, GameScalar, "number", unary::kWeatherAndTime),
      Row(GameNothing, "setWindMaxSpeed", &SetWindMaxSpeed, GameScalar, "number", unary::kWeatherAndTime),
      Row(GameNothing, "setWindSpeedOfChange", &SetWindSpeedOfChange, GameScalar, "number", unary::kWeatherAndTime),
      Row(GameNothing, "setWindFnMin", &SetWindFnMin, GameScalar, "number", unary::kWeatherAndTime),
      Row(GameNothing, "setWindFnMax", &SetWindFnMax, GameScalar, "number", unary::kWeatherAndTime),
      Row(GameScalar, "DateToNumber", &DateToNumber, GameArray, "array", unary::kWeatherAndTime),
      Row(GameArray, "NumberToDate", &NumberToDate, GameArray, "array", unary::kWeatherAndTime),
      Row(GameNothing, "enableEnvironment", &EnableEnvironment, GameBool, "bool", unary::kWeatherAndTime),
      // Weapons, magazines and ammunition
      Row(GameBool, "canFire", &UnitCanFire, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameBool, "someAmmo", &UnitHasSomeAmmo, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameNothing, "removeAllWeapons", &RemoveAllWeaponsOfPerson, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameScalar, "pullOutProjectiles", &PullOutProjectilesCommand, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameScalar, "needReload", &ReloadNeedOfUnit, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameNothing, "reload", &ReloadUnit, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameString, "currentWeapon", &CurrentWeaponOfUnit, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameString, "currentMagazine", &CurrentMagazineOfUnit, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameScalar, "currentZeroing", &CurrentZeroingOfGunner, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameScalar, "currentVisionMode", &CurrentVisionModeOfGunner, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameString, "currentMuzzle", &CurrentMuzzleOfGunner, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameString, "currentWeaponMode", &CurrentWeaponModeOfGunner, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameBool, "isManualFire", &IsVehicleManualFire, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameScalar, "unitRecoilCoefficient", &UnitRecoilCoefficient, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameScalar, "magazineAmmo", &MagazineAmmo, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameArray, "magazineAmmoEx", &MagazineAmmoEx, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameArray, "weaponAmmoEx", &WeaponAmmoEx, GameArray, "array", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameArrayOrNothing(), "magazineRemoveBullet", &MagazineRemoveBullet, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameArrayOrNothing(), "weaponeRemoveBullet", &WeaponeRemoveBullet, GameArray, "array", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameScalar, "maxMagazineAmmo", &MaxMagazineAmmo, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameArray, "weaponState", &WeaponStateOf, GameArrayOrObject(), "array or object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameString, "primaryWeapon", &PrimaryWeaponOfUnit, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameString, "secondaryWeapon", &SecondaryWeaponOfUnit, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameArray, "weapons", &WeaponsOfUnit, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      Row(GameArray, "magazines", &MagazinesOfUnit, GameObject, "object", unary::kWeaponsMagazinesAndAmmunition),
      // Inventory and items
      Row(GameScalar, "getTemperature", &GetItemTemperature, GameObject, "object", unary::kInventoryAndItems),
      Row(GameArray, "items", &SpecialItemsOfUnit, GameObject, "object", unary::kInventoryAndItems),
      Row(GameArray, "itemsInInventory", &ItemsInInventory, GameObject, "object", unary::kInventoryAndItems),
      Row(GameArray, "itemEnumSlots", &ItemEnumSlots, GameObject, "object", unary::kInventoryAndItems),
      Row(GameArray, "itemsInCargo", &ItemsInCargo, GameObject, "object", unary::kInventoryAndItems),
      Row(GameString, "getItemSlot", &GetItemSlot, GameObject, "object", unary::kInventoryAndItems),
      Row(GameObject, "itemInHands", &ItemInHands, GameObject, "object", unary::kInventoryAndItems),
      Row(GameObject, "itemParent", &ItemParent, GameObject, "object", unary::kInventoryAndItems),
      Row(GameScalar, "maxQuantity", &ItemMaxQuantity, GameObject, "object", unary::kInventoryAndItems),
      Row(GameScalar, "quantity", &ItemQuantity, GameObject, "object", unary::kInventoryAndItems),
      Row(GameBool, "moveToGround", &MoveToGround, GameObject, "object", unary::kInventoryAndItems),
      Row(GameBool, "moveToMyWorldPos", &MoveToMyWorldPos, GameObject, "object", unary::kInventoryAndItems),
      Row(GameNothing, "lockInventory", &LockInventory, GameObject, "object", unary::kInventoryAndItems),
      Row(GameNothing, "unlockInventory", &UnlockInventory, GameObject, "object", unary::kInventoryAndItems),
      Row(GameBool, "isLockedInventory", &IsLockedInventory, GameObject, "object", unary::kInventoryAndItems),
      Row(GameNothing, "lockInventoryFromScript", &LockInventoryFromScript, GameObject, "object", unary::kInventoryAndItems),
      Row(GameNothing, "ulockInventoryFromScript", &UnlockInventoryFromScript, GameObject, "object", unary::kInventoryAndItems),
      // Sound and music
      Row(GameNothing, "playSound", &PlaySoundNamed, GameString, "string", unary::kSoundAndMusic),
      Row(GameNothing, "playSound", &PlaySoundRecord, GameAny, "anything", unary::kSoundAndMusic),
      Row(GameNothing, "playMusic", &PlayMusicNamed, GameString, "string", unary::kSoundAndMusic),
      Row(GameNothing, "playMusic", &PlayMusicRecord, GameArray, "array", unary::kSoundAndMusic),
      Row(GameBool, "preloadSound", &PreloadSoundNamed, GameString, "string", unary::kSoundAndMusic),
      Row(GameObject, "createSoundSource", &CreateSoundSource, GameArray, "array", unary::kSoundAndMusic),
      Row(GameObject, "createSoundSourceLocal", &CreateSoundSourceLocal, GameArray, "array", unary::kSoundAndMusic),
      // Scripts, namespaces and strings
      Row(GameArray, "callFunction", &CallQuillonFunction, GameArray, "array", unary::kScriptsNamespacesAndStrings),
      Row(GameString, "format", &FormatText, GameArray, "array", unary::kScriptsNamespacesAndStrings),
      Row(GameString, "localize", &LocalizeText, GameString, "string", unary::kScriptsNamespacesAndStrings),
      Row(GameString, "preprocessFile", &PreprocessScriptFile, GameString, "string", unary::kScriptsNamespacesAndStrings),
      Row(GameBool, "scriptDone", &ScriptDone, GameScript, "script", unary::kScriptsNamespacesAndStrings),
      Row(GameNothing, "terminate", &TerminateScript, GameScript, "script", unary::kScriptsNamespacesAndStrings),
      Row(GameString, "preprocessFileLineNumbers", &PreprocessScriptFileLineNumbers, GameString, "string", unary::kScriptsNamespacesAndStrings),
      Row(GameNothing, "sleep", &Sleep, GameScalar, "number", unary::kScriptsNamespacesAndStrings),
      Row(GameNothing, "uisleep", &UISleep, GameScalar, "number", unary::kScriptsNamespacesAndStrings),
      Row(GameScalar, "sizeOf", &TypeSize, GameString, "string", unary::kScriptsNamespacesAndStrings),
      Row(GameScalar, "execFSM", &ExecFSM, GameString, "string", unary::kScriptsNamespacesAndStrings),
      Row(GameBool, "completedFSM", &CompletedFSM, GameScalar, "number", unary::kScriptsNamespacesAndStrings),
      Row(GameNothing, "publicVariableServer", &PublicVariableServer, GameString, "string", unary::kScriptsNamespacesAndStrings),
      Row(GameBool, "isLocalized", &IsLocalizedText, GameString, "string", unary::kScriptsNamespacesAndStrings),
      Row(GameScalar, "strlen", &TextLength, GameString, "string", unary::kScriptsNamespacesAndStrings),
      // Missions and mission events
      Row(GameArray, "allMissionObjects", &AllMissionObjects, GameString, "string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "saveVar", &SaveVar, GameString, "string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "endMission", &EndMission, GameString, "string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "failMission", &FailMission, GameString, "string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onCommandModeChanged", &OnCommandModeChanged, GameCodeOrStringCommand(), "code or string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onPreloadStarted", &OnPreloadStarted, GameCodeOrStringCommand(), "code or string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onPreloadFinished", &OnPreloadFinished, GameCodeOrStringCommand(), "code or string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "enableSaving", &EnableSaving, GameArrayOrBool(), "array or bool", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "enableEngineArtillery", &EnableEngineArtillery, GameBool, "bool", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "playMission", &PlayMission, GameArray, "array", unary::kMissionsAndMissionEvents),
      Row(GameNothingOrScalar(), "addMissionEventHandler", &AddMissionEventHandler, GameArray, "array", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "removeMissionEventHandler", &RemoveMissionEventHandler, GameArray, "array", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "removeAllMissionEventHandlers", &RemoveAllMissionEventHandlers, GameString, "string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onBriefingPlan", &OnBriefingPlan, GameString, "string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onBriefingNotes", &OnBriefingNotes, GameString, "string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onBriefingGroup", &OnBriefingGroup, GameString, "string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onEachFrame", &OnEachFrame, GameCodeOrStringCommand(), "code or string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onPlayerConnected", &OnPlayerConnected, GameCodeOrStringCommand(), "code or string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onPlayerConnecting", &OnPlayerConnecting, GameCode, "code", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onPlayerDisconnected", &OnPlayerDisconnected, GameCodeOrStringCommand(), "code or string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onClientNew", &OnClientNew, GameCodeOrStringCommand(), "code or string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onClientReady", &OnClientReady, GameCodeOrStringCommand(), "code or string", unary::kMissionsAndMissionEvents),
      Row(GameNothing, "onClientRespawn", &OnClientRespawn, GameCodeOrStringCommand(), "code or string", unary::kMissionsAndMissionEvents),
      // Diagnostics and system
      Row(GameBool, "requiredVersion", &RequiredVersion, GameString, "string", unary::kDiagnosticsAndSystem),
      Row(GameNothing, "estimatedTimeLeft", &EstimatedTimeLeft, GameScalar, "number", unary::kDiagnosticsAndSystem),
      Row(GameBool, "serverCommand", &ServerCommand, GameString, "string", unary::kDiagnosticsAndSystem),
      Row(GameBool, "serverCommandAvailable", &ServerCommandAvailable, GameString, "string", unary::kDiagnosticsAndSystem),
      Row(GameNothing, "activateAddons", &ActivateAddons, GameArray, "array", unary::kDiagnosticsAndSystem),
      Row(GameObject, "endDisconnectPlayer", &EndDisconnectPlayer, GameArray, "array", unary::kDiagnosticsAndSystem),
      Row(GameNothing, "zrnCPUProfFilter", &ProfilerFilter, GameString, "string", unary::kDiagnosticsAndSystem),
      Row(GameBool, "verifySignature", &VerifySignature, GameString, "string", unary::kDiagnosticsAndSystem),
      Row(GameBool, "difficultyEnabled", &DifficultyEnabled, GameString, "string", unary::kDiagnosticsAndSystem),
      Row(GameNothing, "copyToClipboard", &CopyToClipboard, GameString, "string", unary::kDiagnosticsAndSystem),
      Row(GameNothing, "diag_log", &WriteDiagLog, GameAny, "anything", unary::kDiagnosticsAndSystem),
      Row(GameNothing, "err_log", &WriteErrorLog, GameAny, "anything", unary::kDiagnosticsAndSystem),
      Row(GameNothing, "admin_log", &WriteAdminLog, GameAny, "anything", unary::kDiagnosticsAndSystem),
      Row(GameBool, "unlockAchievement", &UnlockAchievement, GameString, "string", unary::kDiagnosticsAndSystem),
      Row(GameNothing, "setSystemOfUnits", &SetSystemOfUnits, GameScalar, "number", unary::kDiagnosticsAndSystem),
      Row(GameScalar, "setTimeForScripts", &SetTimeForScripts, GameScalar, "number", unary::kDiagnosticsAndSystem),
      Row(GameNothing, "sendAUMessage", &SendAUMessage, GameArray, "array", unary::kDiagnosticsAndSystem),
      // Storage and economy
      Row(GameArray, "areaFlags", &AreaFlags, GameObject, "object", unary::kStorageAndEconomy),
      Row(GameNothing, "dbInitEconomy", &InitEconomy, GameArray, "array", unary::kStorageAndEconomy),
      Row(GameNothing, "deleteCollection", &DeleteCollection, GameObject, "object", unary::kStorageAndEconomy),
      Row(GameNothing, "hideObject", &HideObject, GameObject, "object", unary::kStorageAndEconomy),
      Row(GameArray, "spawnTest", &SpawnTest, GameArray, "array", unary::kStorageAndEconomy),
      Row(GameNothing, "setArmoryPoints", &SetArmoryPoints, GameScalar, "number", unary::kStorageAndEconomy),
      Row(GameBool, "dbServerSaveCharacter", &ServerSaveCharacter, GameArrayOrObject(), "array or object", unary::kStorageAndEconomy),
      Row(GameBool, "dbDestroyCharacter", &DestroyCharacter, GameArrayOrObject(), "array or object", unary::kStorageAndEconomy),
      Row(GameNothing, "dbSelectEnviroment", &SelectEnvironment, GameString, "string", unary::kStorageAndEconomy),
      Row(GameNothing, "dbAutoTest", &AutoTest, GameArray, "array", unary::kStorageAndEconomy),
      Row(GameNothing, "dbSelectShard", &SelectShard, GameString, "string", unary::kStorageAndEconomy),
      Row(GameNothing, "dbSpawnAnalyze", &SpawnAnalyze, GameString, "string", unary::kStorageAndEconomy),
      Row(GameNothing, "dbSpawnAttempt", &SpawnAttempt, GameString, "string", unary::kStorageAndEconomy),
      Row(GameBool, "dbServerGetCharacter", &ServerGetCharacter, GameString, "string", unary::kStorageAndEconomy),
      Row(GameNothing, "increaseLifetime", &IncreaseLifetime, GameObject, "object", unary::kStorageAndEconomy),
      // AI agents and teams
      Row(GameObject, "createMine", &CreateMine, GameArray, "array", unary::kAiAgentsAndTeams),
      Row(GameBool, "moveToCompleted", &MoveToCompleted, GameObject, "object", unary::kAiAgentsAndTeams),
      Row(GameObject, "createAgent", &CreateAgent, GameArray, "array", unary::kAiAgentsAndTeams),
      Row(GameBool, "checkAIFeature", &CheckAIFeature, GameString, "string", unary::kAiAgentsAndTeams),
      Row(GameString, "faction", &FactionOf, GameObject, "object", unary::kAiAgentsAndTeams),
      Row(GameNothing, "airportSide", &AirportSide, GameScalar, "number", unary::kAiAgentsAndTeams),
      Row(GameTeamMember, "teamMember", &TeamMemberOf, GameObject, "object", unary::kAiAgentsAndTeams, "Agents"),
      Row(GameObject, "agent", &AgentPerson, GameTeamMember, "team member", unary::kAiAgentsAndTeams, "Agents"),
      Row(GameArray, "members", &TeamMembers, GameTeamMember, "team member", unary::kAiAgentsAndTeams, "Agents"),
      Row(GameString, "teamType", &TeamType, GameTeamMember, "team member", unary::kAiAgentsAndTeams, "Agents"),
      Row(GameString, "teamName", &TeamName, GameTeamMember, "team member", unary::kAiAgentsAndTeams, "Agents"),
      Row(GameString, "formation", &TeamFormation, GameTeamMember, "team member", unary::kAiAgentsAndTeams, "Agents"),
      Row(GameBool, "fromEditor", &FromEditor, GameTeamMember, "team member", unary::kAiAgentsAndTeams, "Agents"),
      Row(GameTeamMember, "leader", &TeamLeader, GameTeamMember, "team member", unary::kAiAgentsAndTeams, "Agents"),
      Row(GameBool, "isAgent", &IsAgent, GameTeamMember, "team member", unary::kAiAgentsAndTeams, "Agents"),
      Row(GameArray, "resources", &MemberResources, GameTeamMember, "team member", unary::kAiAgentsAndTeams, "Agents"),
      // Vehicles and crew
      Row(GameScalar, "fuel", &FuelOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameScalar, "oil", &OilOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameScalar, "coolant", &CoolantOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameScalar, "brakeFluid", &BrakeFluidOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameScalar, "electricPower", &ElectricPowerOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameScalar, "electricCapacity", &ElectricCapacityOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameBool, "alternatorEngaged", &AlternatorEngaged, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameObject, "vehicle", &VehicleOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameObject, "driver", &DriverOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameObject, "commander", &CommanderOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameObject, "gunner", &GunnerOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameArray, "crew", &CrewOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameScalar, "cargoIndex", &CargoIndexOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameScalar, "locked", &LockedState, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameNothing, "deleteVehicle", &DeleteVehicle, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameBool, "isEngineOn", &IsEngineOn, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameObject, "createVehicle", &CreateVehicleFromRecord, GameArray, "array", unary::kVehiclesAndCrew),
      Row(GameString, "vehicleVarName", &VehicleVarName, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameObject, "effectiveCommander", &EffectiveCommanderOf, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameBool, "simulationEnabled", &SimulationEnabled, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameNothing, "moveOut", &MoveOut, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameBool, "lockedDriver", &LockedDriver, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameBool, "isAutoHoverOn", &IsAutoHoverOn, GameObject, "object", unary::kVehiclesAndCrew),
      Row(GameBool, "isCopilotEnabled", &IsCopilotEnabled, GameObject, "object", unary::kVehiclesAndCrew),
      // Persons
      Row(GameBool, "isUnconscious", &IsUnconscious, GameObject, "object", unary::kPersons),
      Row(GameArray, "eyePos", &EyePosOf, GameObject, "object", unary::kPersons),
      Row(GameArray, "eyeDirection", &EyeDirectionOf, GameObject, "object", unary::kPersons),
      Row(GameBool, "canMove", &CanMove, GameObject, "object", unary::kPersons),
      Row(GameBool, "canStand", &CanStand, GameObject, "object", unary::kPersons),
      Row(GameScalar, "handsHit", &HandsHit, GameObject, "object", unary::kPersons),
      Row(GameBool, "stopped", &IsStopped, GameObject, "object", unary::kPersons),
      Row(GameBool, "captive", &IsCaptive, GameObject, "object", unary::kPersons),
      Row(GameScalar, "captiveNum", &CaptiveNum, GameObject, "object", unary::kPersons),
      Row(GameNothing, "hideBody", &HideBody, GameObject, "object", unary::kPersons),
      Row(GameScalar, "precision", &PrecisionOf, GameObject, "object", unary::kPersons),
      Row(GameString, "animationState", &AnimationState, GameObject, "object", unary::kPersons),
      Row(GameString, "unitPos", &UnitPosOf, GameObject, "object", unary::kPersons),
      Row(GameString, "lifeState", &LifeStateOf, GameObject, "object", unary::kPersons),
      Row(GameBool, "isForcedWalk", &IsForcedWalk, GameObject, "object", unary::kPersons),
      Row(GameBool, "isWalking", &IsWalking, GameObject, "object", unary::kPersons),
      Row(GameNothing, "breakLegs", &BreakLegsCommand, GameObject, "object", unary::kPersons),
      Row(GameScalar, "moveTime", &MoveTime, GameObject, "object", unary::kPersons),
      Row(GameScalar, "skill", &SkillOf, GameObject, "object", unary::kPersons),
      // Players and network identity
      Row(GameBool, "local", &IsLocalObject, GameObject, "object", unary::kPlayersAndNetworkIdentity),
      Row(GameNothing, "selectPlayer", &SelectPlayerUnit, GameObject, "object", unary::kPlayersAndNetworkIdentity),
      Row(GameObject, "playerOn", &PlayerOnClient, GameScalar, "number", unary::kPlayersAndNetworkIdentity),
      Row(GameBool, "isPlayer", &IsPlayerUnit, GameObject, "object", unary::kPlayersAndNetworkIdentity),
      Row(GameScalar, "owner", &OwnerOf, GameObject, "object", unary::kPlayersAndNetworkIdentity),
      Row(GameString, "getPlayerUID", &PlayerUIDOf, GameObject, "object", unary::kPlayersAndNetworkIdentity),
      Row(GameString, "getClientUID", &ClientUID, GameScalar, "number", unary::kPlayersAndNetworkIdentity),
      Row(GameObject, "playerTarget", &PlayerTargetOfClient, GameScalar, "number", unary::kPlayersAndNetworkIdentity),
      Row(GameArray, "playerCursorPos", &PlayerCursorPosOfClient, GameScalar, "number", unary::kPlayersAndNetworkIdentity),
      Row(GameString, "netId", &NetIdOf, GameObject, "object", unary::kPlayersAndNetworkIdentity),
      Row(GameObject, "objectFromNetId", &ObjectFromNetId, GameString, "string", unary::kPlayersAndNetworkIdentity),
      Row(GameObject, "playerAction", &PlayerActionCommand, GameArrayOrString(), "array or string", unary::kPlayersAndNetworkIdentity),
      // Camera and cutscenes
      Row(GameNothing, "camDestroy", &CamDestroy, GameObject, "object", unary::kCameraAndCutscenes),
      Row(GameBool, "camCommitted", &CamCommitted, GameObject, "object", unary::kCameraAndCutscenes),
      Row(GameBool, "camPreloaded", &CamPreloaded, GameObject, "object", unary::kCameraAndCutscenes),
      Row(GameObject, "camTarget", &CamTarget, GameObject, "object", unary::kCameraAndCutscenes),
      Row(GameBool, "preloadCamera", &PreloadCamera, GameArray, "array", unary::kCameraAndCutscenes),
      Row(GameScalar, "cameraInterest", &CameraInterest, GameObject, "object", unary::kCameraAndCutscenes),
      Row(GameNothing, "camUseNVG", &CamUseNVG, GameBool, "bool", unary::kCameraAndCutscenes),
      Row(GameNothing, "cameraEffectEnableHUD", &CameraEffectEnableHUD, GameBool, "bool", unary::kCameraAndCutscenes),
      Row(GameNothing, "addCamShake", &AddCamShake, GameArray, "array", unary::kCameraAndCutscenes),
      Row(GameNothing, "setCamShakeParams", &SetCamShakeParams, GameArray, "array", unary::kCameraAndCutscenes),
      Row(GameNothing, "setCamShakeDefParams", &SetCamShakeDefParams, GameArray, "array", unary::kCameraAndCutscenes),
      Row(GameNothing, "enableCamShake", &EnableCamShake, GameBool, "bool", unary::kCameraAndCutscenes),
      // Communication
      Row(GameNothing, "enableRadio", &EnableRadio, GameBool, "bool", unary::kCommunication),
      Row(GameNothing, "enableSentences", &EnableSentences, GameBool, "bool", unary::kCommunication),
      Row(GameNothing, "systemChat", &SystemChat, GameString, "string", unary::kCommunication),
      Row(GameNothing, "statusChat", &StatusChat, GameArrayOrString(), "array or string", unary::kCommunication),
      Row(GameScalar, "radioChannelCreate", &RadioChannelCreate, GameArray, "array", unary::kCommunication),
      // Markers and map
      Row(GameArray, "getMarkerPos", &MarkerPos, GameString, "string", unary::kMarkersAndMap),
      Row(GameArray, "markerPos", &MarkerPos, GameString, "string", unary::kMarkersAndMap),
      Row(GameString, "getMarkerType", &MarkerType, GameString, "string", unary::kMarkersAndMap),
      Row(GameString, "markerType", &MarkerType, GameString, "string", unary::kMarkersAndMap),
      Row(GameArray, "getMarkerSize", &MarkerSize, GameString, "string", unary::kMarkersAndMap),
      Row(GameArray, "markerSize", &MarkerSize, GameString, "string", unary::kMarkersAndMap),
      Row(GameScalar, "markerDir", &MarkerDir, GameString, "string", unary::kMarkersAndMap),
      Row(GameString, "markerText", &MarkerText, GameString, "string", unary::kMarkersAndMap),
      Row(GameString, "getMarkerColor", &MarkerColor, GameString, "string", unary::kMarkersAndMap),
      Row(GameString, "markerColor", &MarkerColor, GameString, "string", unary::kMarkersAndMap),
      Row(GameString, "createMarker", &CreateMarker, GameArray, "array", unary::kMarkersAndMap),
      Row(GameString, "createMarkerLocal", &CreateMarkerLocal, GameArray, "array", unary::kMarkersAndMap),
      Row(GameNothing, "deleteMarker", &DeleteMarker, GameString, "string", unary::kMarkersAndMap),
      Row(GameNothing, "deleteMarkerLocal", &DeleteMarkerLocal, GameString, "string", unary::kMarkersAndMap),
      Row(GameString, "markerShape", &MarkerShape, GameString, "string", unary::kMarkersAndMap),
      Row(GameString, "markerBrush", &MarkerBrush, GameString, "string", unary::kMarkersAndMap),
      Row(GameScalar, "markerAlpha", &MarkerAlpha, GameString, "string", unary::kMarkersAndMap),
      Row(GameString, "mapGridPosition", &MapGridPositionOf, GameArrayOrObject(), "array or object", unary::kMarkersAndMap),
      Row(GameNothing, "onMapSingleClick", &OnMapSingleClick, GameCodeOrStringCommand(), "code or string", unary::kMarkersAndMap),
      // Title effects and screen
      Row(GameNothing, "titleCut", &TitleCut, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "cutText", &TitleCut, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "cutRsc", &CutRscLayer0, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "cutObj", &CutObjLayer0, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "titleText", &TitleText, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "titleRsc", &TitleRsc, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "titleObj", &TitleObj, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "titleFadeOut", &TitleFadeOut, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameBool, "preloadTitleRsc", &PreloadTitleRsc, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameBool, "preloadTitleObj", &PreloadTitleObj, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "disableUserInput", &DisableUserInputCommand, GameBool, "bool", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setViewDistance", &SetViewDistanceCommand, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setTerrainGrid", &SetTerrainGridCommand, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setObjectViewDistance", &SetObjectViewDistance, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setObjectViewDistance", &SetObjectViewDistances, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "forceMap", &ForceMapCommand, GameBool, "bool", unary::kTitleEffectsAndScreen),
      Row(GameScalar, "getShadowDistance", &GetShadowDistance, GameAny, "anything", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setShadowDistance", &SetShadowDistance, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setSatNormalMapBlendPars", &SetSatNormalMapBlendPars, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setDetailMapBlendPars", &SetDetailMapBlendPars, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setAperture", &SetAperture, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setHDRLuminanceRectCoef", &SetHDRLuminanceRectCoef, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setDesiredLuminanceCoef", &SetDesiredLuminanceCoef, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setHazeFogCoef", &SetHazeFogCoef, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setHazeDistCoef", &SetHazeDistCoef, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "startLoadingScreen", &StartLoadingScreen, GameArray, "array", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "progressLoadingScreen", &ProgressLoadingScreen, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameBool, "showSubtitles", &ShowSubtitles, GameBool, "bool", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setDefaultHazeDistance", &SetDefaultHazeDistance, GameScalar, "number", unary::kTitleEffectsAndScreen),
      Row(GameNothing, "setHUDMovementLevels", &SetHUDMovementLevels, GameArray, "array", unary::kTitleEffectsAndScreen),
      // Configuration access
      Row(GameString, "configName", &ConfigName, GameConfig, "config", unary::kConfigurationAccess),
      Row(GameConfig, "inheritsFrom", &ConfigInheritsFrom, GameConfig, "config", unary::kConfigurationAccess),
      Row(GameScalar, "count", &ConfigCount, GameConfig, "config", unary::kConfigurationAccess),
      Row(GameBool, "isClass", &ConfigIsClass, GameConfig, "config", unary::kConfigurationAccess),
      Row(GameBool, "isArray", &ConfigIsArray, GameConfig, "config", unary::kConfigurationAccess),
      Row(GameBool, "isNumber", &ConfigIsNumber, GameConfig, "config", unary::kConfigurationAccess),
      Row(GameBool, "isText", &ConfigIsText, GameConfig, "config", unary::kConfigurationAccess),
      Row(GameArray, "getArray", &ConfigGetArray, GameConfig, "config", unary::kConfigurationAccess),
      Row(GameScalar, "getNumber", &ConfigGetNumber, GameConfig, "config", unary::kConfigurationAccess),
      Row(GameString, "getText", &ConfigGetText, GameConfig, "config", unary::kConfigurationAccess),
      // Script runner
      Row(GameNothing, "goto", &GoToLabel, GameString, "string", unary::kScriptRunner),
      // Particle sources
      Row(GameNothing, "drop", &DropParticleCommand, GameArray, "array", unary::kParticleSources),
      // Cinema border
      Row(GameNothing, "showCinemaBorder", &ShowCinemaBorder, GameBool, "bool", unary::kCinemaBorder),
      // Spawn points
      Row(GameNothing, "generateSpawnPoints", &GenerateSpawnPoints, GameArray, "array", unary::kSpawnPoints),
      Row(GameArray, "respawnDeadNPC", &RespawnDeadNPC, GameArray, "array", unary::kSpawnPoints),
      // Inert
      Row(GameArray, "getWeaponCargo", &EmptyValue, GameObject, "object", unary::kInert),
      Row(GameArray, "getMagazineCargo", &EmptyValue, GameObject, "object", unary::kInert),
      Row(GameNothing, "hint", &EmptyValue, GameString, "string", unary::kInert),
      Row(GameNothing, "textLog", &EmptyValue, GameAny, "anything", unary::kInert),
      Row(GameNothing, "debugLog", &EmptyValue, GameAny, "anything", unary::kInert),
      Row(GameBool, "openMap", &FalseValue, GameArray, "array", unary::kInert),
      Row(GameBool, "openMap", &FalseValue, GameBool, "bool", unary::kInert),
      Row(GameNothing, "lightDetachObject", &EmptyValue, GameObject, "object", unary::kInert),
      Row(GameBool, "moveToFailed", &FalseValue, GameObject, "object", unary::kInert),
      Row(GameNothing, "setEVUser", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "zrnSetMaterial", &EmptyValue, GameString, "string", unary::kInert),
      Row(GameNothing, "zrnGPUProfFilter", &EmptyValue, GameString, "string", unary::kInert),
      Row(GameNothing, "setEVImpuls", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "detach", &EmptyValue, GameObject, "object", unary::kInert),
      Row(GameBool, "sendUDPMessage", &FalseValue, GameArray, "array", unary::kInert),
      Row(GameNothing, "textLogFormat", &EmptyValue, GameArray, "array", unary::kInert),
      Row(GameNothing, "jExecFSM", &EmptyValue, GameString, "string", unary::kInert),
      Row(GameNothing, "jMovePanel", &EmptyValue, GameArray, "array", unary::kInert),
      Row(GameNothing, "enableSimulWeather", &EmptyValue, GameBool, "bool", unary::kInert),
      Row(GameNothing, "reloadSimulWeather", &EmptyValue, GameString, "string", unary::kInert),
      Row(GameNothing, "setSimulWeatherRenderMode", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulLoadSeq", &EmptyValue, GameString, "string", unary::kInert),
      Row(GameBool, "simulInClouds", &EmptyValue, GameArray, "array", unary::kInert),
      Row(GameScalar, "simulCloudDensity", &EmptyValue, GameArray, "array", unary::kInert),
      Row(GameScalar, "simulCloudOcclusion", &EmptyValue, GameArray, "array", unary::kInert),
      Row(GameNothing, "SimulSetCloudWidth", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetCloudLength", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetCloudHeight", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetHumidity", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetCentreX", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetCentreY", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetCloudBaseZ", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetGridLength", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetGridWidth", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetGridHeight", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetRandomSeed", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetNoiseResolution", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetNoiseOctaves", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetNoisePersistence", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetNoisePeriod", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetOpticalDensity", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetFractalAmplitude", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetFractalWavelength", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetAlphaSharpness", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetExtinction", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetLightResponse", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetAmbientLightResponse", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetSecondaryLightResponse", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetSelfShadowScale", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetLightDetail", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetMieAsymmetry", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetMinimumLightElevationDegrees", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetDiffusivity", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetAtmosphereThickness", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetHaze", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetHazeScaleHeightKm", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetHazeBaseHeightKm", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetMieEccentricity", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetOvercast", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetOvercastBaseKm", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetOvercastRangeKm", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetHelperNearCloudFade", &EmptyValue, GameScalar, "number", unary::kInert),
      Row(GameNothing, "SimulSetWrap", &EmptyValue, GameBool, "bool", unary::kInert),
      Row(GameNothing, "SimulSetThinLayer", &EmptyValue, GameBool, "bool", unary::kInert),
      Row(GameNothing, "SimulSetHelperGrid", &EmptyValue, GameArray, "array", unary::kInert),
      Row(GameNothing, "SimulSetHelperDetail", &EmptyValue, GameArray, "array", unary::kInert),
      Row(GameNothing, "SimulSetFog", &EmptyValue, GameArray, "array", unary::kInert),
  };
  // The returned span refers to the array without copying it. That is sound because the array is
  // static: with an ordinary local the rows would be gone as soon as the function returned, and
  // the span would point to dead storage. The length comes from the array's type, so rows can be
  // added or taken out above without a change here.
  return rows;
}
