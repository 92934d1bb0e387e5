/*
 * Answers the World's calls from public fields that a test sets beforehand, and keeps what the
 * World passed for checking afterwards. Calls whose order matters become strings in the log, while
 * entities, rectangles and other arguments land in fields of the recorder concerned. WorldSeams
 * owns the log and the recorders and swaps them in and out, so a World using them has to be
 * destroyed first. Callbacks such as onThreads and onDrawScene let a test act in the middle of a
 * frame.
 */
#pragma once
// Recording stand-ins for every seam the World reaches, writing one shared
// log of what the World asked for, and a fixture that installs them for a
// test and puts the previous ones back.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_flags.h"
#include "core/math/grid_rect.h"
#include "core/time.h"
#include "exprscript/script_scheduler.h"
#include "network/messages/network_id.h"
#include "objects/sound_scene.h"
#include "world/draw_cell_walk.h"
#include "world/world.h"
#include "world/world_ai.h"
#include "world/world_economy.h"
#include "world/world_frame_globals.h"
#include "world/world_network.h"
#include "world/world_scene.h"
#include "world/world_script_host.h"
#include "world/world_scripts.h"
#include "world/world_sounds.h"

namespace vorn::test {

using WorldLog = std::vector<std::string>;

// Events with their time argument, "name:value".
std::string Event(const char* name, double value);

// Plays the network side with answers read from its fields at the time of the call, so a test can
// change role or state between two frames.
class RecordingWorldNetwork final : public WorldNetwork {
 public:
  explicit RecordingWorldNetwork(WorldLog& log) : log_(log) {}
  bool IsServer() override { return authority; }
  bool HasClient() override { return client; }
  bool HasServer() override { return server; }
  int32_t GameState() override { return gameState; }
  int32_t ClientState() override { return clientState; }
  int32_t LocalPlayerId() override { return 2; }
  void FastUpdate() override { log_.push_back("FastUpdate"); }
  void VoiceStep(float deltaT, bool paused, bool) override {
    // The paused state goes into the event's name, so a paused step of 0.05 reads
    // "VoiceStep(paused):0.05". The last flag is not recorded.
    log_.push_back(Event(paused ? "VoiceStep(paused)" : "VoiceStep", deltaT));
  }
  void OnSimulate() override { log_.push_back("OnSimulate"); }
  void OnSimulateDone(float deltaT) override { log_.push_back(Event("OnSimulateDone", deltaT)); }
  void BeginStorageFrame() override { log_.push_back("BeginStorageFrame"); }
  void EndStorageFrame() override { log_.push_back("EndStorageFrame"); }
  // Copies the text, so the entry outlives the caller's buffer; bankName must not be null, since a
  // std::string is built from it.
  void ReportBadBank(const char* bankName) override { badBanks.emplace_back(bankName); }
  std::optional<NetworkComponentSettings> GetComponentSettings() override { return settings; }
  void MarkObjectDirty(NetworkObject&, int32_t) override { ++dirtyMarks; }
  void PlayerChanged() override { log_.push_back("PlayerChanged"); }
  void CollectPlayerPersons(std::vector<NetworkObject*>& found) override {
    // Appends, leaving whatever the caller had already collected in place.
    found.insert(found.end(), persons.begin(), persons.end());
  }
  NetworkObject* FindObject(const NetworkId& id) override {
    // A linear search in insertion order: if an id was entered twice, the first entry wins, and an
    // unknown id gives null.
    for (const auto& [known, object] : objects) {
      if (known == id) return object;
    }
    return nullptr;
  }

  // A running server with its local client in game.
  bool authority = true;
  bool client = true;
  bool server = true;
  int32_t gameState = kGameRunning;
  int32_t clientState = kClientInGame;
  std::vector<std::string> badBanks;
  int dirtyMarks = 0;
  // The persons of the server's players.
  std::vector<NetworkObject*> persons;
  // The objects the client knows by network id.
  std::vector<std::pair<NetworkId, NetworkObject*>> objects;
  // The running server's settings; none: no server.
  std::optional<NetworkComponentSettings> settings;

 private:
  WorldLog& log_;
};

class RecordingScriptHost final : public WorldScriptHost {
 public:
  explicit RecordingScriptHost(WorldLog& log) : log_(log) {}
  void UpdateGame(bool simulating, float deltaT) override {
    log_.push_back(Event(simulating ? "UpdateGame(sim)" : "UpdateGame", deltaT));
  }
  bool IsGameClient() override { return gameClient; }
  int32_t ExitCode() override {
    // Logged even while exitCode still holds kNoExitCode, so the log shows when in the frame the
    // question was asked.
    log_.push_back("ExitCode");
    return exitCode;
  }
  void ProcessThreads(float milliseconds) override {
    // The event is written before the callback runs, so anything the callback causes to be logged
    // comes after it.
    log_.push_back(Event("ProcessThreads", milliseconds));
    if (onThreads) onThreads();
  }

