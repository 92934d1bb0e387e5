#pragma once
// The face budget of a drawn frame as one level-of-detail factor: a face
// budget of a model is its projected area times the factor, and the level
// choice of the frame's slot bins by it.

#include <cstddef>
#include <cstdint>

// The factor for a scene complexity (faces a frame may draw): the low
// factor at or below 200,000 faces, 0.3 at or above 1,000,000, linear in
// between. The low factor is 0.1 over the far factor, at least 0.03 and at
// most 0.3.
float ComplexityLodFactor(float sceneComplexity, float lodFarFactor);
// The low end of that range.
float LowComplexityLodFactor(float lodFarFactor);

class LODShape;
class DrawSlotGroupList;
class SortObject;
class DrawSlots;

// What a model says of its shadows; the base answers are the dedicated
// server's, whose engine casts none.
class ModelShadowCasting {
 public:
  virtual ~ModelShadowCasting() = default;
  virtual bool NoShadow(const LODShape& model) const { return false; }
  virtual bool CastsShadow(const LODShape& model) const { return false; }
  virtual bool CastsRainShadow(const LODShape& model) const { return false; }
};

struct ComplexityInputs {
  float sceneComplexity = 300'000.0f;
  float lodFarFactor = 4.0f;
  int32_t shadowQuality = 0;
  // The main light's shadow is strong enough and shadows are on.
  bool shadowsOn = false;
  // It rains and the rain map is on.
  bool rainOn = false;
};

struct ComplexityFactors {
  float lodFactor = 0.0f;
  float lodFactorMin = 0.0f;
};

// Groups entries [0, lateStart) into the slot groups and entries from
// lateStart (those added while proxies were prepared) into the late
// groups, and gives every bin that draws an instance its draw and shadow
// level: the key's when fixed, else the finest whose faces fit the bin's
// area class times the factor (a 32nd of it for shadows), or none.
ComplexityFactors ChooseBinLevels(DrawSlots& slots, SortObject* const* entries, size_t lateStart,
                                  size_t count, const ComplexityInputs& inputs,
                                  const ModelShadowCasting& shadows);
// The two halves of it, for proxies to be entered in between.
ComplexityFactors ChooseEarlyBinLevels(DrawSlots& slots, SortObject* const* entries, size_t count,
                                       const ComplexityInputs& inputs,
                                       const ModelShadowCasting& shadows);
void ChooseLateBinLevels(DrawSlots& slots, SortObject* const* entries, size_t count,
                         const ComplexityInputs& inputs, const ModelShadowCasting& shadows,
                         const ComplexityFactors& factors);

// Every object of a bin that draws (a draw or shadow level) and has
// proxies enters them for the level the model can use now: that level is
// locked once for the bin, and each object is animated into it while its
// proxies are entered. Only the groups' own entries are asked, never the
// proxies they add.
void PrepareBinProxies(DrawSlotGroupList& groups);
