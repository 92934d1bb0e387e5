/*
 * Builds the table of commands that take no operand and hands it out as a span. Each row ties a
 * script-visible name to a result type, a handler address and one of the family texts below, and
 * Row packs these into the record that gets registered. No handler runs while the table is built,
 * since only its address is taken. The rows sit in a local static, so the first call of
 * GameNularRows makes them and later calls return the same storage. A row's place in the array is
 * also its place in the registration order.
 */
#include "bindings/commands/handlers/ai_team_commands.h"
#include "bindings/commands/handlers/camera_commands.h"
#include "bindings/commands/handlers/chat_radio_commands.h"
#include "bindings/commands/handlers/config_commands.h"
#include "bindings/commands/handlers/diagnostics_commands.h"
#include "bindings/commands/handlers/input_commands.h"
#include "bindings/commands/handlers/inventory_query_commands.h"
#include "bindings/commands/handlers/line_queries.h"
#include "bindings/commands/handlers/line_script.h"
#include "bindings/commands/handlers/mission_commands.h"
#include "bindings/commands/handlers/namespace_commands.h"
#include "bindings/commands/handlers/near_queries.h"
#include "bindings/commands/handlers/object_state.h"
#include "bindings/commands/handlers/player_identity_commands.h"
#include "bindings/commands/handlers/screen_commands.h"
#include "bindings/commands/handlers/side_commands.h"
#include "bindings/commands/handlers/sound_commands.h"
#include "bindings/commands/handlers/storage_commands.h"
#include "bindings/commands/handlers/time_commands.h"
#include "bindings/commands/handlers/weather_commands.h"
#include "bindings/commands/registry/game_command_tables.h"
#include "bindings/commands/registry/inert_commands.h"
#include "bindings/commands/values/game_types.h"

// The game's nular commands, grouped by the family whose handlers carry
// them out. Families not written yet name the stand-in handler; the
// commands that only concern a client's screen name the inert ones.

namespace {

// Each family's description; the tables of one library share a unit.
namespace nular {

// Used by the objNull row. The texts sit in a named namespace because an unnamed namespace is one
// and the same throughout a translation unit, so a second kObjectState beside this one would be a
// redefinition.
constexpr const char* kObjectState = "The null object.";
// Shared by eight rows that differ in the template argument of SideNular. The argument fixes the
// side at compile time and so gives each row its own function address: "resistance", for example,
// is SideNular on TGuerrila.
constexpr const char* kSides = "A side.";
// Its one row, reversedMouseY, yields a GameBool, so a script can test it directly.
constexpr const char* kInput = "A mouse setting.";
// Covers two shapes of result: getElevationOffset is one number, while vehicles and allDead are
// arrays.
constexpr const char* kSpatialQueriesAndEntityLists = "Lists of entities and the elevation offset.";
// Of its sixteen rows, wind and date return arrays and thirteen return one number. The last,
// publishForecast, is declared GameNothing, so it is called for its effect and not for a value.
constexpr const char* kWeatherAndTime = "Reads the time, the date and the weather.";
// Stands for airTemperature alone, which returns a number.
constexpr const char* kInventoryAndItems = "The air temperature.";
// Four number rows, one per channel. The script name and the handler name differ here: soundVolume
// is answered by EffectsChannelVolume and VOIPVolume by VoiceChannelVolume.
constexpr const char* kSoundAndMusic = "Sound volumes.";
// Three rows yield a GameNamespace value. saveProfileNamespace goes with them but yields nothing,
// because it acts on the profile namespace instead of handing it over.
constexpr const char* kScriptsNamespacesAndStrings = "The namespaces of variables.";
// Mixes readers with actions. saveGame, forceEnd, loadGame and saveJoysticks are the GameNothing
// rows, and the other five return an array, a string or a bool.
constexpr const char* kMissionsAndMissionEvents = "The mission, the world and saving.";
// The largest family of this table. exitGame is its one row without a result, so a script that
// merely reads values from this family has no other row to be wary of.
constexpr const char* kDiagnosticsAndSystem = "The server, its version, time and frame rate.";
// The two economy rows return numbers, while dbIdentifyCharacter returns its identity as a string.
constexpr const char* kStorageAndEconomy = "Economy settings and the character's identity.";
// The rows with this text pass "Agents" as the last argument of Row, so they are filed apart from
// the default "General". A new row of the family needs that argument too, or it lands in the wrong
// category.
constexpr const char* kAiAgentsAndTeams = "AI agents and teams.";
// Each of the four rows has a different result type: an object, an array, a side and nothing. The
// declared type has to follow the handler, not the family.
constexpr const char* kPlayersAndNetworkIdentity = "Players.";
// resetCamShake is the action among them; cameraOn and cameraView return an object and a string.
constexpr const char* kCameraAndCutscenes = "Cameras and cutscenes.";
// Belongs to clearRadio, which has no result.
constexpr const char* kCommunication = "Clears the radio.";
// The six SafeZone rows return one number each, so a script reads a rectangle with several calls,
// whereas getResolution gives its parts in one array.
constexpr const char* kTitleEffectsAndScreen = "Screen and view settings.";
// Both roots are GameConfig values, the operand type that the unary configuration commands take,
// so a walk through the tree can start from either one.
constexpr const char* kConfigurationAccess = "A root of the configuration tree.";
// Belongs to "exit", whose handler ExitLineScript acts on a line script. It is the counterpart of
// the unary "goto".
constexpr const char* kScriptRunner = "Ends a line script.";
// In this table the bool rows name FalseValue and the GameNothing rows name EmptyValue. Keeping a
// row lets a script that uses the name still find a command.
constexpr const char* kInert = "Has no effect on the server.";

}  // namespace nular

// Builds one row from the parts that vary. The category defaults to "General", so most calls pass
// four arguments. The description and the category are both plain text pointers, so swapping them
// still compiles and shows up only as a misfiled command.
NularOperatorInfo Row(const GameType& result, const char* name, NularFunction handler,
                      const char* description, const char* category = "General") {
  // The braces fill the record by position, so this order has to match the fields of
  // NularOperatorInfo. The inner braces put the description first, leave four texts empty and put
  // the category last: for "agents" that sixth entry is "Agents".
  return {result, name, handler, {description, "", "", "", "", category}};
}

}  // namespace

