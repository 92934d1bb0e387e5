#pragma once
// The arithmetic of the frame's scene camera: the ease between two camera
// types, the clearance above the ground, the underwater fog, the far clip,
// the jumps after which the scene's draw lists are rebuilt, and the
// smoothing of the outside camera's offset.

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

// The ease of a blend between two camera types: quadratic at both ends,
// linear between, continuous at 1/3 (2/9) and 2/3 (7/9).
float CameraEase(float t);

// The camera is kept 0.1 m above the surface below it.
inline constexpr float kCameraGroundClearance = 0.1f;
float CameraHeightAboveGround(float cameraHeight, float surfaceHeight);

// The fog and the underwater factor (1 = fully under water) for a camera
// `depth` m below the water surface (negative above it) and the scene's
// fog distance.
struct UnderwaterView {
  float fogDistance;
  float factor;
};
UnderwaterView UnderwaterViewAt(float depth, float sceneFogDistance);

// The camera's far clip: never nearer than 1250 m.
float CameraFarClip(float sceneFogDistance);

// A camera that moved more than 10 m or turned by more than 0.1 (sum of the
// squared differences of the orientations) starts the draw lists again; so
// does a change of the vertical field of view by more than a tenth.
bool CameraJumped(const Matrix4& before, const Matrix4& after);
bool FieldOfViewJumped(float before, float after);

// An orientation whose columns are near unit length is kept; one with no
// column shorter than sqrt(0.1) is rebuilt from its direction and up;
// anything else becomes the identity.
Matrix3 SaneCameraOrientation(const Matrix3& orientation);

// Sum of the squared differences of the 12 values.
float TransformDifference(const Matrix4& a, const Matrix4& b);

// The outside camera's offset moved towards its target by at most
// (4 x distance + 0.4) x deltaT.
Vector3 OutsideCameraOffsetStep(const Vector3& offset, const Vector3& target, float deltaT);

// How far the draw lists reach: the nearer of the scene's far distance and
// the object view distance, but at least the shadows' reach (the setting
// plus at least 100 m, none below full detail).
float DrawVisibleDistance(float farDistance, float objectViewDistance, float detailLevel, float shadowSetting);
// The shadows' reach alone.
float DrawShadowRange(float detailLevel, float shadowSetting);
