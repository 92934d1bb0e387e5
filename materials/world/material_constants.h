#pragma once
// The per-material pixel constants of the basic, common and normal classes:
// colours, lighting terms, specular and light counts in rows of four 32-bit
// words, laid out per class and pass as the world shaders read them.
//
// Rows are floats except the light counts and the normalisation switch,
// which are integers; words a layout leaves unwritten stay 0.

#include <array>
#include <bit>
#include <cstdint>

#include "materials/world/mat_world_class.h"

namespace zrn {

class Material;

// What a view's lighting record gives the material constants.
struct WorldLighting {
  float sunDirection[3] = {0, -1, 0};
  float sunDiffuse[4] = {1, 1, 1, 1};
  float sunSpecular[3] = {1, 1, 1};
  float ambient[3] = {};
  float ambient2[4] = {};
  float emissive[4] = {1, 1, 1, 1};
  float sunDiffuseMul[3] = {1, 1, 1};
  float objectColour[4] = {1, 1, 1, 1};
};

enum class ObjectClassKind : uint8_t { kBasic, kCommon, kNormal };

struct MaterialConstants {
  static constexpr uint32_t kMaxRows = 10;
  std::array<uint32_t, kMaxRows * 4> words{};
  uint32_t bytes = 0;  // 0: nothing bound

  float Float(uint32_t row, uint32_t c) const { return std::bit_cast<float>(words[row * 4 + c]); }
  int32_t Int(uint32_t row, uint32_t c) const { return static_cast<int32_t>(words[row * 4 + c]); }
};

// The constants of one pass; `counts` are the bound light counts (pass 6)
// and `timeSeconds` the material time variable.
MaterialConstants FillMaterialConstants(ObjectClassKind kind, int32_t pass,
                                        const Material& material, const WorldLighting& lighting,
                                        const WorldLightCounts& counts, float timeSeconds);

// The specular normalisation of a specular power: 1000 over the squared
// full highlight angle in degrees, at most 1000000; 1 without a power.
float SpecularNormalisation(float specularPow);

}  // namespace zrn