  bool gameClient = false;
  int32_t exitCode = kNoExitCode;
  std::function<void()> onThreads;

 private:
  WorldLog& log_;
};

// Reports every AI part as present, so no step is left out for want of one, and logs each step
// with its time where it has one.
class RecordingAI final : public WorldAI {
 public:
  explicit RecordingAI(WorldLog& log) : log_(log) {}
  bool HasAIWorld() override { return true; }
  void SimulateAIWorld(float deltaT) override { log_.push_back(Event("AIWorld", deltaT)); }
  bool HasTracking() override { return true; }
  void SimulateTracking(float deltaT) override { log_.push_back(Event("Tracking", deltaT)); }
  bool HasPathGraph() override { return true; }
  void SimulatePathGraph(float deltaT) override { log_.push_back(Event("PathGraph", deltaT)); }
  bool HasRemoteLink() override { return true; }
  void PollRemoteLink() override { log_.push_back("PollRemoteLink"); }
  void DestroyWorldState() override { log_.push_back("DestroyWorldState"); }
  void SetSpawnerConfig(const ParamEntry&) override { log_.push_back("SetSpawnerConfig"); }
  void RebuildSpatialMap(float cellSize, float extent) override {
    // The extent is cut to a whole number: a cell size of 50 and an extent of 1000.9 give
    // "SpatialMap:50/1000".
    log_.push_back(Event("SpatialMap", cellSize) + "/" + std::to_string(static_cast<int>(extent)));
  }

 private:
  WorldLog& log_;
};

// Covers both simulation and drawing. Ordered calls go to the log, while the camera, the visible
// cells and the draw passes are kept as state, so that what one call sets a later one can return
// or compare.
class RecordingScene final : public WorldScene {
 public:
  explicit RecordingScene(WorldLog& log) : log_(log) {}
  void RecalculateLighting() override { log_.push_back("RecalculateLighting"); }
  void EndAnimationFrame() override { log_.push_back("EndAnimationFrame"); }
  bool HasEngine() override { return true; }
  void UpdateEngineInput() override { log_.push_back("UpdateEngineInput"); }
  void StartEngineSimulation(bool, float deltaT) override {
    log_.push_back(Event("StartEngineSimulation", deltaT));
  }
  void EndEngineSimulation(bool finishParticles) override {
    log_.push_back(finishParticles ? "EndEngineSimulation(particles)" : "EndEngineSimulation");
  }
  void PrepareSceneFrame(float) override { log_.push_back("PrepareSceneFrame"); }
  void OnCameraSwitched() override { log_.push_back("OnCameraSwitched"); }
  bool CameraTransform(Matrix4& transform) override {
    // The matrix is written even when the answer is false, so the return value alone tells whether
    // a camera exists.
    transform = camera;
    return hasCamera;
  }
  void SetCameraTransform(const Matrix4& transform, const Vector3& velocity) override {
    camera = transform;
    cameraVelocity = velocity;
    // From here on CameraTransform answers true with this matrix; no call sets the flag back.
    hasCamera = true;
  }
  void SetCameraPerspective(const CameraPerspective& set) override { perspective = set; }
  float CameraFovVertical() override { return perspective.fovVertical; }
  void ClearDrawLists() override { ++drawListClears; }
  SceneViewSettings ViewSettings() override {
    // Only the fog distance is under the test's control; the other settings keep their default
    // values.
    SceneViewSettings settings;
    settings.fogDistance = fogDistance;
    return settings;
  }

