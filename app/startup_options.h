#pragma once
// What the command line and the option file decided for this start: the
// start-up options record that the application object owns, the process-wide
// launch settings that the rest of the program reads, and the small accessors
// other subsystems use to ask for single options.
//
// Everything here is filled once, on the main thread, by ParseCommandLine
// (app/command_line.h) and only read afterwards, so it takes no locks.

#include <cstdint>
#include <string>
#include <vector>

// The start-up options record. One lives in the application object; its
// address is published with PublishStartupOptions for the Parts that read it.
struct StartupOptions {
  // "beta": each value as given; every ';'-separated element of it is a beta
  // mod folder.
  std::vector<std::string> betaFolders;
  // "par": the option file with further options.
  std::string optionFile = "Vorn.par";
  // "runOther": arguments of another instance of this program to start.
  std::string otherInstanceArguments;
  // "gamertag": when not empty the server is created in its alternative form.
  std::string gamertag;
  // "init": expression-language text run once the world has started.
  std::string initScript;
  // The folder of the core data banks inside the game and every mod.
  std::string dataFolder = "dta";
  bool minimize = false;             // "minimize"
  bool showScriptErrors = false;     // "showscripterrors"
  bool noLauncher = false;           // "noLauncher"
  bool noSplash = false;             // "nosplash": the start-up script is not run
  bool generateShaders = false;      // "generateshaders"
  bool checkSignatures = false;      // "checkSignatures" or "checkSignaturesFull"
  bool checkSignaturesFull = false;  // "checkSignaturesFull"
  bool preloadVehicles = true;       // cleared by "no_preload_vehicles"
  bool navMesh = true;               // cleared by "nonavmesh"
  // Switches that no option sets; they stay false.
  bool floatingPointMode = false;
  bool missionStateFlag = false;
  // Handed to the World's start-up: set, it clears the one flag of the
  // game's AI gameplay module.
  bool aiGameplay = false;
};

// The published start-up options; null before publishing and after shutdown.
StartupOptions* PublishedStartupOptions();
void PublishStartupOptions(StartupOptions* options);

inline constexpr int kDefaultPort = 2302;

// The process-wide settings the command line writes. The initial values are
// those of a start without options.
struct LaunchSettings {
  // The settings file; placed in the profile folder and replaced by "cfg".
  std::string settingsFilePath = "Vorn.cfg";
  // ';'-separated mod folders: the product's default mods, then "mod".
  std::string modSearchList;
  bool modsFromCommandLine = false;
  // Loose files may replace bank files; cleared by "noFilePatching".
  bool filePatchingAllowed = true;
  // Visual-state interpolation of entities ("interpolation" 0, 1, 2 give 7,
  // 2, 1).
  int32_t interpolation = 2;
  bool skipIntro = false;
  bool windowed = false;
  // "window": the settings file's "Windowed" is then neither read nor
  // written back.
  bool windowForced = false;
  bool autoUpdaterActive = false;
  bool noLandscape = false;
  bool noSound = false;
  // "name": the player (profile) name; a name given here is not replaced by
  // the user profile.
  std::string playerName;
  bool playerNameFromCommandLine = false;
  // "command": the name of the auto-updater's command pipe.
  std::string commandPipeName;
  std::string worldName;         // "world"
  std::string instanceName;      // "instance"
  std::string serverConfigFile;  // "config"; there is no default
  std::string serverAddress;     // "connect"
  std::string sessionPassword;   // "password"
  int32_t configuredPort = kDefaultPort;
  // The port in use, once the network layer knows it (SetActualPort).
  int32_t actualPort = kDefaultPort;
  // "ip": the local IPv4 address to bind to, in network byte order; 0 is any.
  uint32_t bindAddress = 0;
  // "bandwidthAlg" 2.
  bool alternativeBandwidthAlgorithm = false;
  bool textureHeadersEnabled = true;  // cleared by "noTexHeaders"
  std::string pidFileName;            // "pid"
  // From the settings file (800 x 600 without one), then "x" and "y".
  int32_t windowWidth = 800;
  int32_t windowHeight = 600;
};

// The process's launch settings.
LaunchSettings& TheLaunchSettings();

// Option accessors for other subsystems.
std::string GetGamertagOption();
std::string GetPasswordOption();
std::string GetConfigOption();
// The port the command line configured, and the port in use; both 2302
// until set.
int32_t GetCommandLinePort();
int32_t GetServerPort();
// Replaces the port in use only.
void SetActualPort(int32_t port);
// The "pid" option: the file that receives the process id; empty when not
// given.
std::string GetPidFileName();

// A tuning value of the world frame, 0.003 until a script command sets it.
float GetWorldFrameTuning();
void SetWorldFrameTuning(float value);
// A start-up switch that no command-line option sets: always false.
inline bool GetUnsetStartupSwitch() { return false; }

// The game-server platform's 64-bit id of this server, when the platform is
// running; the platform integration registers the source.
using ServerPlatformIdSource = bool (*)(uint64_t& id);
void SetServerPlatformIdSource(ServerPlatformIdSource source);
// The platform's id of this server in decimal, or "ERROR" when the platform
// is not running.
std::string GetInstanceIdentifier();
