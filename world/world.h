#pragma once
// The one simulated world of the server: its scripts and state machines,
// the scripting namespaces, the links to the player's entities, the active
// addons, its run state and its frame. The application creates one World
// and reaches it through GetWorld; every neighbour the World drives is
// reached through the seams of this folder.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "config/param_update.h"
#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "exprscript/script_scheduler.h"
#include "objects/object_link.h"
#include "src/physics/physics_material.h"
#include "src/script/vm/script_types.h"
#include "unitai/radio/radio_channel.h"
#include "world/airports.h"
#include "world/amb_life.h"
#include "world/bank_check_queue.h"
#include "world/camera_effect.h"
#include "world/camera_state.h"
#include "world/cell_use_window.h"
#include "world/cloudlet_limits.h"
#include "world/custom_radio_channels.h"
#include "world/entity_category_table.h"
#include "world/entity_lists.h"
#include "world/entity_notices.h"
#include "world/frame_draw_pass.h"
#include "world/frame_links.h"
#include "world/marked_targets.h"
#include "world/post_process_slot.h"
#include "world/r2t_source_camera.h"
#include "world/receiving_transmitters.h"
#include "world/script_view_state.h"
#include "world/title_effect_layers.h"
#include "world/turret_post_effects.h"
#include "world/vehicle_categories.h"
#include "world/video_buffers.h"
#include "world/world_mission.h"
#include "world/world_save.h"
#include "world/world_scripts.h"
#include "world/world_settings.h"
#include "world/world_setup_services.h"
#include "world/world_sounds.h"
#include "world/world_voices.h"

class Engine;
class WorldScene;
class Entity;
struct InventoryActionsRequest;
class Landscape;
class LandscapeWorld;
class EntityType;
class NetworkGameClock;
class ParamEntry;
class WorldSky;
class WorldObjectServices;
class GameDataNamespace;
class GameValue;
class ScriptVM;
class ObjectGridVisitor;
class ParamArchive;
class ParamArchiveLoad;
class CameraObjectList;
class PlayerEntityCallbacks;
class AIBrain;
class EntityCameraView;
namespace zrn {
class PathGraphNavMesh;
class ScriptModule;
}  // namespace zrn

// While the World holds one, nothing simulates outside the networked game,
// the user interface is off and scripts get a larger budget.
class WorldModal {
 public:
  virtual ~WorldModal() = default;
  // Drawn alone in place of the interface.
  virtual void Draw() {}
};

// The World's current display: opened when it becomes current, closed when
// it is replaced.
class WorldDisplay {
 public:
  virtual ~WorldDisplay() = default;
  virtual void Open() {}
  virtual void Close() {}
  // Once a frame, with the performance timer in milliseconds.
  virtual void Simulate(uint32_t nowMs) {}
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
  // What the event is, for a report line; empty when it has nothing to say.
  virtual std::string Describe() const { return {}; }
};


// A rectangle of the watch or the compass.
struct WorldRectangle {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  float z = 0.0f;
};

// Uninstalls the World's services to the layers below and deletes them.
struct WorldObjectServicesRelease {
  void operator()(WorldObjectServices* services) const;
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
  // The running line scripts in their order, with their waiting times.
  void ForEachLineScript(const std::function<void(Script& script, float waiting)>& visit) const;
  // The running state machines in their order, with their waiting times.
  void ForEachFSM(const std::function<void(FSMScripted& machine, float waiting)>& visit) const;
  // The running state machine whose id is the handle, in the order added;
  // none for a handle of 0 or below, or once the machine has finished.
  FSMScripted* FindFSM(int32_t handle) const;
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
  // Set once the mission's init scripts were started; a mission start
  // clears it.
  bool InitScriptsStarted() const { return initScriptsStarted_; }
  void SetInitScriptsStarted(bool started) { initScriptsStarted_ = started; }

  // Both game clocks of the game globals to that date: the month taken as
  // 1..12, the day as 1..31, hour and minute from 0 and at most 24 and 60;
  // the year decides February's length and the clocks take it as
  // 1800..3000. The sun and moon follow and the shadow cache is dropped.
  void SetDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
  // The current date applied again: the sun and moon and the landscape's
  // light follow it (the scene's view settings call it when they change).
  void ApplyDate();
  // Hands the newer engine's sky its time: the engine's running time, the
  // inverse of the date clock's acceleration (at least 1), the time of day
  // and the scene's main light. Nothing without a sky with a renderer.
  void UpdateSkyTime(WorldSky* sky, double engineSeconds) const;
  // The installed weather module's sky follows the game weather: at a
  // mission's start and the clock's set-up (where a drawing engine exists)
  // it takes the weather's overcast, wanted overcast, seconds to the next
  // change, running time and wind; each engine-simulation step, while the
  // module has a sky, it steps with the engine's running time, the inverse
  // of the date clock's acceleration (at least 1), the time of day, the
  // scene camera's position (zero without one) and the sun-or-moon value
  // (1 without a sun and moon).
  void HandWeatherStateToSky() const;
  void StepSkyWeather() const;
  // Game time to add to the clocks in the next frame, year fractions.
  void SkipTime(float yearFraction) { pendingTimeSkip_ += yearFraction; }

  // What every clean-up ends with: the networked mode's start values, both
  // clocks at 08:00 of day 130 of 1985, the date clock's acceleration from
  // the server's "serverTimeAcceleration", the camera from its
  // "disable3rdPerson", and with `finalStep` "cheat0" to "cheat9" false (a
  // retry and the World's clean-up; a restart leaves them).
  void ResetMissionState(bool finalStep = true);
  // The chat channel changed: its time stamped and the engine told.
  void RaiseChatChannelEvent();
  // Switches to a usable chat channel when the current one is not.
  void EnsureChatChannel();
  // The inventory actions the server offers this game client's character:
  // made into script actions and posted to the game; nothing on a server.
  void RaiseInventoryActionsEvent(const InventoryActionsRequest& request);
  // The same without asking for a game client: the server's own
  // collection of the actions offered (the script native GetActions).
  void PostInventoryActions(const InventoryActionsRequest& request);
  // The loading progress of a mission (kind 2: an intro); the texts it
  // would show are built as the mission's description (null: none) asks.
  void StartLoadingProgress(const std::string& worldName, IMission& mission, int32_t kind,
                            const ParamEntry* description);
  const RString& LoadingText() const { return loadingText_; }
  const std::string& LoadingDateLine() const { return loadingDateLine_; }
  // A warning box for a game client's player; nothing on the server.
  void ShowWarning(std::string text);
  // A counter: true raises it (the keys are forgotten when it was 0),
  // false lowers it.
  void DisableUserInput(bool disable);
  bool IsNativeConditionSet(int32_t index) const;
  void SetNativeCondition(int32_t index);
  void ClearNativeConditions();
  int32_t LastChatChannelChangeMs() const { return lastChatChannelChange_; }
  bool DisplayWait() const { return displayWait_; }
  bool ForceMap() const { return forceMap_; }
  void SetForceMap(bool force) { forceMap_ = force; }
  float AccelerationFactor() const { return accFactor_; }
  bool PlayerManual() const { return playerManual_; }
  // The player steers its unit itself (a mission's player unit).
  void SetPlayerManual(bool manual) { playerManual_ = manual; }