  bool hasCamera = false;
  Matrix4 camera{};
  Vector3 cameraVelocity;
  CameraPerspective perspective;
  int drawListClears = 0;
  float fogDistance = 900.0f;
  void PrepareSceneLights(float) override { log_.push_back("PrepareSceneLights"); }
  void SynchronizeTreeWind() override { log_.push_back("SynchronizeTreeWind"); }
  bool VisibleGridRect(float, GridRect& rect) override {
    // With no visibleRect set, the caller's rectangle is left untouched and the answer is false.
    // The distance argument plays no part.
    if (visibleRect) rect = *visibleRect;
    return visibleRect.has_value();
  }
  // The scene side of the walk over the visible cells: it sees every cell
  // and object and keeps the rectangle and the object seen from the inside.
  class CellWalkSide final : public DrawWalkScene {
   public:
    // Keeps a reference to the scene that contains it and writes its findings into that scene's
    // fields. As a nested class it may reach the private log_.
    explicit CellWalkSide(RecordingScene& scene) : scene_(scene) {}
    Matrix4 CameraFrame() override { return scene_.camera; }
    float WidestFieldOfView() override { return 0.75f; }
    void BeginCells(const GridRect& rect) override {
      scene_.log_.push_back("WalkCells");
      // Replaced at each walk, so drawnCells holds the rectangle of the latest one.
      scene_.drawnCells = rect;
    }
    CellView CellInView(const Vector3&, float) override { return CellView::kInside; }
    bool CellWithinDistance(const Vector3&, float) override { return true; }
    bool ObjectWithinDistance(const Object&, float) override { return true; }
    int ObjectLevel(Object&, float) override { return 0; }
    void AddObject(Object& object, int level) override {
      // The counter rises per call while the map holds one level per object. An object added twice
      // gives a count of 2 but a single entry with the later level, which is how a duplicate
      // shows.
      ++scene_.cellObjectsAdded;
      scene_.cellLevels[&object] = level;
    }
    void PrepareInsideDrawing(Entity& inside) override { scene_.preparedInside = &inside; }
    int InsideLevel(Entity&, int32_t cameraType) override {
      // insideCameraType starts at -1, so a change from that shows that the level was asked for.
      scene_.insideCameraType = cameraType;
      return 0;
    }
    void AddInsideObject(Entity& inside, const Matrix4&, int) override { scene_.drawnInside = &inside; }
    bool IsOutside(const Vector3&, const Vector3&, uint32_t) const override { return false; }

   private:
    RecordingScene& scene_;
  };
  // Points into this scene, which keeps ownership; the pointer is good only as long as the scene
  // lives.
  DrawWalkScene* CellDrawing() override { return &cellDrawing_; }
  void AddObjectToDraw(Entity&) override { ++cloudletsAdded; }
  void FadeCloudlet(Entity& cloudlet, float factor) override { fades.emplace_back(&cloudlet, factor); }
  // A record of one list of items, to see it go from preparing to drawing.
  struct RecordedPasses final : FrameDrawPassRecord {
    // One entry is added per PrepareLandscapeFrame, so the size counts the preparations since the
    // last Clear.
    std::vector<int> items;
    void Clear() override { items.clear(); }
  };
  std::unique_ptr<FrameDrawPassRecord> MakeDrawPasses() override {
    return std::make_unique<RecordedPasses>();
  }
  void PrepareLandscapeFrame(FrameDrawPassRecord& passes) override {
    log_.push_back("PrepareLandscapeFrame");
    preparedPasses = &passes;
    // The unchecked cast relies on the record having come from MakeDrawPasses; a record of another
    // type would be undefined behaviour.
    static_cast<RecordedPasses&>(passes).items.push_back(1);
  }
  void DrawSceneObjects(bool insideView, FrameDrawPassRecord* passes) override {
    log_.push_back(insideView ? "DrawSceneObjects(inside)" : "DrawSceneObjects");
    drawnPasses = passes;
    // The count is taken before onDrawScene runs and so is unaffected by what the callback does to
    // the record. One preparation after a Clear gives 1, and a null record gives 0.
    drawnPassItems = passes != nullptr ? static_cast<RecordedPasses*>(passes)->items.size() : 0;
    if (onDrawScene) onDrawScene();
  }
  void CoverScreen(uint32_t color) override { covers.push_back(color); }
  bool HasInGameUI() override { return inGameUI; }
  void DrawInGameUI(int32_t shownType, bool effectView) override {
    log_.push_back((effectView ? "EffectUI:" : "InGameUI:") + std::to_string(shownType));
  }
  void DrawChatList() override { log_.push_back("DrawChatList"); }
  std::function<void()> onDrawScene;
  // Comparing this address with drawnPasses tells whether the record drawn is the one just
  // prepared or another. Neither pointer owns its record.
  const FrameDrawPassRecord* preparedPasses = nullptr;
  const FrameDrawPassRecord* drawnPasses = nullptr;
  size_t drawnPassItems = 0;
  std::optional<GridRect> visibleRect;
  GridRect drawnCells;
  Entity* drawnInside = nullptr;
  int cellObjectsAdded = 0;
  Entity* preparedInside = nullptr;
  int32_t insideCameraType = -1;
  std::map<const Object*, int> cellLevels;
  int cloudletsAdded = 0;
  std::vector<std::pair<Entity*, float>> fades;
  std::vector<uint32_t> covers;
  bool inGameUI = false;
  void ClearFrameLists() override { log_.push_back("ClearFrameLists"); }
  LSError SerializeDrawingState(ParamArchive& archive) override {
    // An empty function counts as success with nothing written or read; a test sets one to take
    // part in the archive or to return an error.
    return drawingState ? drawingState(archive) : LSOK;
  }
  std::function<LSError(ParamArchive&)> drawingState;

