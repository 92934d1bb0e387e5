#pragma once
// The AI side of the world: the newer AI world, footprints and tracks, the
// path graph with its navigation mesh, and the remote link of the path
// agents' tools. Each is absent (the stand-in) until its layer installs it,
// and the frame skips the step of an absent one. The remote link stays
// absent: it is a listener that only local tools need, and it comes with
// its opt-in, bound to the loopback address.

class Entity;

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
  virtual bool HasPathGraph() { return false; }
  virtual void SimulatePathGraph(float deltaT) {}
  // Whether the person has an AI unit that is not dead.
  virtual bool HasLivingUnit(Entity&) { return false; }
  virtual bool HasRemoteLink() { return false; }
  virtual void PollRemoteLink() {}
};

// The installed AI side; never null.
WorldAI& TheWorldAI();
// Installs one (null: the stand-in again) and returns the previous.
WorldAI* InstallWorldAI(WorldAI* ai);