  // The camera type with no transition running.
  void SetCameraType(WorldCameraType type);
  WorldCameraType CameraType() const { return camType_; }
  WorldCameraType CurrentCameraType() const { return camTypeCur_; }
  WorldCameraType PreviousCameraType() const { return camTypeOld_; }
  // How far the camera has gone from the previous type to the current one.
  float CameraTypeBlend() const { return camTypeBlend_; }
  bool CameraExternal() const { return cameraExternal_; }
  // The entity the camera is on, or null; the camera point it asked for.
  Entity* GetCameraOn() const;
  const Vector3& CameraLocalPosition() const { return cameraLocalPos_; }
  // Moves the camera to the entity (null: none) in the type; `cut` jumps
  // the eye's adaptation. The entity lists are redistributed around it on
  // the next frame, and a switch of more than 400 m preloads its
  // surroundings.
  void SwitchCameraTo(Entity* entity, WorldCameraType type, bool cut);
  // The effect takes the camera over (null: none); the player is suspended
  // while one runs.
  void SetCameraEffect(Ref<CameraEffect> effect);
  // An effect attached to `from` follows to `to`.
  void MoveCameraEffect(Object* from, Object* to);
  // The effect's object when it has one, else the camera entity.
  Entity* GetCameraEntity() const;
  // The object seen from the inside, or null.
  Object* GetInternalCameraObject() const;
  WorldCameraType GetCamTypeGunnerFirst() const;
  WorldCameraType GetCamTypeInternalFirst() const;
  // The shown camera type for this frame, from the camera entity's
  // answers; with no brain commanding it the outside preference decides.
  void SelectCameraType(float deltaT);
  // The person left its optics.
  void LeaveGunnerView(const Entity* person);
  // The view key: inside and outside view swapped.
  void ToggleCameraView();
  // The view key's statistics kept where this process is not the server.
  struct ViewToggleStats {
    int64_t insideMs = 0;
    int64_t outsideMs = 0;
    int32_t switches = 0;
    int64_t lastSwitchMs = 0;
  };
  const ViewToggleStats& CameraViewToggleStats() const { return viewToggleStats_; }

  // The effective view distance and terrain grid: in the networked mode
  // (0) the scene's defaults, else the user's settings (a quarter of the
  // default visibility with `quarter`); the mission's minimum and hard
  // values applied, the distance taken as 200..40,000 m.
  void GetViewDistance(float& viewDistance, float& terrainGrid, int32_t mode, bool quarter) const;
  void ApplyViewDistance(int32_t mode);
  // The distances the game globals derive from the current view distance.
  void UpdateVisibilityDistances();
  void SetTerrainGrid(float grid, bool preload);
  // The script command "setViewDistance".
  void SetViewDistance(float distance);
  void SetViewDistanceMin(float distance) { viewDistMin_ = distance; }
  float ViewDistanceHard() const { return viewDistHard_; }
  float TerrainGridHard() const { return terrainGridHard_; }
  // The grid in force (the hard value when set, else the scene's user grid
  // outside the networked mode and its default grid in it) is below 49 m.
  bool IsTerrainGridFine() const;

  // The entity the player now plays.
  void SetPlayerOn(Entity* entity);
  using PlayerChangeCallback = void (*)(void* user, Entity* player);
  void AddPlayerChangeCallback(PlayerChangeCallback callback, void* user);

  // The frame services, public for their tests.
  void SimulateLandscape(float deltaT);
  // A clock jump of more than about a minute rebuilds the table over the
  // last ten days; otherwise it is smoothed by one step.
  void SimulateTemperature(float deltaT, bool pass);
  // Each of the 13 scales halves its distance to the temperatures every
  // e^i seconds.
  void UpdateTemperatureTable(float first, float second, float third, float step);
  // t[k][j][i]: i the time scale, (j 0, k 0) and (j 0, k 1) the first
  // temperature, (j 1, k 0) the second, (j 1, k 1) the third.
  using TemperatureTableType = float[2][2][13];
  const TemperatureTableType& TemperatureTable() const { return temperatureTable_; }
  // The timed message: the display closes once it ends (at once on the
  // server, where nothing is preloaded); then, when the message asks for
  // it, the mission's closing handler runs in the mission namespace.
  void ShowTimedMessage(int64_t endMs, bool runsClosingHandler = false);
  // The preload checks a loading screen waits on: true at once on the
  // dedicated server and without a scene camera; else the camera entity,
  // then the Landscape's data around the camera (at most 600 m) within
  // the budget in seconds, then the Landscape's own preload.
  bool IsPreloadDone(float budgetSeconds);
  bool IsCameraEntityPreloaded();
  bool IsLandscapePreloaded();
  // The player-status screen: with `atUnit` it follows the camera entity's
  // unit (false without a unit or a screen); else the screen, made when
  // missing, takes the values and its answer is returned.
  bool ShowPlayerStatus(bool atUnit, float first, float second, float third, std::string firstText,
                        std::string secondText);
  // The player-status screen deleted when the UI manager holds one.
  void DropPlayerStatusPanel();
  // A changed game option reaches the camera entity's unit.
  void ApplyOptionToUnit();
  void SimulateDisplays(float deltaT);
  // The real player is alive with a unit while the network client is past
  // its connection: the chat keys are his.
  bool RealPlayerReadyForChat() const;
  void UpdatePostProcessFade(PostProcessFade& fade) const;
  PostProcessFade& Fade(int index) { return fades_[static_cast<size_t>(index)]; }
  // The same six as material slots (PostProcessSlotOfType).
  PostProcessSlot& MaterialSlot(int index) { return fades_[static_cast<size_t>(index)]; }
  // A person's view applies its post effects to the slots (scoped: seen
  // through a scope).
  void ApplyPersonPostEffects(const std::vector<PersonPostEffect>& effects, bool scopedView) {
    ApplyPostEffectsToSlots(fades_, effects, scopedView);
  }

  // The older interface's post effects: one made by name (-1 for a name
  // with no type or an engine that makes none), and the list the view from
  // a turret keeps (game time).
  int32_t CreatePostEffect(const char* name, int32_t priority) const {
    return ::CreatePostEffect(engine_, name, priority);
  }
  void ApplyTurretPostEffects(const std::vector<PostEffectRequest>& requests) {
    turretPostEffects_.Apply(engine_, requests, GlobalGameTime);
  }
  void ClearTurretPostEffects() { turretPostEffects_.Clear(engine_); }
  void SetTurretPostEffectsActive(bool on) { turretPostEffects_.SetActive(engine_, on); }
  const TurretPostEffects& TurretEffects() const { return turretPostEffects_; }

  // The ambient life around the scene camera (its position; unset without
  // one). The dedicated server loads no area.
  // Told of each entity that joins the lists and each that sleeps or wakes.
  EntityNotices& Notices() { return entityNotices_; }
  AmbLifeManager& AmbLife() { return ambLife_; }
  const AmbLifeManager& AmbLife() const { return ambLife_; }
  Vector3 AmbientCamera() const;
  // Every area fills its budget around the scene camera at once.
  void InitAmbientLife() { ambLife_.Init(AmbientCamera()); }
  // The camera entity's turret decides the list: cleared first when not
  // enabled, and when the entity sits in no vehicle.
  void SimulateTurretPostEffect(bool enabled);

  // The start-up's steps on the World. Missing physics definitions are
  // reported and never stop the start.
  void LoadPhysics(bool skipRagdolls);
  // The physics materials, the surfaces' physics materials and, unless
  // skipped, the ragdolls, from the physics manager.
  void LoadPhysicsDefinitions(bool skipRagdolls);
  const zrn::PhysicsMaterial* DefaultSurfaceMaterial() const { return defaultSurfaceMaterial_.Get(); }
  // The switches of the start-up options.
  void InitMissionState(bool flag, bool preloadVehicles, bool useNavMesh);
  bool PreloadsVehicles() const { return preloadVehicles_; }
  bool UsesNavMesh() const { return useNavMesh_; }
  // The World's start-up (InitWorldData) and the set-up on the landscape
  // made at start-up (InitLandscape).
  void SetupOnLandscape(bool aiGameplay = false);
  // The flags, the path graph, the AI's game play and parameters, the
  // vehicle categories (and the preload list) and the marked targets.
  void InitWorldData(bool preloadVehicles, bool useNavMesh, bool aiGameplayFlag);
  void OpenMission(const RString& name, const RString& text);
  const RString& OpenedMission() const { return openedMission_; }

