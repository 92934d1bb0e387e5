#pragma once
// What the sky drawing reads of the scene (camera, main light, visible
// rectangles) and hands to the drawing engine. The server's null engine
// draws nothing; the cloud cover alone runs there.

#include <vector>

#include "core/math/grid_rect.h"
#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "landscape/clouds_cache.h"

class Object;
class TexMaterial;

// The scene's main light as the sky takes it.
struct SkyLighting {
  // Pointing from the sun (y < 0 while it is up), and from the moon.
  Vector3 sunDirection{0, -1, 0};
  Vector3 moonDirection{0, -1, 0};
  Vector3 moonUp{0, 0, 1};
  Matrix3 starOrientation{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  float moonPhase = 0;
  float starVisibility = 0;
  // The light's diffuse brightness the clouds are lit with.
  float brightness = 1;
};

class SkyScene {
 public:
  virtual ~SkyScene() = default;
  virtual Vector3 CameraPosition() const = 0;
  virtual SkyLighting Lighting() const = 0;
  // The rectangle of cells of the size seen out to the distance.
  virtual GridRect VisibleRect(float distance, float cellSize) const = 0;
  // The camera's two projection values times the scene's projection factor.
  virtual float ProjectionArea() const { return 1; }
};

// One object handed to the engine: where, with which material (null: its
// own), and how opaque.
struct SkyDraw {
  const Object* object = nullptr;
  Matrix4 transform{};
  const TexMaterial* material = nullptr;
  float alpha = 1;
  float scale = 1;
};

class SkyEngine {
 public:
  virtual ~SkyEngine() = default;
  // The sky's clip planes (near, far) and depth setting, then back.
  virtual void BeginSky(float nearDistance, float farDistance) {}
  virtual void EndSky() {}
  virtual void Draw(const SkyDraw& draw) {}
  // Every instance of one cloud model, nearest squared distance first.
  virtual void DrawClouds(int model, const std::vector<CloudInstance>& instances, float nearestDistance2) {}
};
