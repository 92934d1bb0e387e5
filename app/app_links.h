#pragma once
// The application drives subsystems that live in layers above it (the newer
// engine object, scripts, statistics, sound and radio, the world with its
// landscape, drawing, input and the network). It reaches each through one
// narrow interface below; the program installs the real ones as they exist.
// Until then the base classes stand in: a query answers "not present", and an
// action answers the neutral result and writes one report line naming the
// step that has nothing behind it.

#include <cstdint>
#include <string>

struct StartupRecord;

// Writes "<step>: nothing behind this step yet" to the report log, once per
// step for the life of the process.
void ReportMissingStep(const char* step);
// Forgets which steps were reported (tests).
void ForgetReportedMissingSteps();

// The engine object of the newer layer and the game's script projects.
class EngineLink {
 public:
  virtual ~EngineLink() = default;
  // Creates the engine object from the command-line text with the size of
  // its static string buffer; false only when creating it failed. Without
  // an engine layer nothing is created and nothing failed.
  virtual bool Create(const std::string& name, const std::string& commandLine, size_t stringBufferBytes);
  virtual bool Exists() const { return false; }
  // The engine's content, its init script and the game script projects; 1,
  // or -1 when the content cannot be created.
  virtual int LoadInitScript(const StartupRecord& record);
  // Ends the engine object, once, after the world is gone.
  virtual void Destroy() {}
  // Tells the engine's listeners the voice capture's state (the network
  // layer below cannot reach the engine itself); false when there is no
  // engine to tell.
  virtual bool BroadcastVoiceState(int32_t state) { return false; }
  // Tells the engine's listeners that the network server's state or the
  // local client's state changed; false when there is no engine to tell.
  enum class NetworkStateKind { kServer, kClient };
  virtual bool BroadcastNetworkState(NetworkStateKind kind, int32_t state) { return false; }
  // Tells the engine's listeners that the game has started.
  virtual void BroadcastStartupEvent();
};

// The older expression language's interpreter, its debugger link and the
// game's script interface.
class ScriptLink {
 public:
  virtual ~ScriptLink() = default;
  // Trims the interpreter's tables once the start-up list has filled them.
  virtual void CompactInterpreterTables();
  virtual void SetShowScriptErrors(bool show);
  // The optional script debugger: connected when one was asked for.
  virtual void StartDebuggerLink();
  virtual void StopDebuggerLink();
  virtual void ReleaseCallStackKinds();
  // Deletes the game's script interface and empties the game layer's
  // global lists and namespaces.
  virtual void ReleaseGameScripts();
};

// Where the usage statistics may be posted: both from the server
// configuration, never built in. No host: nothing leaves the machine.
struct StatisticsEndpoint {
  std::string host;
  // Secret: never written into a log line.
  std::string writeKey;
};

// The usage-statistics manager.
class StatisticsLink {
 public:
  virtual ~StatisticsLink() = default;
  virtual void Init(const std::string& commandLine, bool fileAccess, const StatisticsEndpoint& endpoint);
  virtual void SetEnabled(bool enabled);
  virtual void Simulate();
  virtual void Destroy();
};

// Internet radio and the sound system (created without output on the server).
class SoundLink {
 public:
  virtual ~SoundLink() = default;
  virtual void CreateRadio();
  virtual void StopRadio();
  // False only when the input devices are not ready.
  virtual bool CreateSoundSystem(bool noSoundOutput);
  virtual void DeleteSoundSystem();
};

// The world with its landscape, economy and mission.
class WorldLink {
 public:
  virtual ~WorldLink() = default;
  virtual bool Exists() const { return false; }
  // Creates the World with the null drawing engine and makes it current.
  virtual void Create();
  // The start-up's steps on the World, in the order it takes them.
  virtual void LoadPhysics() {}
  virtual void InitMissionState(bool preloadVehicles, bool useNavMesh) {}
  // Runs the "init" text in the World's script namespace.
  virtual void RunInitText(const std::string& text) {}
  virtual void OpenMission(const std::string& name) {}
  // The World's start-up data (`aiGameplay` from the start-up options)
  // and its set-up on the Landscape.
  virtual void SetupOnLandscape(bool aiGameplay) {}
  // A loading progress titled by the string-table text; one held before is
  // released.
  virtual void CreateProgress(const std::string& titleId) {}
  // What the start-up loads for the game beside the World: the chat list's
  // layout, the user profile's settings, the vehicle classes' index, the
  // object and surface actions and the crafting recipes. The chat list's
  // layout is the installed loader's (InstallChatListLayoutLoader).
  virtual void LoadChatListLayout();
  // Runs the loader InstallUserProfileSettingsLoader installed (the
  // missions layer owns the profile's settings).
  virtual void LoadUserProfileSettings();
  virtual void IndexVehicleClasses();
  virtual void LoadActionTables();
  virtual void LoadRecipes();
  // Evaluates the last frame's read-backs.
  virtual void PreSimulate() {}
  // One world frame; the drawing switches stay false on the server.
  virtual void Simulate(float deltaT, bool enableDraw, bool enableSceneDraw) {}
  virtual void StampStartTime();
  // The shutdown of the world: profile variables saved, sounds stopped,
  // economy objects dropped, the game ended, world, landscape and shape
  // bank released.
  virtual void Destroy() {}
  virtual void DestroyEconomy();
  // Replaces the mission by an empty one and empties the action and recipe
  // tables and the chat list.
  virtual void ReleaseGameTables();
};