  // Switches to the world of that "CfgWorlds" class: the per-mission state
  // is cleaned up, the game mode goes back to the single-player one, and
  // without a landscape nothing more happens.
  void SwitchLandscape(const char* worldName);
  // Counts the switches that reached a landscape; every eleventh from a
  // deep one is deep again.
  int32_t WorldSwitchCount() const { return worldSwitchCount_; }
  bool LastSwitchDeep() const { return lastSwitchDeep_; }
  // The world's settings: globe position, elevation offset, map grid and
  // lighting.
  void ApplyWorldSettings(const ParamEntry& worldClass);
  const WorldGeography& Geography() const { return geography_; }
  const GridInfo* FindGridInfo(float zoom) const { return geography_.FindGridInfo(zoom); }
  // The World set up for the landscape just loaded: date, weather and
  // airports of the world class named by the game globals, then the sky,
  // actions, sounds, post-process effects and the in-game interface.
  void InitLandscape(Landscape* landscape);
  void InitDateFromWorldClass(const ParamEntry& worldClass);
  void InitDefaultDate();
  // What a switch to the world already loaded redoes.
  void ReloadWorldSounds();
  int32_t InitLandscapeCount() const { return initLandscapeCount_; }
  EnvSoundManager* GetEnvSoundManager() const { return envSoundManager_.get(); }
  BulletSoundManager* GetBulletSoundManager() const { return bulletSoundManager_.get(); }
  AbstractUI* GetInGameUI() const { return inGameUI_.get(); }

  // --- the world data loaded beside the landscape ---
  void InitVehicleTypes(bool showProgress, bool preload);
  const VehicleCategories& Categories() const { return vehicleCategories_; }
  void LoadMarkedTargets();
  int FindMarkedTarget(const ObjectType* type) const { return markedTargets_.Find(type); }
  float GetMarkedTargetImportance(const ObjectType* type) const { return markedTargets_.Importance(type); }
  const MarkedTargets& GetMarkedTargets() const { return markedTargets_; }
  // One airport from its class, heights from the World's landscape.
  void LoadAirport(Airport& airport, const ParamEntry& airportClass) const;
  AirportList& Airports() { return airports_; }
  const AirportList& Airports() const { return airports_; }
  int ChooseAirport(const Vector3& position, const Vector3& heading, int32_t side, bool allowShort,
                    int preferred) const {
    return airports_.ChooseAirport(position, heading, side, allowShort, preferred);
  }
  int FindNearestRunway(const Vector3& point, int& nearIndex) const {
    return airports_.FindNearestRunway(point, nearIndex);
  }
  int32_t GetAirportSide(int index) const { return airports_.GetAirportSide(index); }
  void SetAirportSide(int index, int32_t side) { airports_.SetAirportSide(index, side); }
  // Ensures the navigation mesh and loads the world's once per name;
  // always true.
  bool LoadNavMesh(const ParamEntry& worldClass);
  const RString& NavMeshName() const { return navMeshName_; }
  void RegenerateNavMeshTiles();
  // The profile namespace and the economy's character id from the current
  // player's profile-variable file (or that file): a file that cannot be
  // read leaves the namespace empty and the id as it was.
  void LoadProfileVariables();
  void LoadProfileVariablesFrom(const std::string& fileName);
  // Writes the profile namespace's variables and the economy's character id
  // (when it has one) to the current player's profile-variable file (or
  // that file), replacing it only once fully written. False when the file
  // could not be written.
  bool SaveProfileVariables();
  bool SaveProfileVariablesTo(const std::string& fileName);
  // Starts the mission on the loaded world: the per-mission state reset,
  // the mission's scripts and entities, their init statements and
  // mission-start hooks. True when no error (a message of level 3 or above)
  // was reported since the last clean-up.
  bool StartMission(IMission& mission);
  // The mission's date, weather and lighting, after its mode was stored;
  // the intel's values are taken as they are.
  void InitFromIntel(const ArcadeIntel& intel);
  // The World's part of a game client's game preparation.
  void PrepareClientGame();
  // The mission named at start-up for a game client; the server is none.
  void QueueStartupMission(RString name, RString missionName);
  void ClearTransmitterLists();
  // The entities script module, made once, and the mission script of the
  // path (none for an empty path).
  void LoadEntitiesScript(const char* path);
  bool HasEntitiesScript() const { return hasEntitiesScript_; }
  // The World's part of a mission's end or restart.
  void ClearMission();
  void ResetGameSettings(bool resetAmbientLife);
  // The game clock jumped by that many seconds (either way).
  void OnTimeSkipped(float seconds);

  // The mission event handlers: six kinds, each a list of statements.
  static constexpr int32_t kMissionEventKinds = 6;
  // Appends a handler; its index in the kind's list, or -1 for an unknown
  // kind.
  int32_t AddMissionEventHandler(int32_t kind, RString statement);
  const AutoArray<RString>& MissionEventHandlers(int32_t kind) const;
  // Removes the kind's handler at the index, later ones moving down;
  // nothing for an unknown kind or index.
  void RemoveMissionEventHandler(int32_t kind, int32_t index);
  void ClearMissionEventHandlers(int32_t kind);
  void ClearMissionEventHandlers();
  // Each handler of the kind, in order, with `_this` the value in its own
  // variable space; one that fails reports and the next still runs.
  void RunEventHandlers(int32_t kind, const GameValue& value);
  // The handlers with `_this` = [first, second]; nothing is built for a
  // kind without handlers.
  void RaiseMissionEvent(int32_t kind, Object* first, Object* second);

  // The statements the script command setVehicleInit gave entities; each
  // call appends, earlier pairs stay.
  void SetVehicleInit(Entity& entity, RString statement);
  // Every pair of that entity, the others kept in order; pairs of entities
  // gone are not touched.
  void ClearVehicleInit(const Entity& entity);
  const AutoArray<VehicleInit>& VehicleInits() const { return vehicleInits_; }

  bool RadioEnabled() const { return enableRadio_; }
  bool SentencesEnabled() const { return enableSentences_; }
  void SetSentencesEnabled(bool enabled) { enableSentences_ = enabled; }
  void SetRadioEnabled(bool enabled) { enableRadio_ = enabled; }
  float ViewDistanceMin() const { return viewDistMin_; }
  float EyeAccommodation() const { return eyeAccom_; }
  bool EyeAccommodationCut() const { return eyeAccomCut_; }
  const Vector3& MoveMinBorders() const { return moveMinBorders_; }
  const Vector3& MoveMaxBorders() const { return moveMaxBorders_; }
  void SetMoveBorders(const Vector3& low, const Vector3& high) {
    moveMinBorders_ = low;
    moveMaxBorders_ = high;
  }
  const Vector3& MovePositionHUD() const { return movePositionHUD_; }
  void SetMovePositionHUD(const Vector3& position) { movePositionHUD_ = position; }
  // The object the HUD marks; null when none is or it is gone.
  Object* TargetHUD() const { return targetHUD_.Get(); }
  void SetTargetHUD(Object* object) { targetHUD_ = ObjectLink(object); }
  float CameraValue() const { return cameraValue_; }
  void SetCameraValue(float value) { cameraValue_ = value; }
  // The eye's adaptation cut to its target, the drawing engine told.
  void CutEyeAccom();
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
  // Runs the postponed events, also those posted meanwhile, and drops
  // them; at most kMaxPostponedEventsPerPass in one pass, the rest kept for
  // the next one (told once while passes keep being cut), so that events
  // raising events without end cannot hold the frame.
  static constexpr int32_t kMaxPostponedEventsPerPass = 10000;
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
  int32_t UserInputLockCount() const { return inputDisableCount_; }
  bool IsSystemCloseAllowed() const;
  bool IsRealPlayerDead() const;
  // Whether the World simulates this frame (set by the frame).
  bool SimulatesThisFrame() const { return simulatingThisFrame_; }

