#pragma once
// The parameters every landmark decal (a track drawn point by point)
// shares, set by "SetGlobalLandMarkParams".

namespace zrn {

struct LandMarkParams {
  float firstLengthSquared = 0.0f;
  // The squared maximum segment length.
  float segmentLengthSquared = 0.0f;
  float angleCosine = 1.0f;
};
LandMarkParams GetLandMarkParams();
void SetLandMarkParams(const LandMarkParams& params);

}  // namespace zrn