// The span does not own the rows; it points into the static array inside. Callers may keep it for
// the life of the process, and two calls give spans over the same addresses.
std::span<const NularOperatorInfo> GameNularRows() {
  // A local static is filled when control first reaches it, and the language lets just one thread
  // do so. At namespace scope it could run before the type records of other units, such as
  // GameObject, were constructed.
  static const NularOperatorInfo rows[] = {
      // Object state
      Row(GameObject, "objNull", &ObjectNull, nular::kObjectState),
      // Sides
      Row(GameSide, "west", &SideNular<TWest>, nular::kSides),
      Row(GameSide, "east", &SideNular<TEast>, nular::kSides),
      Row(GameSide, "civilian", &SideNular<TCivilian>, nular::kSides),
      Row(GameSide, "resistance", &SideNular<TGuerrila>, nular::kSides),
      Row(GameSide, "sideUnknown", &SideNular<TSideUnknown>, nular::kSides),
      Row(GameSide, "sideLogic", &SideNular<TLogic>, nular::kSides),
      Row(GameSide, "sideEnemy", &SideNular<TEnemy>, nular::kSides),
      Row(GameSide, "sideFriendly", &SideNular<TFriendly>, nular::kSides),
      // Input
      Row(GameBool, "reversedMouseY", &ReversedMouseY, nular::kInput),
      // Spatial queries and entity lists
      Row(GameScalar, "getElevationOffset", &ElevationOffset, nular::kSpatialQueriesAndEntityLists),
      Row(GameArray, "vehicles", &VehicleList, nular::kSpatialQueriesAndEntityLists),
      Row(GameArray, "allDead", &DeadList, nular::kSpatialQueriesAndEntityLists),
      // Weather and time
      Row(GameScalar, "time", &GameTimeSeconds, nular::kWeatherAndTime),
      Row(GameScalar, "dayTime", &DayTime, nular::kWeatherAndTime),
      Row(GameScalar, "accTime", &AccTime, nular::kWeatherAndTime),
      Row(GameScalar, "overcast", &WeatherOvercast, nular::kWeatherAndTime),
      Row(GameScalar, "fog", &WeatherFog, nular::kWeatherAndTime),
      Row(GameScalar, "rain", &WeatherRain, nular::kWeatherAndTime),
      Row(GameArray, "wind", &WeatherWind, nular::kWeatherAndTime),
      Row(GameScalar, "nextWeatherChange", &WeatherNextChange, nular::kWeatherAndTime),
      Row(GameScalar, "nextRainChange", &WeatherNextRainChange, nular::kWeatherAndTime),
      Row(GameScalar, "rainForecast", &WeatherRainForecast, nular::kWeatherAndTime),
      Row(GameScalar, "overcastForecast", &WeatherOvercastForecast, nular::kWeatherAndTime),
      Row(GameScalar, "fogForecast", &WeatherFogForecast, nular::kWeatherAndTime),
      Row(GameArray, "date", &GameDate, nular::kWeatherAndTime),
      Row(GameScalar, "sunOrMoon", &SunOrMoon, nular::kWeatherAndTime),
      Row(GameScalar, "moonIntensity", &MoonIntensity, nular::kWeatherAndTime),
      Row(GameNothing, "publishForecast", &PublishForecast, nular::kWeatherAndTime),
      // Inventory and items
      Row(GameScalar, "airTemperature", &AirTemperature, nular::kInventoryAndItems),
      // Sound and music
      Row(GameScalar, "musicVolume", &MusicChannelVolume, nular::kSoundAndMusic),
      Row(GameScalar, "soundVolume", &EffectsChannelVolume, nular::kSoundAndMusic),
      Row(GameScalar, "radioVolume", &RadioChannelVolume, nular::kSoundAndMusic),
      Row(GameScalar, "VOIPVolume", &VoiceChannelVolume, nular::kSoundAndMusic),
      // Scripts, namespaces and strings
      Row(GameNamespace, "missionNamespace", &MissionNamespaceValue,
          nular::kScriptsNamespacesAndStrings),
      Row(GameNamespace, "parsingNamespace", &ParsingNamespaceValue,
          nular::kScriptsNamespacesAndStrings),
      Row(GameNamespace, "profileNamespace", &ProfileNamespaceValue,
          nular::kScriptsNamespacesAndStrings),
      Row(GameNothing, "saveProfileNamespace", &SaveProfileNamespace,
          nular::kScriptsNamespacesAndStrings),
      // Missions and mission events
      Row(GameArray, "listWorlds", &ListWorlds, nular::kMissionsAndMissionEvents),
      Row(GameNothing, "saveGame", &SaveGame, nular::kMissionsAndMissionEvents),
      Row(GameNothing, "forceEnd", &ForceEnd, nular::kMissionsAndMissionEvents),
      Row(GameString, "missionName", &MissionName, nular::kMissionsAndMissionEvents),
      Row(GameArray, "missionStart", &MissionStart, nular::kMissionsAndMissionEvents),
      Row(GameString, "worldName", &WorldName, nular::kMissionsAndMissionEvents),
      Row(GameBool, "savingEnabled", &SavingEnabled, nular::kMissionsAndMissionEvents),
      Row(GameNothing, "loadGame", &LoadGame, nular::kMissionsAndMissionEvents),
      Row(GameNothing, "saveJoysticks", &SaveJoysticks, nular::kMissionsAndMissionEvents),
      // Diagnostics and system
      Row(GameBool, "isServer", &IsServer, nular::kDiagnosticsAndSystem),
      Row(GameBool, "isSGTicksEnabled", &IsSGTicksEnabled, nular::kDiagnosticsAndSystem),
      Row(GameScalar, "getServerMaxPlayers", &ServerMaxPlayers, nular::kDiagnosticsAndSystem),
      Row(GameString, "getServerVersion", &ServerVersion, nular::kDiagnosticsAndSystem),
      Row(GameNothing, "exitGame", &ExitGame, nular::kDiagnosticsAndSystem),
      Row(GameArray, "getSystemTime", &SystemTimeNow, nular::kDiagnosticsAndSystem),
      Row(GameArray, "getLocalTime", &LocalTimeNow, nular::kDiagnosticsAndSystem),
      Row(GameArray, "productVersion", &ProductVersion, nular::kDiagnosticsAndSystem),
      Row(GameString, "copyFromClipboard", &CopyFromClipboard, nular::kDiagnosticsAndSystem),
      Row(GameScalar, "diag_fps", &FramesPerSecond, nular::kDiagnosticsAndSystem),
      Row(GameScalar, "diag_frameno", &FrameNumber, nular::kDiagnosticsAndSystem),
      Row(GameScalar, "diag_fpsmin", &FramesPerSecondMin, nular::kDiagnosticsAndSystem),
      Row(GameScalar, "diag_tickTime", &TickTime, nular::kDiagnosticsAndSystem),
      Row(GameBool, "isMultiplayer", &IsMultiplayer, nular::kDiagnosticsAndSystem),
      Row(GameBool, "isDedicated", &IsDedicated, nular::kDiagnosticsAndSystem),
      Row(GameScalar, "serverTime", &ServerTime, nular::kDiagnosticsAndSystem),
      Row(GameScalar, "estimatedEndServerTime", &EstimatedEndServerTime,
          nular::kDiagnosticsAndSystem),
      Row(GameScalar, "systemOfUnits", &SystemOfUnits, nular::kDiagnosticsAndSystem),
      Row(GameArray, "libraryCredits", &LibraryCredits, nular::kDiagnosticsAndSystem),
      Row(GameArray, "libraryDisclaimers", &LibraryDisclaimers, nular::kDiagnosticsAndSystem),
      Row(GameString, "language", &Language, nular::kDiagnosticsAndSystem),
      Row(GameBool, "isSceneReady", &IsSceneReady, nular::kDiagnosticsAndSystem),
      // Storage and economy
      Row(GameScalar, "distributionRegion", &DistributionRegion, nular::kStorageAndEconomy),
      Row(GameScalar, "armoryPoints", &ArmoryPoints, nular::kStorageAndEconomy),
      Row(GameString, "dbIdentifyCharacter", &IdentifyCharacter, nular::kStorageAndEconomy),
      // AI agents and teams
      Row(GameTeamMember, "teamMemberNull", &TeamMemberNull, nular::kAiAgentsAndTeams, "Agents"),
      Row(GameArray, "agents", &AgentsOfWorld, nular::kAiAgentsAndTeams, "Agents"),
      // Players and network identity
      Row(GameObject, "player", &PlayerNular, nular::kPlayersAndNetworkIdentity),
      Row(GameArray, "players", &PlayersNular, nular::kPlayersAndNetworkIdentity),
      Row(GameSide, "playerSide", &PlayerSideNular, nular::kPlayersAndNetworkIdentity),
      Row(GameNothing, "selectNoPlayer", &SelectNoPlayer, nular::kPlayersAndNetworkIdentity),
      // Camera and cutscenes
      Row(GameObject, "cameraOn", &CameraOn, nular::kCameraAndCutscenes),
      Row(GameString, "cameraView", &CameraViewCommand, nular::kCameraAndCutscenes),
      Row(GameNothing, "resetCamShake", &ResetCamShake, nular::kCameraAndCutscenes),
      // Communication
      Row(GameNothing, "clearRadio", &ClearRadio, nular::kCommunication),
      // Title effects and screen
      Row(GameBool, "cadetMode", &CadetMode, nular::kTitleEffectsAndScreen),
      Row(GameScalar, "benchmark", &Benchmark, nular::kTitleEffectsAndScreen),
      Row(GameNothing, "enableEndDialog", &EnableEndDialog, nular::kTitleEffectsAndScreen),
      Row(GameScalar, "SafeZoneX", &SafeZoneX, nular::kTitleEffectsAndScreen),
      Row(GameScalar, "SafeZoneY", &SafeZoneY, nular::kTitleEffectsAndScreen),
      Row(GameScalar, "SafeZoneW", &SafeZoneW, nular::kTitleEffectsAndScreen),
      Row(GameScalar, "SafeZoneH", &SafeZoneH, nular::kTitleEffectsAndScreen),
      Row(GameScalar, "SafeZoneXAbs", &SafeZoneXAbs, nular::kTitleEffectsAndScreen),
      Row(GameScalar, "SafeZoneWAbs", &SafeZoneWAbs, nular::kTitleEffectsAndScreen),
      Row(GameArray, "getResolution", &GetResolution, nular::kTitleEffectsAndScreen),
      Row(GameNothing, "endLoadingScreen", &EndLoadingScreen, nular::kTitleEffectsAndScreen),
      Row(GameScalar, "viewDistance", &ViewDistance, nular::kTitleEffectsAndScreen),
      Row(GameArray, "HUDMovementLevels", &HUDMovementLevels, nular::kTitleEffectsAndScreen),
      Row(GameBool, "freeLook", &FreeLook, nular::kTitleEffectsAndScreen),
      Row(GameBool, "isPipEnabled", &IsPipEnabled, nular::kTitleEffectsAndScreen),
      // Configuration access
      Row(GameConfig, "configFile", &ConfigFileRoot, nular::kConfigurationAccess),
      Row(GameConfig, "missionConfigFile", &MissionConfigFileRoot, nular::kConfigurationAccess),
      // Script runner
      Row(GameNothing, "exit", &ExitLineScript, nular::kScriptRunner),
      // Inert
      Row(GameBool, "visibleMap", &FalseValue, nular::kInert),
      Row(GameNothing, "openDSInterface", &EmptyValue, nular::kInert),
      Row(GameBool, "isInventoryOpen", &FalseValue, nular::kInert),
      Row(GameNothing, "jRemovePanel", &EmptyValue, nular::kInert),
      Row(GameBool, "cheatsEnabled", &FalseValue, nular::kInert),
      Row(GameNothing, "simulWeatherSync", &EmptyValue, nular::kInert),
  };
  // The array converts to a span that takes its length from the array type, so adding a row needs
  // no count to be updated.
  return rows;
}