  void SetSimulationAllowed(bool allowed) { simulationAllowed_ = allowed; }
  void SetUIOff(bool off) { uiOff_ = off; }
  void SetInputDisableCount(int32_t count) { inputDisableCount_ = count; }
  int32_t InputDisableCount() const { return inputDisableCount_; }
  void RequestAutoSave(bool noSavingAfter);
  // The autosave is loaded at the next frame.
  void RequestLoadAutoSave() { loadAutoSaveRequest_ = true; }
  // Saving stays on after a save already requested.
  void KeepSavingAfterSave() { noSavingAfter_ = false; }
  bool SavingEnabled() const { return savingEnabled_; }
  void SetSavingEnabled(bool enabled) { savingEnabled_ = enabled; }
  bool IsAutoSaveAllowed() const;

  bool ArtilleryEnabled() const { return artilleryEnabled_; }
  bool ItemsDroppingEnabled() const { return enableItemsDropping_; }
  void SetArtilleryEnabled(bool enabled) { artilleryEnabled_ = enabled; }
  void SetItemsDroppingEnabled(bool enabled) { enableItemsDropping_ = enabled; }
  bool PlayerSuspended() const { return playerSuspended_; }
  void SetPlayerSuspended(bool suspended) { playerSuspended_ = suspended; }


  // --- the entity lists ---
  // The containers a walk over the World's entities can ask for.
  enum EntityContainer : uint32_t {
    kFastVehicles = 1u << 0,
    kVehicles = 1u << 1,
    kAnimals = 1u << 2,
    kSlowVehicles = 1u << 3,
    kVerySlowVehicles = 1u << 4,
    kSleepingVehicles = 1u << 5,
    kSleepingItems = 1u << 6,
    kSleepingItemsMovingOut = 1u << 7,
    kOutVehicles = 1u << 8,
    kListedEntities = kFastVehicles | kVehicles | kAnimals | kSlowVehicles | kVerySlowVehicles,
    kEveryEntity = 0x1FFu,
  };
  // The object grid the lists file their entities in, and whose counter
  // gives the ids of new entities (null: none, as in tests).
  Landscape* ObjectLandscape() const { return landscape_; }
  void SetObjectLandscape(Landscape* landscape) { landscape_ = landscape; }
  // What a Landscape made on this World reads of it (view distances, world
  // name, its lists); null for a World that is not the process's.
  const LandscapeWorld* LandscapeView() const;

  // --- save and load (world_save.cpp) ---
  // One walk over the World in both directions (a load runs it twice:
  // pass 1 creates, pass 2 links); the first error's code.
  LSError Serialize(ParamArchive& archive);
  LSError SerializeEntityLists(ParamArchive& archive);
  // 0, 2 when the file does not open (recorded unless silent), else the
  // first error of either pass.
  LSError LoadGame(const char* path, bool silent);
  // The same from an archive already read (the name for the report lines).
  LSError LoadGameFromArchive(ParamArchiveLoad& archive, const char* name);
  // The save of that kind (0 to 7) in the current save folder; 1 for
  // another kind, no folder or no file.
  LSError LoadGameByKind(int32_t kind);
  // Off with save: the save asked for now is made, then saving is off;
  // otherwise saving is on or off as asked.
  void EnableSaving(bool enable, bool save);
  bool IsSerializing() const { return serializing_; }
  const std::vector<FailedSaveFile>& FailedSaveFiles() const { return failedSaveFiles_; }
  Ref<CameraEffect>& CurrentCameraEffect() { return cameraEffect_; }
  // The World's global radio channel and its ten custom channels (kinds 6
  // to 15), made from "RadioChannels" >> "GlobalChannel" and stepped with
  // the vehicles; an index outside 0 to 9 logs "Incorrect custom radio!"
  // and gives channel 0.
  static constexpr int32_t kCustomRadios = 10;
  RadioChannel& GlobalRadio() { return *globalRadio_; }
  RadioChannel& GetCustomRadio(int32_t index);
  // The raw bytes of the open video files, read ahead for the video
  // decoders. Add gives the buffer's slot, or -1 when the file did not open;
  // Reset gives -1 for an index outside the slots or an empty slot, and
  // Copy and the by-index Read check their index the same way. A removed
  // buffer stays alive until the next StepVideoBuffers.
  int32_t AddVideoBuffer(const std::string& path, Ref<VideoBufferOwner> owner) {
    return videoBuffers_.Add(path, std::move(owner));
  }
  void RemoveVideoBuffer(int32_t index) { videoBuffers_.Remove(index); }
  bool ReadVideoBuffer(VideoBufferInfo& buffer) {
    videoBuffers_.Read(buffer);
    return true;
  }
  bool ReadVideoBuffer(int32_t index) {
    videoBuffers_.Read(index);
    return true;
  }
  uint32_t CopyVideoBuffer(int32_t index, void* destination) { return videoBuffers_.Copy(index, destination); }
  bool IsVideoBufferFinished(int32_t index) const { return videoBuffers_.IsFinished(index); }
  // What a decoder's thread uses: the buffer its source took on the main
  // thread and holds, never the slots, which the main thread changes.
  Ref<VideoBufferInfo> VideoBuffer(int32_t index) const { return videoBuffers_.Buffer(index); }
  static uint32_t CopyVideoBuffer(VideoBufferInfo& buffer, void* destination) {
    return VideoBuffers::Copy(buffer, destination);
  }
  static bool IsVideoBufferFinished(const VideoBufferInfo& buffer) { return buffer.IsFinished(); }
  int32_t ResetVideoBuffer(int32_t index) { return videoBuffers_.Reset(index); }
  void PauseVideoBuffers(bool paused) { videoBuffers_.Pause(paused); }
  // Run once per application frame.
  void StepVideoBuffers() { videoBuffers_.Step(); }
  void ClearVideoBuffers() { videoBuffers_.Clear(); }
  const VideoBuffers& VideoBufferSlots() const { return videoBuffers_; }
  // The cameras that draw into render targets, as a save keeps them.
  std::vector<R2TSourceCamera>& R2TSourceCameras() { return r2tSourceCameras_; }
  // The render-to-texture sources by their description's name (-1: none).
  int32_t FindR2TSource(const char* name) const;
  bool HasR2TSource(const char* name) const { return FindR2TSource(name) != -1; }
  // A script's source: the effect's description takes the name and one new
  // view. Nothing without an effect, with an empty name or when a source
  // of the name exists.
  void AddR2TSource(Ref<CameraEffect> effect, Entity* entity, const RString& name);
  // The source of the name, its render target released.
  void RemoveR2TSource(const RString& name);
  // Every source, the named ones and the scripts' alike.
  void ClearR2TSources();
  // The sources follow the camera's vehicle, then one is drawn.
  void PrepareR2TSources(Object* insideObject, float deltaT);
  // One source a call, in turn, into its render target; nothing without
  // render targets (the server's engine has none).
  void DrawSceneR2T(Object* insideObject, bool flag, float deltaT);
  const std::vector<RString>& R2TSourceNames() const { return r2tSourceNames_; }
  // The eye adaptation, the pending cut and the custom value (above 0 it
  // replaces the automatic adaptation).
  void SetEyeAccom(float eyeAccom, bool eyeAccomCut, float customEyeAccom);
  void GetEyeAccom(float& eyeAccom, bool& eyeAccomCut, float& customEyeAccom) const;
  void UpdateEyeAccom(bool vision, bool perTarget, int32_t targetId);
  // Each frame: the forced value while one is set, else the scene's
  // automatic adaptation along the camera entity's view (straight ahead
  // without one).
  void StoreEyeAccommodation();
  // The title effect and the cut layers the title commands show.
  TitleEffectLayers& Titles() { return titles_; }
  // The camera and screen options scripts set, and their script cameras.
  ScriptViewState& ScriptView() { return scriptView_; }
  // The frame's drawing entry point: on a process that does not draw, the
  // scene camera, the old interface step, the network's fast updates, the
  // end of the engine's simulation and the scene step with the lists'
  // clean-up and the sound pass.
  void RenderAll(bool draw, bool drawUI, float deltaT, bool simulating);
  // `passes`: the scene pass's lists the drawing fills (null: none).
  void DrawScene(bool draw, bool skipCleanup, float deltaT, bool simulating, FrameDrawPassRecord* passes = nullptr);
  // The interface of a process that draws: the modal object alone while
  // the World holds one; else the camera entity's overlays (the person's
  // own with `personOverlay`) and its HUD, the in-game interface and the
  // chat list.
  void DrawUI(bool personOverlay, bool second);
  // The draw lists around the scene camera: the visible cells kept in use
  // (with `cameraCellOnly` only those within `range` of the camera's
  // cell) and handed to the scene with the object seen from the inside
  // (may be null), then the cloudlets trimmed, faded and added.
  void PrepareDraw(Entity* inside, bool cameraCellOnly, float range);
  CloudletLimits& GetCloudletLimits() { return cloudletLimits_; }
  // The camera entity's transform in the frame of the scene camera, as the
  // last camera set from it left it (its inside is drawn with it); the
  // camera-local transform of that frame.
  const Matrix4& CameraRelativeTransform() const { return cameraRelative_; }
  const Matrix4& CameraLocalTransform() const { return cameraLocalTransform_; }
  // The AI and sound pass a frame runs in its waiting time.
  void UseWaitingTimeForAIAndSound(float deltaT, bool simulating);
  void PerformSound(float deltaT);
  void EndZrnSimulation(bool finishParticles);
  // The scene camera of the frame from the camera effect, the camera
  // entity or the scene's own camera, kept above the ground; the fog and
  // the far clip follow the water surface. The underwater factor (1: fully
  // under water); 0 when there is no camera. A scale of 0 or less takes the
  // drawing engine's field of view.
  float SetSceneCamera(float deltaT, float fovScale);
  float SetSceneCameraNow() { return SetSceneCamera(0.0f, -1.0f); }
  // After the player changed the field of view in the options: the scene
  // camera takes its perspective now, not at the next drawn frame.
  void RefreshPlayerCamera() { SetSceneCameraNow(); }
  // The outside camera of the entity pulled in front of the Landscape's
  // objects between it and the eye (camera_clearance.h); true when it was.
  bool ClearOutsideCamera(Vector3& camera, const Entity& entity, const Vector3& eye) const;
  // The camera of one type on the camera entity, and the frame it is
  // relative to; false when the type gives none (the group view, or no
  // camera entity). The outside view of an entity that is no player
  // character is the World's own: behind the entity in the frame of its
  // view, pulled in front of obstacles and smoothed over the frames.
  bool CameraTransformForType(WorldCameraType type, Matrix4& transform, Matrix4& local, float deltaT);
  // The same blended between the previous and the current type.
  bool CameraTransformForTypes(Matrix4& transform, Matrix4& local, float deltaT);
  // The camera effect stepped by the frame; the camera entity's own camera
  // step comes with the entities' camera queries.
  void SimulateCamera(float deltaT);
  // Compares an object with the one seen from the inside; changes nothing.
  void DebugCheckCamera(const Object* object) const;
  // The length of the ray, or `blocked` when the camera entity's inside
  // geometry stops it. No model answers its inside-view level yet, so
  // nothing blocks.
  float InsideViewRayTest(const Vector3& origin, const Vector3& direction, float blocked, float length) const;
  int32_t ModeAtLoad() const { return modeAtLoad_; }

