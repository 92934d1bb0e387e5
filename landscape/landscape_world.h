#pragma once
// What the Landscape reads of the game World: its view distances, world
// name and game time. The World installs its own; until then the stand-in
// answers that no World exists, and says so once in the report log.

#include <string>

class LandscapeWorld {
 public:
  virtual ~LandscapeWorld() = default;
  virtual bool Exists() const { return false; }
  // Metres: the view distance and the distance the terrain detail follows.
  virtual float ViewDistance() const { return 0; }
  virtual float TerrainViewDistance() const { return 0; }
  // The view settings' distance within which objects are preloaded.
  virtual float ObjectPreloadDistance() const { return 0; }
  virtual std::string WorldName() const { return {}; }
  // The game time, in the World's own units; 0 without a World.
  virtual double GameTime() const { return 0; }
};

// The installed World; never null.
const LandscapeWorld& TheLandscapeWorld();
// Installs one (null: the stand-in again) and returns the previous.
LandscapeWorld* InstallLandscapeWorld(LandscapeWorld* world);
