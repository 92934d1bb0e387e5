#pragma once
// The one simulated world of the server: its scripts and state machines,
// the scripting namespaces, the links to the player's entities, the active
// addons, its run state and its frame. The application creates one World
// and reaches it through GetWorld; every neighbour the World drives is
// reached through the seams of this folder.

#include <cstdint>
#include <memory>

#include "config/param_update.h"
#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "exprscript/script_scheduler.h"
#include "src/script/vm/script_types.h"
#include "world/bank_check_queue.h"
#include "world/entity_category_table.h"
#include "world/world_mission.h"
#include "world/world_scripts.h"

class Engine;
class Entity;
class GameDataNamespace;
class ScriptVM;

// While the World holds one, nothing simulates outside the networked game,
// the user interface is off and scripts get a larger budget.
class WorldModal {
 public:
  virtual ~WorldModal() = default;
};

// The World's current display: opened when it becomes current, closed when
// it is replaced.
class WorldDisplay {
 public:
  virtual ~WorldDisplay() = default;
  virtual void Open() {}
  virtual void Close() {}
};

// An object called once per World frame.
class FrameListener {
 public:
  virtual void OnFrame() = 0;

 protected:
  ~FrameListener() = default;
};

// Work deferred to a later point of the frame, such as damage computed on
// the server.
class PostponedEvent : public RefCount {
 public:
  virtual void Run() = 0;
};

// A rectangle of the watch or the compass.
struct WorldRectangle {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  float z = 0.0f;
};

class World : public zrn::Instance {
 public:
  // The game modes a mission sets.
  static constexpr int32_t kModeNetware = 0;
  static constexpr int32_t kModeArcade = 1;
  static constexpr int32_t kModeIntro = 2;
  // The script budget per frame while the World holds its modal object.
  static constexpr float kModalScriptBudget = 0.05f;
  // The longest step entities and scripts are given.
  static constexpr float kMaxInputStep = 0.1f;
  // The frame's expected duration when nothing is drawn, and its floor.
  static constexpr float kExpectedFrame = 0.05f;
  static constexpr float kMinExpectedFrame = 0.003f;
  // The economy's and storage's tick period, game seconds.
  static constexpr float kResourceTickPeriod = 0.1f;
  // The mask of the landscape's one-frame debug shapes.
  static constexpr int kOneFrameShapes = 32;

  // With a null engine (until the drawing engine exists) the frame skips
  // every engine call. The clock measures the script budget (null: the
  // performance counter). The first World made becomes the process's.
  // Every World queues each signed bank for its check in play.
  World(Engine* engine, bool startUp, const ScriptClock* scriptClock = nullptr);
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Empty the World for a new mission.
  void CleanUp();
  void Reset();
  void PrepareShutdown();

  // The active addons: the names given, those every class of
  // CfgAddons >> PreloadAddons lists, the world's owner, and every addon
  // they require through CfgPatches, each once, lower-cased, in the order
  // first seen.
  void PreloadAddons(const AutoArray<RString>& names, RString worldName);
  const ParamOwnerList& Addons() const { return addons_; }

  void AddScript(Ref<Script> script, bool startNow);
  void AddScriptVM(Ref<ScriptVM> script, bool startNow);
  void AddFSM(std::unique_ptr<FSMScripted> machine);
  // Ends the camera script and starts this one in its place.
  void StartScript(Ref<Script> script);
  Script* CameraScript() const { return cameraScript_.Get(); }
  int32_t TakeFSMId() { return nextFSMId_++; }
  int32_t NextFSMId() const { return nextFSMId_; }
  const ScriptScheduler& Scripts() const { return scripts_; }

  // Adding appends, also a listener already listed; removing takes out the
  // first entry of the listener. A listener may remove itself or others
  // while it is called.
  void AddFrameListener(FrameListener* listener);
  void RemoveFrameListener(FrameListener* listener);
  void CallFrameListeners();