  // How much the listener's and the source's vehicles muffle the source's
  // sound (world/environment_values.h); both factors start at 1.
  void GetSoundObstruction(const Entity* source, bool inside, float& obstruction, float& occlusion) const;

  // --- what a viewer aims at ---
  // The distance of the entity the viewer looks at, else of the terrain,
  // water or object hit along the line (world/aim_target.h).
  float GetAimDistance(float rayRadius, const Entity* ignored, const Vector3& origin, const Vector3& direction,
                       float distanceWeight, float facingWeight, float minDistance);
  // The most interesting entity of the vehicle lists near the line of sight
  // (the direction of unit length), or null.
  const Entity* FindAimTarget(const Entity* ignored, const Vector3& origin, const Vector3& direction,
                              float distanceWeight, float facingWeight, float minDistance);

  // --- landscape cells kept in use ---
  // Whether the cell area [x0..x1] x [z0..z1] (inclusive, clamped to the
  // grid) has its objects: covered by the World's window, else, unless
  // doNotWait, every one of its cells ready. Without a Landscape every area
  // is ready.
  bool IsAreaReady(int32_t x0, int32_t x1, int32_t z0, int32_t z1, bool doNotWait);
  // The World's window over the camera's area (the draw preparation drives
  // it; recreated by Reset).
  CellUseWindow& CellWindow() { return cellWindow_; }
  // An entity's own window: set to the request's rectangle and stepped;
  // whether all of it is in use.
  bool RequestEntityArea(AreaRequest& request);

  // One in the out list leaves it.
  void AddVehicle(Entity& entity);
  void AddAnimal(Entity& entity);
  void AddFastVehicle(Entity& entity);
  // Periods up to 10 s go to the slow lists (a sleeping entity to its
  // sleeping set), longer ones to the very slow list.
  void AddSlowVehicle(Entity& entity);
  // An entity its parent carried out of the lists leaves the out list and
  // is listed as AddSlowVehicle lists it.
  void ReturnCarriedEntity(Entity& entity);
  // A simulated map object of the Landscape's grid at the start of a world
  // or mission: placed again where it stands, initialised (an AI entity
  // raises its "Init") and listed by its period as AddSlowVehicle does, but
  // left in the grid cell it already occupies. A listed entity is not
  // listed again.
  void AddStaticEntity(Entity& entity);
  void AddStaticObject(Entity& entity);
  void RemoveStaticObject(Entity& entity);
  void AddOutVehicle(Entity& entity);
  void AddWakeUp(Entity& entity);
  void AddCloudlet(Entity& entity);
  // A short-lived effect (a thunderbolt): stepped every frame until it
  // deletes itself.
  void AddEffect(Entity& entity);
  void AddParticleSource(Entity& entity);
  void RemoveParticleSource(Entity& entity);
  // Id 0 the null link; a negative id the Landscape's static object; any
  // other the first entity with that id in the lists (vehicles, animals,
  // slow, very slow, fast) and the out list. "Id %s not found" otherwise.
  ObjectLink FindObjectById(int64_t objectId);
  // The listed entity FindObjectById finds for a positive id, without a
  // report line; null when none is.
  Entity* FindListedEntity(int64_t objectId) const;
  // The clean-up of a list; keepIndex, when given, follows the entities
  // taken out before it.
  void CleanUpList(EntityList& list, int* keepIndex = nullptr);
  void CleanUpDistributed(EntitiesDistributed& container);
  // Whether the queued entity leaves its list: deleted, out of simulation
  // or asleep.
  bool RemoveOrMoveOut(Entity& entity);
  void MoveOut(Entity& entity);
  void ProcessWakeUps();
  // A sleeping entity that no list holds leaves through the moving-out list.
  void MoveSleepingItemOut(Entity& entity);
  // The switch of an entity's simulation: a listed entity asking to be
  // switched off leaves its list at the clean-up for the sleeping set of
  // its kind (without the sleeping flag); one switched off outside the
  // lists that is deleted or taken by a parent waits in the disabled queue,
  // one switched on again in the re-enable queue. Both are carried out
  // around the steps of the vehicles and the characters: a deleted entity
  // leaves the World, a taken one goes to the out list, a re-enabled one
  // returns to the list it left (else to the near list of its kind).
  void QueueDisabled(Entity& entity);
  void QueueReenable(Entity& entity);
  void ProcessSimulationSwitches();
  // The invisible lists every 1.5 s, the visible ones every 1 s.
  void RedistributeTimed();
  // One list of the container: each entity moves to the list of its class
  // for these observers.
  void RedistributeList(EntitiesDistributed& container, int precision, const std::vector<Vector3>& observers);
  // The persons of the server's players; else the camera's position.
  void GetObserverPositions(std::vector<Vector3>& positions);
  void ListContent() const;
  using EntityVisitor = void (*)(void* context, Entity& entity);
  // Every entity of the asked containers, lists in order, then the sets.
  void ForEachEntity(uint32_t containers, EntityVisitor visit, void* context) const;
  template <class Visit>
  void ForEachEntity(uint32_t containers, Visit&& visit) const {
    using Target = std::remove_reference_t<Visit>;
    ForEachEntity(
        containers, [](void* context, Entity& entity) { (*static_cast<Target*>(context))(entity); },
        const_cast<void*>(static_cast<const void*>(&visit)));
  }

