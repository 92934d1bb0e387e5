#pragma once
// The landscape as the world frame reaches it, until the frame calls the
// landscape itself. Without a landscape (the stand-in) the steps that need
// one are skipped.

class WorldLandscape {
 public:
  virtual ~WorldLandscape() = default;
  virtual bool Exists() { return false; }
  // The physics step of the landscape's objects.
  virtual void SimulatePhysics(float deltaT) {}
  // The landscape's own time step (at most 0.1 s) with the engine's total
  // time in seconds.
  virtual void Advance(float deltaT, double totalSeconds) {}
  virtual void MarkLightingUpdate() {}
  // Drops the one-frame debug shapes of the mask.
  virtual void FlushShapes(int mask) {}
};

// The installed landscape; never null.
WorldLandscape& TheWorldLandscape();
// Installs one (null: no landscape again) and returns the previous.
WorldLandscape* InstallWorldLandscape(WorldLandscape* landscape);