  Entity* GetPlayerOn() const { return playerOn_; }
  Entity* GetRealPlayer() const { return realPlayer_; }
  void SetRealPlayer(Entity* person);
  // Replaces the display: the old one is closed, the new one opened.
  void SetDisplay(std::unique_ptr<WorldDisplay> display);
  WorldDisplay* CurrentDisplay() const { return display_.get(); }
  void SetModal(std::unique_ptr<WorldModal> modal) { modal_ = std::move(modal); }
  bool HasModal() const { return modal_ != nullptr; }

  int32_t Mode() const { return mode_; }
  void SetMode(int32_t mode) { mode_ = mode; }

  // The start-up's steps on the World. The physics definitions answer
  // nothing, so that missing files never stop the start.
  void LoadPhysics(bool skipRagdolls);
  // The switches of the start-up options.
  void InitMissionState(bool flag, bool preloadVehicles, bool useNavMesh);
  bool PreloadsVehicles() const { return preloadVehicles_; }
  bool UsesNavMesh() const { return useNavMesh_; }
  // The default world of "CfgWorlds" with its sky, actions and sounds.
  void SetupOnLandscape();
  void OpenMission(const RString& name, const RString& text);
  const RString& OpenedMission() const { return openedMission_; }

  // Switches to the world of that "CfgWorlds" class: the per-mission state
  // is cleaned up, the game mode goes back to the single-player one, and
  // without a landscape nothing more happens.
  void SwitchLandscape(const char* worldName);
  // Starts the mission on the loaded world; true when it started cleanly.
  bool StartMission(IMission& mission);
  // Whether the world's loading has finished, and whether the running
  // mission has ended (an end mode other than "CONTINUE").
  bool LoadingDone() const { return loadingDone_; }
  bool MissionEnded() const { return endMode_ != 0; }
  int32_t EndMode() const { return endMode_; }
  void SetEndMode(int32_t mode) { endMode_ = mode; }

  // One frame. The server loop passes the frame time (at most 0.3 s) and
  // both draw flags false; the frame may clear them.
  void Simulate(float deltaT, bool& enableDraw, bool& enableSceneDraw);
  // The scripts, scheduled scripts and state machines for one frame within
  // the budget; a call from inside a script returns at once.
  void SimulateScripts(float deltaT, float budgetSeconds);
  void AddPostponedEvent(Ref<PostponedEvent> event);
  // Runs the postponed events, also those posted meanwhile, and drops them.
  void EvalPostponedEvents();
  // Queues a bank's hash check (kind 0 reports, kind 1 stops the server);
  // index -1 queues every signed bank.
  void QueueBankCheck(int32_t bankIndex, int32_t kind) { bankChecks_.Queue(bankIndex, kind); }
  // Every signed bank, checked again in play after the start-up check;
  // a mismatch stops the server.
  void QueueStartupBankChecks() { QueueBankCheck(BankCheckQueue::kAllSigned, BankCheckQueue::kFatal); }
  const BankCheckQueue& BankChecks() const { return bankChecks_; }

  // Run-state tests.
  bool IsSimulationEnabled() const;
  bool IsUIAllowed() const;
  bool IsUIEnabled() const;
  bool IsUserInputEnabled() const { return inputDisableCount_ <= 0; }
  bool IsSystemCloseAllowed() const;
  bool IsRealPlayerDead() const;
  // Whether the World simulates this frame (set by the frame).
  bool SimulatesThisFrame() const { return simulatingThisFrame_; }

  void SetSimulationAllowed(bool allowed) { simulationAllowed_ = allowed; }
  void SetUIOff(bool off) { uiOff_ = off; }
  void SetInputDisableCount(int32_t count) { inputDisableCount_ = count; }
  int32_t InputDisableCount() const { return inputDisableCount_; }
  void RequestAutoSave(bool noSavingAfter);
  bool SavingEnabled() const { return savingEnabled_; }
  void SetSavingEnabled(bool enabled) { savingEnabled_ = enabled; }
  bool IsAutoSaveAllowed() const;

  bool ArtilleryEnabled() const { return artilleryEnabled_; }
  bool ItemsDroppingEnabled() const { return enableItemsDropping_; }
  void SetArtilleryEnabled(bool enabled) { artilleryEnabled_ = enabled; }
  void SetItemsDroppingEnabled(bool enabled) { enableItemsDropping_ = enabled; }
  bool PlayerSuspended() const { return playerSuspended_; }
  void SetPlayerSuspended(bool suspended) { playerSuspended_ = suspended; }

