#pragma once
// What the Landscape reads of the game World: its view distances, world
// name and game time. The World installs its own; until then the stand-in
// answers that no World exists, and says so once in the report log.

#include <cstdint>
#include <functional>
#include <string>

#include "core/math/color.h"
#include "core/math/vector3.h"

class Entity;
class GroundClutterCache;
class Landscape;
class Object;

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
  // The game clock's date and time of day as fractions of the year and of
  // the day; 0 without a World.
  virtual float YearFraction() const { return 0; }
  virtual float DayFraction() const { return 0; }
  // The vertical components of the scene's sun and moon directions, which
  // raise the tide; 0 and 0 without a World.
  virtual void SunMoonHeights(float& sun, float& moon) const {
    sun = 0;
    moon = 0;
  }
  // Metres the air lets one see without fog or rain.
  virtual float BaseVisibility() const { return 1600; }
  // The diffuse colour of the scene's main light.
  virtual Color MainLightDiffuse() const { return Color(1, 1, 1, 1); }
  // The weather's fog: the scene's fog distance and visibility, metres.
  // Without a World there is no scene to take them.
  virtual void SetSceneFog(float distance, float visibility) const {}
  // The scene's terrain shadow depth (metres below the terrain's shadow
  // line, -10 lit) at points given relative to the centre of the segment
  // of terrain cells [x0, x1] by [z0, z1]. Without a World all are lit.
  virtual void TerrainShadowDepths(int x0, int z0, int x1, int z1, const Vector3* points,
                                   float* depths, int count) const {
    for (int i = 0; i < count; ++i) depths[i] = -10.0f;
  }
  // The view settings' terrain grid in metres (the World's override when
  // set); ground clutter is seen below 49 m. Without a World none is.
  virtual float TerrainGrid() const { return 50; }
  // One smoke cloudlet: its centre, radius and opacity in its visual state
  // now.
  struct Cloudlet {
    Vector3 position;
    float radius = 0;
    float opacity = 0;
  };
  virtual void ForEachCloudlet(const std::function<void(const Cloudlet&)>& visit) const {}
  // Every entity of the World's vehicles that presses the ground clutter
  // within the radius of the camera bends the cache's instances around it
  // (terrain cells of the size, at the time now in seconds). Without a
  // World nothing bends.
  virtual void BendClutter(GroundClutterCache& cache, Landscape& landscape, const Vector3& camera, float radius,
                           float cellSize, float now) const {}
  // Every entity of the World's fast list and of its four vehicle lists,
  // which a new world's emptied object grid takes back.
  virtual void ForEachGridEntity(const std::function<void(Object&)>& visit) const {}
  // Every entity of the World's vehicle container (its four lists), or of
  // its animal container; the preload asks for their models.
  virtual void ForEachPreloadEntity(bool animals, const std::function<void(Object&)>& visit) const {}
  // The camera entity and its camera mode (below 2: the two inner views).
  virtual const Object* CameraEntity() const { return nullptr; }
  virtual int CameraMode() const { return 2; }
  // A short-lived effect entity into the World's effects list, which steps
  // it every frame until it deletes itself. Without a World it is dropped.
  virtual void AddEffect(Entity& effect) const {}
  // A sound source of the sound type at the position, handed to the
  // World's slow lists.
  virtual void AddWorldSoundSource(const std::string& simulation, const Vector3& position) const {}
  // The World's loading progress display kept alive during long loads.
  virtual void RefreshProgress() const {}
  // A world file's load on that display: begun with the file's size, moved
  // to each position read up to, ended once with the load (also a failed
  // one).
  virtual void StartLoadProgress(uint64_t totalBytes) const {}
  virtual void SetLoadProgress(uint64_t position) const {}
  virtual void EndLoadProgress() const {}
};

// The installed World; never null.
const LandscapeWorld& TheLandscapeWorld();
// Installs one (null: the stand-in again) and returns the previous.
LandscapeWorld* InstallLandscapeWorld(LandscapeWorld* world);
