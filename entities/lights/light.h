#pragma once
// A light in the world: a small counted object that its owner keeps and
// registers with the scene's light lists (which hold links that clear
// themselves when it dies). The scene asks it each frame whether it is
// on, how far it reaches, how much it lights a point, and what it gives
// the drawing.

#include <cstdint>

#include "core/links/llink.h"
#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class LODShape;
class PointLight;

enum class LightKind : int32_t { kPoint = 1, kReflector = 2, kOther = 3 };

// How the scene's current lighting weighs a light's colours.
struct SceneLightFactors {
  float ambient = 1;
  float diffuseToAmbient = 0;
  float diffuse = 1;
};

// The record a light fills for the renderer.
struct LightShaderParams {
  LightKind kind = LightKind::kOther;
  Vector3 position;
  Vector3 direction;
  Color diffuse;
  Color ambient;
  float invRadius = 0;
  // The reflector's cone; a point light writes 0 into the last two.
  float cosHalf = 0;
  float coneScale = 0;
  float coneBias = 0;
};

// A point as the scene camera sees it.
struct LightProjection {
  float screenX = 0;
  float screenY = 0;
  // The distance along the view, and the depth-buffer value of the point.
  float depth = 0;
  float depthTerm = 0;
  // The projection's scales: a length of 1 at depth 1 covers this much.
  float scaleX = 0;
  float scaleY = 0;
};

// One spot of shimmering air above a hot light, in screen terms.
struct HeatHazeSpot {
  float screenX = 0;
  float screenY = 0;
  float depthTerm = 0;
  float sizeX = 0;
  float sizeY = 0;
  float strength = 0;
};

// What the drawing of a scene takes from its lights; the server's draws
// nothing and has no camera to project through.
class LightDrawing {
 public:
  virtual ~LightDrawing() = default;
  virtual Vector3 CameraPosition() const { return {}; }
  // False for a point before the near plane (and without a camera).
  virtual bool Project(const Vector3& point, LightProjection& projection) const { return false; }
  // The world's far distance and its distance-fade coefficient.
  virtual float FarDistance() const { return 0; }
  virtual float DistanceFade() const { return 0; }
  virtual void AddHeatHaze(const HeatHazeSpot& spot) {}
  // A flare shape at the frame, with its colour and size.
  virtual void DrawFlare(const LODShape* shape, const Matrix4& frame, const Color& color, float size) {}
  // The glow sprite, placed and coloured.
  virtual void QueueSprite(PointLight& sprite) {}
  // A reflector's cone object.
  virtual void DrawCone(const LODShape* shape, const Vector3& position, const Vector3& direction, const Color& color,
                        const Vector3& params) {}
};

// What the scene's light selection reads of a light once a frame.
struct LightSelectionFacts {
  // On and placed.
  bool on = false;
  Vector3 position;
  // 2: adapts its brightness to daylight; 4: produces heat haze.
  uint32_t flags = 0;
  float brightness = 0;
  // Its intensity against a white reference.
  float intensity = 0;
  // How large it shows: the reach of its light.
  float size = 0;
  float heatHazeRadius = 0;
  float heatHazePower = 0;
};

class Light : public RemoveLLinks {
 public:
  // What the selection reads, in one call; false: the light takes no part.
  virtual bool SelectionFacts(LightSelectionFacts& facts) const { return false; }
  // The selection's boost for a light that adapts to daylight.
  virtual void SetAdaptationBoost(float boost) {}
  virtual LightKind GetKind() const { return LightKind::kOther; }
  // How strongly the light shines at a point seen along the direction
  // (its flare's intensity).
  virtual float GetIntensityAt(const Vector3& point, const Vector3& direction) const = 0;
  virtual void SetWorldTransform(const Matrix4& transform) = 0;
  virtual void PrepareLitColors(const SceneLightFactors& factors, float multiplier) = 0;
  // What the light adds at a point with the normal, from the prepared
  // colours; LightAt from its own colours, and only while it is on.
  virtual Color LightAtPrepared(const Vector3& point, const Vector3& normal) const = 0;
  virtual Color LightAt(const Vector3& point, const Vector3& normal) const = 0;
  virtual float WeightedBrightness(const Vector3& weights) const = 0;
  virtual float Brightness() const = 0;
  // The weight by which the scene orders its lights.
  virtual float Importance() const = 0;
  virtual Color GetDiffuse() const = 0;
  virtual void PrepareDraw(LightDrawing& drawing, bool skip) {}
  virtual void CollectHeatHaze(LightDrawing& drawing) const {}
  virtual bool ContainsCamera(const Vector3& camera, float margin) const = 0;
  virtual void FillShaderLight(LightShaderParams& params, float colorScale) const = 0;
  virtual bool IsOutOfRange(const Vector3& point, float margin) const = 0;
  virtual Vector3 GetFlarePosition() const = 0;
  virtual void SetDayLight(bool on) = 0;
  // Where the scene's ordering measures the light from.
  virtual Vector3 OrderingPosition() const = 0;
};
