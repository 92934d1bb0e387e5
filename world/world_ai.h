#pragma once
// The AI side of the world: the newer AI world, footprints and tracks, the
// path graph with its navigation mesh, and the remote link of the path
// agents' tools. Each is absent (the stand-in) until its layer installs it,
// and the frame skips the step of an absent one. The remote link is the
// installed navigation's debug link, which exists only when the server
// configuration switches it on and listens on the loopback address only.

class Entity;

class ParamEntry;

class WorldAI {
 public:
  virtual ~WorldAI() = default;
  // Made with the World when the process has authority.
  virtual void CreateAIWorld() {}
  virtual void DeleteAll() {}
  virtual bool HasAIWorld() { return false; }
  virtual void SimulateAIWorld(float deltaT) {}
  virtual bool HasTracking() { return false; }
  virtual void SimulateTracking(float deltaT) {}
  // The path-graph world of the installed navigation, unless an AI side
  // steps its own.
  virtual bool HasPathGraph();
  virtual void SimulatePathGraph(float deltaT);
  // Whether the person has an AI unit that is not dead.
  virtual bool HasLivingUnit(Entity&) { return false; }
  // The game's AI game-play module (with `clearFlag` one of its flags
  // cleared) and the AI parameters of the class (null: none).
  virtual void CreateGameplay(bool clearFlag) {}
  virtual void LoadParameters(const ParamEntry* parameters) {}
  // The per-world state dropped before a new world's is made.
  virtual void DestroyWorldState() {}
  // The spawner configuration of the world class.
  virtual void SetSpawnerConfig(const ParamEntry& worldClass) {}
  // The world's navigation mesh is the AI's.
  virtual void UseNavMesh() {}
  // The spatial map over the terrain's extent (metres) in cells of this size.
  virtual void RebuildSpatialMap(float cellSize, float extent) {}
  // The script restarted the mission: the game-play module resets what it
  // keeps for a mission.
  virtual void OnRestartMission() {}
  virtual bool HasRemoteLink();
  virtual void PollRemoteLink();
};

// The installed AI side; never null.
WorldAI& TheWorldAI();
// Installs one (null: the stand-in again) and returns the previous.
WorldAI* InstallWorldAI(WorldAI* ai);
