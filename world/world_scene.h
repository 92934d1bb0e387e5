#pragma once
// The scene side of the world: the scene with its lights and sky, the sound
// scene, the animation system's per-frame work, and the hooks of the newer
// engine that the frame calls. The drawing and engine layers install their
// own; the stand-in has no scene and no engine, so nothing is done.

class WorldScene {
 public:
  virtual ~WorldScene() = default;
  // The scene's core data with the sky textures (lower-cased names).
  virtual void LoadCoreData(const char* skyTexture, const char* skyTextureReflected) {}
  // The scene's per-frame draw lists and light lists emptied.
  virtual void Reset() {}
  // The scene and the landscape's content cleared.
  virtual void Clear() {}
  virtual void ResetSoundScene() {}
  // The sun and moon directions computed for the current date.
  virtual void UpdateSunMoon() {}
  virtual void RecalculateLighting() {}
  // The animation system's end of frame, and its real-time loading.
  virtual void EndAnimationFrame() {}
  virtual void PerformAnimationLoading() {}

  // The newer engine: whether it exists, its input update of every device,
  // the start of its simulation frame, and the notice that the World is
  // cleaned up.
  virtual bool HasEngine() { return false; }
  virtual void UpdateEngineInput() {}
  virtual void StartEngineSimulation(bool simulating, float deltaT) {}
  virtual void PostWorldCleanUp() {}
};

// The installed scene; never null.
WorldScene& TheWorldScene();
// Installs one (null: the stand-in again) and returns the previous.
WorldScene* InstallWorldScene(WorldScene* scene);
