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
  float ambient[4] = {};
  float ambient2[4] = {};
  float emissive[4] = {1, 1, 1, 1};
  float sunDiffuseMul[3] = {1, 1, 1};
  float objectColour[4] = {1, 1, 1, 1};
  // The highest specular normalisation the view's colour passes allow.
  float specularLimit = 1000000.0f;
};

enum class ObjectClassKind : uint8_t { kBasic, kCommon, kNormal };

struct MaterialConstants {
  static constexpr uint32_t kMaxRows = 24;
  std::array<uint32_t, kMaxRows * 4> words{};
  uint32_t bytes = 0;  // 0: nothing bound

  float Float(uint32_t row, uint32_t c) const { return std::bit_cast<float>(words[row * 4 + c]); }
  int32_t Int(uint32_t row, uint32_t c) const { return static_cast<int32_t>(words[row * 4 + c]); }
};

// Writes rows in order from the first; integers keep their bits. Done
// records the size written.
class ConstantRowWriter {
 public:
  explicit ConstantRowWriter(MaterialConstants& constants) : constants_(constants) {}
  void Floats(float x, float y, float z, float w) {
    Put(std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z),
        std::bit_cast<uint32_t>(w));
  }
  void Ints(int32_t x, int32_t y, int32_t z, int32_t w) {
    Put(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z),
        static_cast<uint32_t>(w));
  }
  // A row the shaders do not read, left 0.
  void Skip() { Put(0, 0, 0, 0); }
  uint32_t Rows() const { return row_; }
  void Done() { constants_.bytes = row_ * 16; }

 private:
  void Put(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
    if (row_ >= MaterialConstants::kMaxRows) return;
    uint32_t* const at = &constants_.words[row_++ * 4];
    at[0] = x;
    at[1] = y;
    at[2] = z;
    at[3] = w;
  }
  MaterialConstants& constants_;
  uint32_t row_ = 0;
};

// The constants of one pass; `counts` are the bound light counts (pass 6)
// and `timeSeconds` the material time variable.
MaterialConstants FillMaterialConstants(ObjectClassKind kind, int32_t pass,
                                        const Material& material, const WorldLighting& lighting,
                                        const WorldLightCounts& counts, float timeSeconds);

// The specular normalisation of a specular power: 1000 over the squared
// full highlight angle in degrees, at most 1000000; 1 without a power.
float SpecularNormalisation(float specularPow);

// The material's colours and the scalar terms every world block reads:
// colour, diffuse, ambient, emissive, specular, the two hidden colours,
// the colour times the object's, the emissive term, the specular
// multiplier and power, the alpha multiplier, time, the blend term and
// the alpha reference.
struct MaterialTerms {
  std::array<float, 4> c, d, a, e, s, h1, h2, k, ePrime;
  float sm, sp, am, t, b, r;
};

// The emissive term E' is (0, 0, 0) unless `emissiveTerm`: then the
// emissive colour times its own weight when that is at least 1, else
// times the view's emissive. `alphaReference` maps the alpha test.
MaterialTerms ReadMaterialTerms(const Material& material, const WorldLighting& lighting,
                                float timeSeconds, bool emissiveTerm,
                                float (*alphaReference)(float));

// The two head rows of every block: time, blend and the reference given;
// the second hidden colour with the alpha multiplier.
void WriteTermsHead(ConstantRowWriter& out, const MaterialTerms& t, float reference);

}  // namespace zrn