  // The economy's walks (world_economy_walks.cpp) over the vehicles, the
  // slow lists and both sleeping sets; the census and the storage count
  // add the animals. A strip holds x from its lower bound up to, not
  // including, its upper one; the lifetime clean-up hands a networked
  // entity over only on the server. Nothing without the economy.
  static constexpr int32_t kCensusKind = 1;
  void ForEachEconomyDebugEntity() const;
  void ApplyEconomyDebugCommand() const;
  void CleanupLifetimesInStrip(float lower, float upper) const;
  void CensusInStrip(float value, float lower, float upper) const;
  // The entities other than buildings the storage filter accepts, and the
  // buildings of the landscape's loaded cells it accepts.
  int32_t CountStorageEntities() const;
  int32_t CountLandscapeObjects() const;

  // The object grid walks of world_object_queries.h over the World's
  // landscape; without one nothing is walked and they answer true.
  bool ForEachObjectInBox(ObjectGridVisitor& visitor, const Vector3& boxMin, const Vector3& boxMax, float radius,
                          uint32_t flags) const;
  bool ForEachObjectInBoxOnDemand(ObjectGridVisitor& visitor, const Vector3& boxMin, const Vector3& boxMax,
                                  uint32_t flags) const;
  bool ForEachObjectAround(ObjectGridVisitor& visitor, const Vector3& centre, float radius, uint32_t flags) const;

  // The players' camera objects and the callbacks told when a player's
  // entity changes (camera_objects.h).
  CameraObjectList& CameraObjects() { return *cameraObjects_; }
  const CameraObjectList& CameraObjects() const { return *cameraObjects_; }
  PlayerEntityCallbacks& PlayerEntityNotices() { return *playerEntityCallbacks_; }
  // The living persons linked to the camera objects, in list order, then
  // the player's entity (even when listed already); emptied first.
  void GetPlayerPersons(std::vector<Ref<Entity>>& persons) const;
  // The horizontal box the entity covers at its height: half its collision
  // box's horizontal diagonal (else its radius) around its position, grown
  // to the extension points when given.
  static void GetEntityNavBox(const Entity& entity, const Vector3* extendMin, const Vector3* extendMax,
                              Vector3& boxMin, Vector3& boxMax);
  // The brain that commands the object: none unless it is an AI entity;
  // the player's brain when its person is this object, else the object's
  // own; none when that brain has no live person (world_brains.h).
  AIBrain* GetBrain(const Object* object) const;
  // The module the mission's newer scripts run in, else the game's.
  static zrn::ScriptModule* GetScriptModule();
  // The path-graph world's navigation mesh; null when there is none.
  static zrn::PathGraphNavMesh* GetNavMesh();
  // An object restored from storage: the box it covers (grown to the
  // positions given) is handed to the mesh's obstacle update, when there
  // is a mesh.
  static void UpdateNavMeshForEntity(const Entity& entity, const Vector3* position, const Vector3* secondPosition);
  // A view flag of the camera entity changed: a cleared flag first asks
  // the entity for its initial view in the shown camera type; the entity's
  // hook then gets the flag. Nothing without a camera entity.
  void OnCameraEntityFlag(bool flag);
  // The mission-wide script handlers and briefing texts dropped
  // (world_frame_handler.h).
  static void ResetMissionHandlers();
  // The drawn frame's links to the vehicles whose range test holds for
  // the camera position and distance, in list order, and the wind's
  // strength; a collection starts afresh. The clear frees the storage.
  void CollectFrameLinks(const Vector3& cameraPosition, float distance);
  void ClearFrameLinks();
  const FrameLinks& GetFrameLinks() const { return frameLinks_; }
  // Appends links to the vehicles within the radius of the centre.
  void CollectNearVehicles(std::vector<ObjectLink>& links, const Vector3& centre, float radius) const;
  // The transmitters the local listener receives (receiving_transmitters.h).
  ReceivingTransmitters& Transmitters() { return receivingTransmitters_; }
  // One transmitter's change, from its own step, with the installed chat.
  void UpdateTransmitter(Entity& transmitter, TransmitterView& state) {
    receivingTransmitters_.Update(transmitter, state, TheTransmitterChat());
  }
  // A public-address receiver came into the local listener's range (on) or
  // left it; the changed flag tells whether the list changed.
  void SetPASReceiverActive(Entity& receiver, bool on);
  const std::vector<Ref<Entity>>& PASReceivers() const { return pasReceivers_; }
  bool PASReceiversChanged() const { return pasReceiversChanged_; }
  // The voice walks (world_voices.h): each public-address receiver with a
  // voice, and each receiving transmitter whose voice plays (switched on,
  // receiving and near the camera), handed to the predicate until it
  // answers true; false when none did.
  bool ForEachPublicAddress(const PublicAddressPredicate& predicate) const;
  bool ForEachTransmitter(const TransmitterPredicate& predicate) const;
  // A random data file near the position (data_file_sampling.h).
  std::optional<std::string> PickRandomDataFile(const Vector3& position) const;

  EntityList& FastVehicles() { return _fastVehicles; }
  EntitiesDistributed& Vehicles() { return _vehicles; }
  EntitiesDistributed& Animals() { return _animals; }
  EntitiesDistributed& SlowVehicles() { return _slowVehicles; }
  EntityList& VerySlowVehicles() { return _verySlowVehicles; }
  EntityList& SleepingItemsMovingOut() { return _sleepingItemsMovingOut; }
  const SleepingSet& SleepingVehicles() const { return _sleepingVehicles; }
  const SleepingSet& SleepingItems() const { return _sleepingItems; }
  const std::vector<Ref<Entity>>& WakeyVehicles() const { return _wakeyVehicles; }
  // Entries may be null: removed, closed up later.
  const std::vector<Ref<Entity>>& OutVehicles() const { return _outVehicles; }
  int OutVehicleCount() const { return static_cast<int>(_outVehicles.size()) - outHoles_; }
  const std::vector<Ref<Entity>>& Cloudlets() const { return cloudlets_; }
  const std::vector<Ref<Entity>>& Effects() const { return effects_; }
  const std::vector<Ref<Entity>>& ParticleSources() const { return particleSources_; }
  int VerySlowIndex() const { return verySlowIndex_; }

