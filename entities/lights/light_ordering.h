#pragma once
// The two orders of the scene's lights: by importance over the squared
// distance from the camera, or from the point of a sphere nearest to the
// camera (the camera itself when it is inside).

#include "core/math/vector3.h"
#include "entities/lights/light.h"

// 1 when a comes before b, 0 when equal, -1 when after.
int CompareLights(const Light& a, const Light& b, const Vector3& camera);
int CompareLightsForSphere(const Light& a, const Light& b, const Vector3& camera, const Vector3& centre,
                           float radius);
