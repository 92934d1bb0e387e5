#pragma once
// What the sky and cloud materials take from the kit's renderers: the
// kit's textures (the sky's fade textures, the clouds' two texture sets),
// the cloud vertices and the cloud shader's parameters. The material
// system does the drawing; a server loads no sky material, so none of this
// is reached there.

#include <cstdint>
#include <memory>

#include "core/math/color.h"
#include "core/math/vector3.h"

namespace zrn {

// The device formats the kit's textures are made in.
inline constexpr int32_t kSkyKitFadeTextureFormat = 10;   // four 16-bit floats
inline constexpr int32_t kSkyKitCloudTextureFormat = 87;  // four bytes, blue first

// A cloud vertex as the material takes it (48 bytes): where it is, the
// kit's second vector, its slice's distance, two further kit values and the
// light colour at its height.
struct SkyKitCloudVertex48 {
  float position[3];
  float second[3];
  float distance;
  float further[2];
  float light[3];
};
static_assert(sizeof(SkyKitCloudVertex48) == 48);

// The same with the loss and inscatter colours (72 bytes).
struct SkyKitCloudVertex72 {
  SkyKitCloudVertex48 lit;
  float loss[3];
  float inscatter[3];
};
static_assert(sizeof(SkyKitCloudVertex72) == 72);

// The cloud shader's values for one view.
struct SkyKitCloudShaderParameters {
  // Up to four lightning brightnesses with their fixed value and the
  // strokes' ends, while lightning is active.
  int32_t lightningCount = 0;
  float lightningBrightness[4] = {};
  float lightningFixed = 20.0f;
  Vector3 lightningStart[4], lightningEnd[4];
  float altitudeTexCoord = 0.0f;
  // Where the cloud volume lies, in the kit's axes (z up): the scales that
  // turn a position into the volume's texture coordinates (the inverse of
  // its width, length and height; 0 along an extent that is not positive)
  // and its origin (the wind's wrap offset and the cloud base, metres).
  float volumeScales[3] = {};
  float volumeOrigin[3] = {};
  float fractalScales[3] = {};
  Vector3 cameraPosition;
  float directLightResponse = 0.0f;
  float indirectLightResponse = 0.0f;
  float ambientLightResponse = 0.0f;
  float mieAsymmetry = 0.0f;
  float alphaSharpness = 0.0f;
  Color sunIrradiance{0.0f, 0.0f, 0.0f, 0.0f};
  float fadeInterpolation = 0.0f;
  float fogStart = 0.0f;
  float fogInverseRange = 1.0f;
};

class SkyKitTexture;
// A kit texture held by the material and by whoever asked for it.
using SkyKitTextureRef = std::shared_ptr<SkyKitTexture>;

class SkyKitSkyMaterial {
 public:
  virtual ~SkyKitSkyMaterial() = default;
  // The first two sky and inscatter textures, each with its own reference;
  // what the out-parameters held is released.
  virtual void GetSkyTextures(SkyKitTextureRef& first, SkyKitTextureRef& second) {
    first.reset();
    second.reset();
  }
  virtual void GetInscatterTextures(SkyKitTextureRef& first, SkyKitTextureRef& second) {
    first.reset();
    second.reset();
  }
  virtual void CreateFadeTextures(int32_t width, int32_t height, int32_t depth, int32_t format) = 0;
  // The loss and inscatter tables of one fade texture index.
  virtual void FillFadeTextures(int32_t index, const float* loss, const float* inscatter) = 0;
  virtual void ReleaseTextures() = 0;
};

class SkyKitCloudMaterial {
 public:
  virtual ~SkyKitCloudMaterial() = default;
  virtual void CreateCloudTextures(int32_t width, int32_t length, int32_t depth, int32_t format) = 0;
  virtual void FillCloudTexture(int32_t slice, const uint32_t* texels, int32_t count) = 0;
  virtual void ReleaseCloudTextures() = 0;
  virtual void CreateSecondTextures(int32_t width, int32_t length, int32_t depth, int32_t format) = 0;
  // Answers how many texels it could not take.
  virtual int32_t FillSecondTexture(int32_t index, const uint32_t* texels, int32_t count) = 0;
  virtual void SetVertices(const SkyKitCloudVertex48* vertices, int32_t count) = 0;
  // Whether the vertices are lit on the device, and the renderer's other
  // drawing flag.
  virtual void SetVertexFlags(bool lightsOnDevice, bool secondFlag) = 0;
  virtual void SetShaderParameters(const SkyKitCloudShaderParameters& parameters) = 0;
  // The sky material's two pairs of sky textures, with the sky's altitude
  // texture coordinate and its keyframes' interpolation.
  virtual void TakeSkyTextures(SkyKitSkyMaterial& sky, float altitudeTexCoord, float interpolation) = 0;
};

}  // namespace zrn