  // --- the simulation passes ---
  void SimulateAllVehicles(float deltaT);
  // Switches the global, vehicle and custom radio channels on or off
  // (custom_radio_channels.h); the first step of the vehicles' pass.
  void UpdateRadioChannels();
  // Says and delivers what waits on the global and custom channels.
  void StepRadioChannels(float deltaT);
  void StepList(EntityList& list, EntityStep step, float deltaT, int precision);
  void StepDistributed(EntitiesDistributed& container, EntityStep first,
                       EntityStep second, int firstClass, float deltaT);
  void SimulateVehiclesAndAnimals(float deltaT, EntityStep first, EntityStep second,
                                  int firstClass);
  void SimulateFastVehicles(float deltaT, EntityStep step);
  void SimulateAIVehicles(float deltaT, const Entity* excluded, float nearDistance);
  void SimulateSlowVehicles(float deltaT, EntityStep step);
  void SimulateCloudlets(float deltaT);
  void SimulateEffects(float deltaT);
  void SimulateEntityArray(float deltaT);
  // The remainder step of the camera effect's object and the camera entity
  // (null: none).
  void SimulatePlayerRest(float deltaT, Entity* cameraEffectObject, Entity* cameraEntity);
  // The person the local player plays, skipped by the list passes (null:
  // none).
  Entity* PlayerPerson() const { return playerPerson_; }
  void SetPlayerPerson(Entity* person) { playerPerson_ = person; }

  // --- the schedulers of the characters, each a pass every few game
  // seconds on the authoritative process: whether each stays simulated,
  // and the removal of corpses no player is near ---
  void AISimulationLODScheduler(float deltaT);
  void PlayerCorpseScheduler();
  int32_t AliveCount() const { return aliveCount_; }
  int32_t SleepingCount() const { return sleepingCount_; }
  int32_t WaitingCorpses() const { return waitingCorpses_; }
  int32_t DeletedCorpses() const { return deletedCorpses_; }

  // --- entity creation: each success takes the Landscape's next id ---
  Object* NewVehicle(const char* className, const char* shapeName, bool flag);
  Object* NewVehicleOfType(EntityType& type, bool flag);
  Object* NewNonAIVehicle(const char* className, const char* shapeName, bool flag);
  Object* NewNonAIVehicleOfType(EntityType& type, bool flag);
  // Keeps whatever id its creator gives it.
  Object* NewNonAIVehicleWrap(const char* className, const char* shapeName, bool flag);

  EntityCategoryTable& EntityCategories() { return entityCategories_; }
  GameDataNamespace* MissionNamespace() const { return missionNamespace_.Get(); }
  GameDataNamespace* ProfileNamespace() const { return profileNamespace_.Get(); }
  GameDataNamespace* CharacterNamespace() const { return characterNamespace_.Get(); }
  float Latitude() const { return geography_.latitude; }
  float Longitude() const { return geography_.longitude; }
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

  // Object* of a creation: the next id unless it failed.
  Object* TakeNextId(Object* created);
  void RemoveWakeUp(Entity& entity);
  void RemoveOutVehicle(Entity& entity);
  // The out list's side of moving out, for an entity no list holds any more.
  void FileOut(Entity& entity);
  // The list of this World's the entity left, when it is one to return to.
  EntityList* ReturnList(const Entity& entity);
  void ClearEntityLists();
  // Every list's clean-up, in the order the frame steps them.
  void CleanUpAllLists();
  // The entity's init statement with `this` the entity, in the mission
  // namespace.
  void RunInitStatement(Entity& entity, const RString& statement);
  // The process's marker list emptied.
  void ClearMissionMarkers();
  Entity* SearchById(int64_t objectId) const;
  // The save's entity arrays and lists, and its scheduled scripts.
  LSError SerializeEntityItems(ParamArchive& archive, const char* name, std::vector<Ref<Entity>>& entities);
  LSError SerializeEntityList(ParamArchive& archive, const char* name, EntityList& list);
  LSError SerializeDistributed(ParamArchive& archive, const char* name, EntitiesDistributed& lists);
  LSError SerializeScriptVMs(ParamArchive& archive);
  LSError SerializeFSMs(ParamArchive& archive);
  LSError SerializeLineScripts(ParamArchive& archive);
  void RecordFailedSaveFile(const std::string& path);
  // A load's first step, and its two passes over the archive.
  void PrepareGameLoad();
  LSError RunGameLoad(ParamArchiveLoad& archive, const char* path);
  // The load's work on the progress display, from the archive on pass 1:
  // another world's file and a share for each saved entity.
  void AddGameLoadWork(ParamArchive& archive) const;

  // The passes that later parts of the World fill; empty until then.
  // The title and cut effects stepped, finished ones dropped.
  void SimulateOldUI(float deltaT) { titles_.Simulate(deltaT, IsSimulationEnabled(), IsUIEnabled()); }
  void EvalCameraPosition();
  // The entity (may be null), the brain commanding it and its person.
  EntityCameraView CameraViewOf(Entity* entity) const;
  // The ambient-life manager steps with the scene camera.
  void SimulateAmbientLife(float deltaT) { ambLife_.Simulate(AmbientCamera(), deltaT); }
  void UpdatePostProcessFades();
  void ClearR2TSourceNames();

