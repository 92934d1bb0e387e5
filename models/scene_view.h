#pragma once
// The render camera and the scene's lighting as plain values, for the
// models' software vertex path and their camera-space polygon work. The
// camera and the scene lie above the models, so the scene installs a view
// here; with none installed there is no view and nothing is drawn in
// software.

#include <cstdint>

#include "core/math/color.h"
#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"

struct SceneViewValues {
  // Camera space: the visible frustum is |x| <= z, |y| <= z and
  // nearZ <= z <= farZ.
  float nearZ = 0.1f;
  float farZ = 1000.0f;
  // The tangents of half the view's width and height.
  float tanHalfWidth = 1.0f;
  float tanHalfHeight = 1.0f;
  // Camera space to the screen: x' = x P(0,0) / z + P(0,2), likewise y,
  // depth P(2,2) + P.position.z / z.
  Matrix4 screenProjection = kIdentityMatrix4;
  // Camera space to world space and back; normals by the inverse's own
  // orientation.
  Matrix4 scaledTransform = kIdentityMatrix4;
  Matrix4 scaledInvTransform = kIdentityMatrix4;
  Matrix3 scaledInvTransformNormal = kIdentityMatrix3;
  Color constantColor{1, 1, 1, 1};
  Color lightDiffuse{1, 1, 1, 1};
  Color lightAmbient{0, 0, 0, 1};
  // Towards which the main light shines, in world space.
  Vector3 lightDirection{0, -1, 0};
};

class SceneView {
 public:
  virtual ~SceneView() = default;
  // False while there is no scene to view.
  virtual bool Values(SceneViewValues& out) const = 0;
  // The fog amount 0 (none) to 255 at a squared distance.
  virtual uint8_t FogAt(float distance2) const = 0;
  // The camera's screen area per unit of area at distance 1, which scales
  // texture requests; 1 without a scene.
  virtual float PixelAreaFactor() const { return 1.0f; }
};

// The installed view's pixel area factor, 1 without one (texture requests
// run without a view; nothing is reported).
float ViewPixelAreaFactor();

// Null when nothing is installed; the first such answer writes one report
// line.
const SceneView* InstalledSceneView();
// Null uninstalls.
void InstallSceneView(const SceneView* view);
