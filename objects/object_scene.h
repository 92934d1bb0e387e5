#pragma once
// What preparing an object's proxies for drawing asks of the scene: whether
// an object is worth drawing at a distance, the level of a model for a
// distance, and the draw list the chosen proxies join. The scene installs
// its own; the server's stand-in keeps nothing: every proxy is worth
// drawing, a model's level for any distance is its first, the draw list
// drops what it is given (said once in the report log) and there is no
// camera.

#include <cstdint>

#include <array>

#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "engine/engine.h"

class LODShape;
class Object;
class Shape;

// The parameters a drawn object hands on to its proxies.
struct ObjectDrawParameters {
  // The level the parameters carry; 127 for none.
  int32_t level = 127;
  float distance = 0.0f;
  float lodFactor = 1.0f;
};

// One object for the draw list.
struct ObjectDrawRequest {
  Object* object = nullptr;
  // The model drawn for the object in place of its own (a vehicle's
  // weapon proxy shows the round its magazine holds there); null for its
  // own.
  const LODShape* model = nullptr;
  int32_t level = 127;
  const Object* parent = nullptr;
  int32_t pass = 0;
  int32_t flags = 0;
  float lodFactor = 1.0f;
  Matrix4 transform = kIdentityMatrix4;
};

class ObjectScene {
 public:
  virtual ~ObjectScene() = default;
  virtual bool IsWorthDrawing(float distance, float importance, float lodFactor) const { return true; }
  // The level to draw the model at the distance; 127 for none.
  virtual int32_t LevelForDistance(const LODShape& model, float distance) const;
  virtual void AddObjectToDraw(const ObjectDrawRequest& request);
  // The scene camera's position; false without a camera (the server's).
  virtual bool CameraPosition(Vector3& position) const { return false; }

  // --- what drawing an object asks; the stand-in has no camera, no
  // lights, no landscape to split a level along, and draws white ---
  // From world to camera space; false without a camera.
  virtual bool WorldToCamera(Matrix4& transform) const { return false; }
  // Appends the lights shining on the object drawn at the transform.
  virtual void CollectLights(const Object& object, const Matrix4& transform, AutoArray<EngineLight>& lights) const {}
  // The colour levels are drawn in unless the object asks for its own.
  virtual Color CurrentColor() const { return kWhite; }
  // Flag 0x40: every level is drawn through an animated copy.
  virtual uint32_t DrawFlags() const { return 0; }
  // The global switches: objects' light factors scale their materials;
  // damage spots are drawn.
  virtual bool AppliesLightFactors() const { return true; }
  virtual bool DrawsDamageSpots() const { return true; }
  // The object's level split along the terrain under it (kept by the
  // scene's shadow cache); null when none can be made.
  virtual const Shape* SplitAlongTerrain(const Object& object, int32_t level, uint32_t flags) { return nullptr; }
  // Drops the split copies kept for the object (it moved or goes).
  virtual void ForgetSplits(const Object& object) {}
  // What a shadow volume needs of the ground below the object's box at
  // the transform; 0 without a landscape.
  virtual float ShadowVolumeGroundDistance(const std::array<Vector3, 2>& box, const Matrix4& transform) const {
    return 0.0f;
  }
};

// The installed scene, or the stand-in; never null.
ObjectScene& CurrentObjectScene();
// Installing null goes back to the stand-in.
void InstallObjectScene(ObjectScene* scene);