  // The automatic adaptation it answers, and the view it was asked along.
  float AutomaticEyeAccommodation(const Vector3& view) override {
    // Stored by value, so a test can check the direction after the caller's vector is gone.
    eyeAccommodationView = view;
    return automaticEyeAccommodation;
  }

  float automaticEyeAccommodation = 1.0f;
  Vector3 eyeAccommodationView;

 private:
  WorldLog& log_;
  // Bound to this very object, so a copy of the scene would still write its walk into the
  // original.
  CellWalkSide cellDrawing_{*this};
};

class RecordingEconomy final : public WorldEconomy {
 public:
  explicit RecordingEconomy(WorldLog& log) : log_(log) {}
  void Tick(Time gameTime) override {
    log_.push_back("EconomyTick");
    // The log entry carries no time, so the game time of each tick is kept here, in call order.
    ticks.push_back(gameTime);
  }
  void EntityAdded(Entity& entity) override { added.push_back(&entity); }
  void EntityMovedOut(Entity& entity) override { movedOut.push_back(&entity); }
  void SetCharacterId(int32_t id) override { characterIds.push_back(id); }
  // The latest id set wins, and -1 stands for none set so far. The whole history stays in
  // characterIds.
  int32_t CharacterId() const override { return characterIds.empty() ? -1 : characterIds.back(); }

  std::vector<Time> ticks;
  // Plain addresses that keep no entity alive: compare them, but do not dereference one whose
  // entity may be gone.
  std::vector<const Entity*> added;
  std::vector<const Entity*> movedOut;
  std::vector<int32_t> characterIds;

 private:
  WorldLog& log_;
};

// A clock the test moves.
class ManualScriptClock final : public ScriptClock {
 public:
  double Now() const override { return now; }
  // Time stands still until a test writes here, so results do not depend on how fast the test
  // runs.
  double now = 0.0;
};

// The sound scene's part of a World save, as the test gives it.
class RecordingSoundScene final : public SoundScene {
 public:
  // Stays silent: nothing is audible, there is no output and Play returns no sound. Only Serialize
  // can be given behaviour, through soundState.
  bool IsAudible(const Vector3&, float) const override { return false; }
  bool HasOutput() const override { return false; }
  std::unique_ptr<PlayingSound> Play(const SoundStart&) override { return nullptr; }
  LSError Serialize(ParamArchive& archive) override {
    return soundState ? soundState(archive) : LSOK;
  }
  std::function<LSError(ParamArchive&)> soundState;
};

// Every seam replaced by its recorder for the test's life; the process's
// game time, frame values and application flags are put back afterwards.
// Simulates sound when asked to; logs its pass as "SoundPass:<dt>".
class RecordingWorldSounds final : public WorldSounds {
 public:
  explicit RecordingWorldSounds(WorldLog& log) : log_(log) {}
  bool IsSoundSimulated() const override { return simulated; }
  void PerformSoundPass(World&, float deltaT) override {
    // Logged whatever simulated says. The flag is only an answer to IsSoundSimulated, so a pass in
    // the log while it is false means the caller did not heed it.
    log_.push_back(Event("SoundPass", deltaT));
  }

  bool simulated = false;

 private:
  WorldLog& log_;
};

// Construction installs and destruction restores, so nested instances must end in reverse order or
// an outer one's recorders would be replaced too early. Copying is deleted because a copy would
// restore the same predecessors a second time.
class WorldSeams {
 public:
  WorldSeams();
  ~WorldSeams();
  WorldSeams(const WorldSeams&) = delete;
  WorldSeams& operator=(const WorldSeams&) = delete;

  // Has to be declared before the recorders, which bind references to it as they are built, and is
  // destroyed after them for the same reason. Sharing one log is what lets a test check order
  // across different seams.
  WorldLog log;
  RecordingWorldNetwork network{log};
  RecordingScriptHost host{log};
  RecordingAI ai{log};
  RecordingScene scene{log};
  RecordingSoundScene sound;
  RecordingWorldSounds sounds{log};
  RecordingEconomy economy{log};
  ManualScriptClock clock;

 private:
  // Borrowed pointers, kept only to be reinstalled. These members come after the recorders because
  // their initialisers do the installing, and by then each recorder is fully built.
  WorldNetwork* previousNetwork_;
  WorldScriptHost* previousHost_;
  WorldAI* previousAI_;
  WorldScene* previousScene_;
  WorldEconomy* previousEconomy_;
  WorldSounds* previousSounds_;
  Time previousGameTime_;
  // A copy of the values, not a reference, so changes made during the test cannot reach it.
  WorldFrameGlobals previousGlobals_;
};

// Runs one frame with both draw flags clear.
void RunFrame(World& world, float deltaT);

}  // namespace vorn::test
