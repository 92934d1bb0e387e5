#pragma once
// What scripts set of the terrain's drawing: the eye's desired luminance,
// the luminance rectangle of the HDR pass, and the distances over which the
// detail map and the satellite normal map blend out. A server draws no
// terrain, so they are only kept to be read back.

struct LandscapeScriptCoefficients {
  float desiredLuminanceCoef = 1.0f;
  float hdrLuminanceRectCoef = 1.0f;
  // The detail map is full to `detailMapFull` metres and gone from
  // `detailMapNone`.
  float detailMapFull = 0.0f;
  float detailMapNone = 0.0f;
  // The satellite normal map blends between these distances.
  float satNormalStart = 0.0f;
  float satNormalEnd = 0.0f;
};
