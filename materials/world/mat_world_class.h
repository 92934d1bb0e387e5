#pragma once
// The base of every material class that draws world geometry: the eight
// rows every world material carries and the constant fills the world
// classes share (fog, point and spot lights).
//
// Row indices are class-wide: every world class declares the same rows
// first, in the same order, so one set of indices holds for all of them.
// The fog cache is one value for the process, kept by the drawing thread.

#include <cstdint>

#include "materials/material_class.h"
#include "materials/material_renderer.h"

namespace zrn {

// The renderer's blend states a world material may name.
enum WorldBlend : int32_t {
  kBlendOff,
  kBlendModulate,
  kBlendPremultiplied,
  kBlendAdd,
  kBlendReplace,
  kBlendAddAlpha
};

// Material flags mirrored from the depth rows.
inline constexpr uint32_t kWorldZWriteFlag = 0x20000;
inline constexpr uint32_t kWorldZEnableFlag = 0x40000;

// The renderer's predefined state a blend value names; a value no choice
// gives blends nothing.
BlendPreset BlendPresetOf(int32_t blend);

// One light of a draw's light list, as the world shaders read it.
struct WorldLightSource {
  float position[3] = {};
  float direction[3] = {};
  float coneCosine = 0;
  float range = 0;
  float colour[4] = {};
};

// The per-draw light selection: point lights first, then spot lights, the
// leading ones at the head of each kind.
struct LightList {
  uint8_t pointCount = 0;
  uint8_t spotCount = 0;
  uint32_t leadingPoint = 0;
  uint32_t leadingSpot = 0;
  const WorldLightSource* const* lights = nullptr;
};
using WorldLightList = LightList;

struct WorldLightCounts {
  uint32_t point = 0;
  uint32_t spot = 0;
  uint32_t leadingPoint = 0;
  uint32_t leadingSpot = 0;
};

inline constexpr uint32_t kMaxWorldLightsPerKind = 8;

// Counts limited to 8 of each kind; writes 8 floats per point light into
// pointRows and 12 per spot light into spotRows.
WorldLightCounts FillLightConstants(const WorldLightList& list, const float (&eye)[3],
                                    float lightScale,
                                    float (&pointRows)[kMaxWorldLightsPerKind * 8],
                                    float (&spotRows)[kMaxWorldLightsPerKind * 12]);

class MatWorldClass : public MaterialClass {
 public:
  // The rows every world class starts with.
  struct Rows {
    uint32_t albedoMap, color, diffuse, ambient, emissive, zEnable, zWrite, zBias;
  };
  static const Rows& WorldRows() { return rows_; }

  using MaterialClass::GetClassName;
  using MaterialClass::IsKindOf;
  void GetClassName(const char*& name) const override { name = "MatWorldClass"; }
  bool IsAbstract() const override { return true; }
  bool IsKindOf(const char* name) const override;
  void FillDefaults(Material& material) override;
  void ResetRenderState(int32_t context) override;

  // Whether a colour pass with this blend state must refill the fog rows;
  // remembers the state when it must.
  static bool TakeFogRefill(int32_t pass, int32_t blend);

  // The draw steps every world class shares. A null view draws as one
  // without lighting, shadow texture or fog of its own.
  //
  // The view constants (vertex slot 0) and pass constants (pixel slot 3),
  // then by pass: depth passes blend nothing, the two colour passes bind the
  // shadow textures.
  void BindViewConstants(int32_t context, const RenderView* view, int32_t pass) const;
  // The fog rows (vertex slot 1) of a colour pass, bound again only when the
  // blend state differs from the last fill's.
  void BindAerialFog(int32_t context, const RenderView* view, int32_t pass, int32_t blend) const;
  // The same fog rows for the pixel stage (slot 4), which the sky classes
  // read; bound every time.
  void BindPixelFog(int32_t context, const RenderView* view, int32_t blend) const;
  // The view's fog rows for a blend kind, as both stages read them.
  void FillViewFog(float (&rows)[16], const RenderView* view, int32_t blend) const;
  // The point and spot lights (pixel slots 5 and 6); answers the counts bound.
  WorldLightCounts BindLights(int32_t context, const RenderView* view,
                              const LightList& lights) const;
  void BindShadowTexture(int32_t context, const RenderView* view) const;

 protected:
  explicit MatWorldClass(IMaterialSystem& owner);

 private:
  static Rows rows_;
};

// The text a class answers by name, for the IsKindOf chains of world classes.
bool MaterialNameIs(const char* name, const char* candidate);

}  // namespace zrn