  EntityCategoryTable& EntityCategories() { return entityCategories_; }
  GameDataNamespace* MissionNamespace() const { return missionNamespace_.Get(); }
  GameDataNamespace* ProfileNamespace() const { return profileNamespace_.Get(); }
  GameDataNamespace* CharacterNamespace() const { return characterNamespace_.Get(); }
  float Latitude() const { return latitude_; }
  float Longitude() const { return longitude_; }
  const WorldRectangle& WatchRectangle() const { return watch_; }
  const WorldRectangle& CompassRectangle() const { return compass_; }

 private:
  void SimulateNetworkFrame(float clampedStep);
  // Steps 18 to 23, under the storage hold.
  void SimulateLockedSteps(float deltaT, float budget);
  void SimulateWithoutPlayer(float deltaT, bool simulating);
  void AdvanceClocks(float frameTime, float clampedStep, bool clientPresent, bool simulating);
  void WorldResScheduler(float deltaT);
  void AutoSaveStep();
  void ApplyExitCode();
  void ReadRectangles();

  // The passes that later parts of the World fill; empty until then.
  void SimulateAllVehicles(float) {}
  void SimulateDisplays(float) {}
  void SimulateOldUI(float) {}
  void EvalCameraPosition() {}
  void SelectCameraType(float) {}
  void SimulateLandscape(float) {}
  void SimulateTemperature(float, bool) {}
  void SimulateAmbientLife(float) {}
  void PauseVideoBuffers(bool) {}
  void SimulateCamera(float) {}
  void RenderAll(bool, bool, float, bool) {}
  void UpdatePostProcessFades() {}
  void AISimulationLODScheduler(float) {}
  void PlayerCorpseScheduler() {}

  Engine* engine_;
  float playerTimeCarry_ = 0.0f;
  std::unique_ptr<WorldModal> modal_;
  Ref<GameDataNamespace> missionNamespace_;
  Ref<GameDataNamespace> profileNamespace_;
  Ref<GameDataNamespace> characterNamespace_;
  std::unique_ptr<WorldDisplay> display_;
  LLink<Script> cameraScript_;
  ScriptScheduler scripts_;
  int32_t nextFSMId_ = 1;
  bool scriptsRunning_ = false;
  ParamOwnerList addons_;
  int32_t mode_ = kModeArcade;
  bool preloadVehicles_ = true;
  bool useNavMesh_ = true;
  RString openedMission_;
  bool loadingDone_ = true;
  // 0 is "CONTINUE": the mission runs.
  int32_t endMode_ = 0;
  bool endMissionCheated_ = false;
  bool simulatingThisFrame_ = false;
  bool cameraFlag0_ = false;
  bool cameraFlag1_ = false;
  EntityCategoryTable entityCategories_;
  AutoArray<FrameListener*> frameListeners_;
  // The listener being called, lowered when an entry before it (or it
  // itself) goes, so that the loop neither skips nor repeats.
  int frameListenerIndex_ = 0;
  bool callingListeners_ = false;
  bool artilleryEnabled_ = true;
  bool enableItemsDropping_ = true;
  // Not owned; the entity layer's links take their place.
  Entity* playerOn_ = nullptr;
  Entity* realPlayer_ = nullptr;
  float latitude_;
  float longitude_;
  bool playerSuspended_ = false;
  bool startUp_;
  bool uiOff_ = false;
  bool simulationAllowed_ = true;
  bool savingEnabled_ = true;
  bool autoSaveRequest_ = false;
  bool loadAutoSaveRequest_ = false;
  bool noSavingAfter_ = false;
  int32_t inputDisableCount_ = 0;
  WorldRectangle watch_;
  WorldRectangle compass_;
  float temperatureTable_[13][2][2] = {};
  AutoArray<Ref<PostponedEvent>> postponedEvents_;
  BankCheckQueue bankChecks_;
  Time nextResourceTick_;
};

// The process's World; null until the application creates it.
World* GetWorld();
