#pragma once
// The highest plane of the view's orientation that still lies under all
// terrain in view: drawing uses it to bound what the terrain can hide.

#include "core/math/vector3.h"

class Landscape;

// The scene camera as the query needs it.
struct ViewCamera {
  Vector3 position;
  Vector3 direction{0, 0, 1};  // unit
  Vector3 up{0, 1, 0};         // unit, across the direction
  float fovY = 1.0f;           // radians
  float aspect = 1.0f;         // screen width / height
  float farDistance = 1e4f;
};

// A plane of points p with normal . p = offset; the zero plane has a zero
// normal.
struct GroundPlane {
  Vector3 normal;
  float offset = 0;
};

// The view volume reaches viewDistance (250 m by default), at most the
// camera's far distance. False (and the zero plane) when a terrain sample
// in view lies below the plane through the volume's lowest corner; true
// otherwise, with the zero plane when no sample is in view.
bool ComputeViewGroundPlane(const Landscape& landscape, const ViewCamera& camera, GroundPlane& out,
                            float viewDistance = 250.0f);