// The world's Landscape, which a layer above makes during the world start
// and destroys at shutdown after the World (null: none; the steps are
// reported).
void InstallLandscapeLifetime(void (*create)(), void (*destroy)());
void CreateWorldLandscape();
void DestroyWorldLandscape();

// The bank of entity types, which a layer above installs: WorldLink's
// IndexVehicleClasses preloads the configuration's unlisted classes into it
// and the shutdown releases its cache and empties it after the World
// (null: none; the start-up step is reported).
void InstallVehicleTypesLifetime(void (*preload)(), void (*release)());
void ReleaseVehicleTypes();

// What WorldLink::DestroyEconomy runs: the central economy's shutdown, which
// the economy layer above installs (null: none, the step is reported).
void InstallEconomyShutdown(void (*shutdown)());
// The step that applies the user profile's settings at the world start-up;
// null: none (reported as a missing step).
void InstallUserProfileSettingsLoader(void (*load)());
// The start-up step that reads the video option lists of the core
// configuration into the settings; null: none (reported as a missing step).
void InstallVideoOptionsReader(void (*read)());
void ReadVideoOptions();
// The chat list's loader of its default layout, which the game's user
// interface installs (null: the step is reported as missing).
void InstallChatListLayoutLoader(void (*load)());

// The drawing engine (a null engine on the server) and its textures.
class DrawingLink {
 public:
  virtual ~DrawingLink() = default;
  virtual void CreateNullEngine();
  // The screen size the start-up settled on; without an engine nobody
  // takes it.
  virtual void SetScreenSize(int32_t width, int32_t height) {}
  // The core textures and default materials, made once the World exists
  // (loadAll: the UI images too); none without an engine.
  virtual void InitCoreData(bool loadAll) {}
  virtual void ReleaseTextures();
  virtual void DeleteEngine();
  // The engine's on-screen messages (see Engine::ShowMessage; the id is
  // written back); without an engine none is kept, the id is left alone and
  // 0 answered.
  virtual int32_t ShowMessage(int32_t& id, int32_t subId, int32_t duration, const char* text) {
    return 0;
  }
  virtual int32_t ShowMessageAt(int32_t x, int32_t y, int32_t color, int32_t duration,
                                const char* text) {
    return 0;
  }
  // The engine's two frame-function hooks; 0 without an engine.
  virtual intptr_t FrameHookA(intptr_t a, intptr_t b, intptr_t c) { return 0; }
  virtual intptr_t FrameHookB(intptr_t a, intptr_t b, intptr_t c) { return 0; }
};

// The input devices.
class InputLink {
 public:
  virtual ~InputLink() = default;
  virtual void Create();
  // The bindings' configuration, read once the core configuration is
  // loaded.
  virtual void LoadConfig() {}
  virtual void Update(uint32_t tick, uint32_t tickDelta) {}
  virtual void ClearKeyState() {}
  virtual void Release();
};

// The network manager and the sockets layer.
class NetworkLink {
 public:
  virtual ~NetworkLink() = default;
  virtual bool HasServer() const { return false; }
  virtual bool HasClient() const { return false; }
  // Creates the network server; false when it could not be created (the
  // link has said why), which ends the start-up.
  virtual bool CreateServer(const std::string& configFile);
  // Once a frame: the players the server admitted and lost since.
  virtual void ReceiveSystemMessages() {}
  // Ends the session, stops the server and its transport; a second call
  // does nothing.
  virtual void Close();
  virtual void CloseLog() {}
  virtual void CleanupSockets();
  virtual void ClearPendingTable();
};

struct AppLinks {
  EngineLink* engine;
  ScriptLink* scripts;
  StatisticsLink* statistics;
  SoundLink* sound;
  WorldLink* world;
  DrawingLink* drawing;
  InputLink* input;
  NetworkLink* network;
};

// The installed links; never null.
const AppLinks& Links();
// Installs links (null members take the stand-ins) and returns the previous.
AppLinks InstallLinks(const AppLinks& links);