  Engine* engine_;
  Landscape* landscape_;
  // The scene the World made for itself (null: it uses the installed one)
  // and the one it replaced while it lives.
  std::unique_ptr<WorldScene> scene_;
  WorldScene* previousScene_ = nullptr;
  CellUseWindow cellWindow_;
  // Set for the whole of Serialize.
  bool serializing_ = false;
  int32_t modeAtLoad_ = kModeArcade;
  Ref<CameraEffect> cameraEffect_;
  std::vector<R2TSourceCamera> r2tSourceCameras_;
  // The names of the camera vehicle's sources; a name that goes takes its
  // source with it.
  std::vector<RString> r2tSourceNames_;
  ObjectLink r2tSourceVehicle_;
  // The source drawn last; the next draw takes the one after it.
  int32_t r2tDrawIndex_ = 0;
  VideoBuffers videoBuffers_;
  TurretPostEffects turretPostEffects_;
  AmbLifeManager ambLife_{*this};
  EntityNotices entityNotices_;
  Ref<RadioChannel> globalRadio_;
  std::array<Ref<RadioChannel>, kCustomRadios> customRadios_;
  TitleEffectLayers titles_;
  ScriptViewState scriptView_;
  std::vector<FailedSaveFile> failedSaveFiles_;
  // While a load runs: the entities each array made on pass 1, in the
  // order the walk visits the arrays, and the scheduled scripts read.
  std::vector<std::vector<Ref<Entity>>> loadedEntityArrays_;
  size_t loadedArrayCursor_ = 0;
  std::vector<std::pair<Ref<ScriptVM>, float>> loadedScripts_;
  // The state machines a load made, owned by the scheduler once pass 1
  // has added them.
  std::vector<std::pair<FSMScripted*, float>> loadedMachines_;
  std::vector<std::pair<Ref<Script>, float>> loadedLineScripts_;
  // The entity containers, the id index of those FindObjectById searches
  // first.
  EntityIdIndex idIndex_;
  EntityList _fastVehicles{nullptr, 0, &idIndex_};
  std::unique_ptr<PlayerEntityCallbacks> playerEntityCallbacks_;
  std::unique_ptr<CameraObjectList> cameraObjects_;
  RadioChannelSwitcher radioChannelSwitcher_;
  ReceivingTransmitters receivingTransmitters_;
  std::vector<Ref<Entity>> pasReceivers_;
  bool pasReceiversChanged_ = false;
  EntitiesDistributed _vehicles{&idIndex_};
  EntitiesDistributed _animals{&idIndex_};
  EntitiesDistributed _slowVehicles{&idIndex_};
  EntityList _verySlowVehicles{nullptr, 0, &idIndex_};
  SleepingSet _sleepingVehicles;
  std::vector<Ref<Entity>> _wakeyVehicles;
  SleepingSet _sleepingItems;
  EntityList _sleepingItemsMovingOut{nullptr, 0, nullptr};
  std::vector<Ref<Entity>> _outVehicles;
  int outHoles_ = 0;
  std::vector<Ref<Entity>> disabledQueue_;
  std::vector<Ref<Entity>> reenableQueue_;
  std::vector<Ref<Entity>> cloudlets_;
  std::vector<Ref<Entity>> effects_;
  CloudletLimits cloudletLimits_;
  // The scratch space of a drawn frame's passes; made by the first one.
  // The scene's pass lists, made at the first drawn frame.
  std::unique_ptr<FrameDrawPassRecord> drawPasses_;
  Matrix4 cameraLocalTransform_ = kIdentityMatrix4;
  Matrix4 cameraMatrix_ = kIdentityMatrix4;
  Matrix4 cameraRelative_ = kIdentityMatrix4;
  FrameLinks frameLinks_;
  std::vector<Ref<Entity>> particleSources_;
  Time lastVisibleRedistribution_;
  Time lastInvisibleRedistribution_;
  int verySlowIndex_ = 0;
  Entity* playerPerson_ = nullptr;
  // When the next level-of-detail and corpse passes are due; the first
  // frame runs both.
  Time nextLODTime_;
  Time nextCorpseTime_;
  int32_t aliveCount_ = 0;
  int32_t sleepingCount_ = 0;
  int32_t waitingCorpses_ = 0;
  int32_t deletedCorpses_ = 0;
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
  bool initScriptsStarted_ = false;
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
  float cameraValue_ = 0.0f;
  bool hasEntitiesScript_ = false;
  bool enableRadio_ = true;
  bool enableSentences_ = true;
  bool eyeAccomCut_ = false;
  Vector3 moveMinBorders_;
  Vector3 moveMaxBorders_;
  Vector3 movePositionHUD_;
  ObjectLink targetHUD_;
  bool transmitterSubscriptionChanged_ = false;
  bool publicAddressChanged_ = false;
  std::array<AutoArray<RString>, kMissionEventKinds> missionEventHandlers_;
  AutoArray<VehicleInit> vehicleInits_;
  EntityCategoryTable entityCategories_;
  AutoArray<FrameListener*> frameListeners_;
  // The listener being called, lowered when an entry before it (or it
  // itself) goes, so that the loop neither skips nor repeats.
  int frameListenerIndex_ = 0;
  // The same for the player-change callbacks, walked from the last.
  int playerChangeIndex_ = 0;
  bool callingListeners_ = false;
  bool artilleryEnabled_ = true;
  bool enableItemsDropping_ = true;
  // Not owned; the entity layer's links take their place.
  Entity* playerOn_ = nullptr;
  Entity* realPlayer_ = nullptr;
  WorldGeography geography_;
  AirportList airports_;
  VehicleCategories vehicleCategories_;
  MarkedTargets markedTargets_;
  int32_t worldSwitchCount_ = 0;
  bool lastSwitchDeep_ = false;
  int32_t initLandscapeCount_ = 0;
  RString navMeshName_;
  std::unique_ptr<EnvSoundManager> envSoundManager_;
  std::unique_ptr<BulletSoundManager> bulletSoundManager_;
  std::unique_ptr<AbstractUI> inGameUI_;
  Ref<zrn::PhysicsMaterial> defaultSurfaceMaterial_;
  float eyeAccom_ = 1.0f;
  // Below 0: automatic adaptation.
  float customEyeAccom_ = -1.0f;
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
  TemperatureTableType temperatureTable_ = {};
  int64_t timedMessageEndMs_ = 0;
  bool timedMessageUIOff_ = false;
  bool timedMessageRunsClosingHandler_ = false;
  // The date clock's time in the year at the last temperature pass; below
  // 0 until the first, which therefore rebuilds.
  float temperatureTimeInYear_ = -1.0f;
  float pendingTimeSkip_ = 0.0f;
  RString loadingText_;
  std::string loadingDateLine_;
  std::array<uint8_t, 1> nativeConditions_{};
  bool displayWait_ = false;
  bool forceMap_ = false;
  bool playerManual_ = false;
  float accFactor_ = 1.0f;
  int32_t lastChatChannelChange_ = -2147483647;
  WorldCameraType camType_ = WorldCameraType::kInternal;
  WorldCameraType camTypeCur_ = WorldCameraType::kInternal;
  WorldCameraType camTypeOld_ = WorldCameraType::kInternal;
  float camTypeBlend_ = 1.0f;
  float camTypeProgress_ = 1.0f;
  bool cameraExternal_ = false;
  ObjectLink cameraOn_;
  Vector3 cameraLocalPos_{};
  ViewToggleStats viewToggleStats_;
  float viewDistMin_ = 0.0f;
  float viewDistHard_ = 0.0f;
  float terrainGridHard_ = 0.0f;
  std::array<PostProcessSlot, 6> fades_;
  struct PlayerChangeEntry {
    PlayerChangeCallback callback;
    void* user;
  };
  AutoArray<PlayerChangeEntry> playerChangeCallbacks_;
  // The installed date clock of the network and the one it replaced.
  std::unique_ptr<NetworkGameClock> gameClock_;
  // What objects, entities, the Landscape and the client reach of the
  // process's World, installed while it lives.
  std::unique_ptr<WorldObjectServices, WorldObjectServicesRelease> objectServices_;
  const NetworkGameClock* previousGameClock_ = nullptr;
  AutoArray<Ref<PostponedEvent>> postponedEvents_;
  // The last pass left events for the next one.
  bool postponedEventsCut_ = false;
  BankCheckQueue bankChecks_;
  Time nextResourceTick_;
};

// The process's World; null until the application creates it.
World* GetWorld();

// The World's services to the layers below, made and installed; the
// World's release uninstalls them.
std::unique_ptr<WorldObjectServices, WorldObjectServicesRelease> InstallWorldObjectServices(World& world);
// The bridges of entity frame listeners removed since the last call.
void DropRemovedEntityListeners(WorldObjectServices& services);
// The target-category table the services keep, back to the empty category.
void ClearTargetCategories(WorldObjectServices& services);

// The date of the game globals' date clock: month 1..12, day 1..31.
void GetGameDateTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute);

// A custom radio channel, one of ten (chat channels 6 to 15).
struct CustomChannel {
  static constexpr int32_t kCount = 10;
  bool active = false;
  RString label;
  RString callSign;
  // Packed colour of the channel's chat lines.
  int32_t color = 0;
  // The entities that may use the channel; a link reads null once its
  // entity is gone, and such a member counts no more.
  std::vector<ObjectLink> units;
  bool IsMember(const Entity& entity) const;
  // "active", "callSign", "label", "color" and the members' links
  // ("units", loaded on the second pass), each required
  // (custom_channel_archive.cpp).
  LSError Serialize(ParamArchive& archive);
};
// The ten descriptors under "CustomChannels"; on load a channel missing or
// unreadable keeps its state.
LSError SerializeCustomChannels(ParamArchive& archive);
// Puts a descriptor back: inactive, labelled "CUSTOM<index + 1>", no call
// sign and no units; its colour stays.
void ResetCustomRadioDescriptor(CustomChannel& descriptor, int32_t index);
// The process's ten custom channels.
std::array<CustomChannel, CustomChannel::kCount>& CustomChannels();
// Each of the ten put back, in index order.
void ResetCustomChannels();
