#pragma once
// What preparing an object's proxies for drawing asks of the scene: whether
// an object is worth drawing at a distance, the level of a model for a
// distance, and the draw list the chosen proxies join. The scene installs
// its own; the server's stand-in keeps nothing: every proxy is worth
// drawing, a model's level for any distance is its first, the draw list
// drops what it is given (said once in the report log) and there is no
// camera.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class LODShape;
class Object;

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
};

// The installed scene, or the stand-in; never null.
ObjectScene& CurrentObjectScene();
// Installing null goes back to the stand-in.
void InstallObjectScene(ObjectScene* scene);
