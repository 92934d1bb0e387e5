#pragma once
// Keeping the outside camera clear of what stands between it and the eye:
// bundles of five rays are cast from the eye towards the wanted camera
// point (and back), and the camera is pulled in to the free length. The
// rays are cast by a `CameraRayCaster` (the World's casts them against the
// Landscape's objects); what a hit counts for is decided here: objects
// that see-through (a view density between -9 and -3) count only when
// asked for, thin ones (above -3) never, and an object far from the camera
// point for its size never.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"

class Object;

// One object a ray met.
struct CameraRayHit {
  // The model's view density (-100 without a model).
  float viewDensity = -100.0f;
  // Scale times the model's radius; 0 without one.
  float size = 0.0f;
  // The object's position, or the hit point when the hit names a
  // component.
  Vector3 place;
  // Where along the ray (0 to 1) the object was met.
  float fraction = 1.0f;
};

class CameraRayCaster {
 public:
  virtual ~CameraRayCaster() = default;
  // The objects the ray of radius 0.1 m meets, the camera entity left out;
  // reverse casts the ray against the camera entity alone.
  virtual void CastRay(const Vector3& from, const Vector3& to, bool reverse, std::vector<CameraRayHit>& hits) = 0;
};

// One bundle of rays.
struct CameraProbeRays {
  // The frame the offsets lie in.
  Vector3 side;
  Vector3 up;
  float length = 0.0f;
  // The wanted camera point the far test measures from.
  Vector3 aim;
  Vector3 from;
  Vector3 to;
  // Offsets of the four outer rays along side and up, at the start and
  // at the end.
  float startOffset = 0.0f;
  float endOffset = 0.0f;
  // 1: the centre ray alone; 5: the centre and the four outer rays.
  int32_t count = 5;
  bool acceptSeeThrough = false;
  bool reverse = false;
};

// The free length along the bundle: the smallest hit fraction of a ray
// times that ray's length, never more than `length`. `entitySize` is the
// camera entity's size (scale times its model's radius).
float CameraProbe(CameraRayCaster& caster, const CameraProbeRays& rays, float entitySize);

// Pulls the camera point in from the eye until the bundles find it free;
// true when it was pulled in (the wanted distance more than 1.001 times
// the free one).
bool ClearOutsideCamera(CameraRayCaster& caster, Vector3& camera, const Vector3& eye, float entitySize);
