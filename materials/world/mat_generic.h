#pragma once
// The base of the world classes that draw meshes: specular, alpha-test,
// blend, cross-fade and UV-source rows, one shader set per vertex format and
// geometry variant, the depth-write pixel family, and the per-pass states
// and instanced draws in batches of 256.
//
// Sets are indexed by format x 3 + variant (variants: 0 plain, 1 skinned,
// 2 instanced). The draw kind, current object and scissor mark belong to the
// class and change per item: items of one class are prepared and drawn in
// sequence on one render thread.

#include <array>
#include <cstdint>

#include "materials/world/geometry_preparation.h"
#include "materials/world/mat_world_class.h"
#include "materials/world/material_constants.h"

namespace zrn {

class ISuperShader;
class RendererShader;
class Texture;

enum WorldVertexFormat : uint32_t {
  kDefPoint = 1,
  kDefBasic,
  kDefNormal,
  kDefBasicUV2,
  kDefNormalUV2,
  kDefNormalCustom,
  kDefTex0Only
};
enum WorldVariant : uint32_t { kVariantPlain, kVariantSkinned, kVariantInstanced };

// One vertex format and variant's declaration and vertex shaders; a copy
// holds its own references.
class ShaderSet {
 public:
  ShaderSet() = default;
  ShaderSet(const ShaderSet& other) { Assign(other); }
  ShaderSet& operator=(const ShaderSet& other);
  ~ShaderSet() { Release(); }

  void Assign(const ShaderSet& other);
  void Release();

  uint32_t declaration = 0;
  RendererShader* unlit = nullptr;
  RendererShader* lit = nullptr;
  ISuperShader* depthWrite = nullptr;
};

// The depth states a world pass chooses.
using WorldDepth = DepthMode;

// Material flags of the generic classes.
inline constexpr uint32_t kGenericMaterialFlag = 0x200000;
inline constexpr uint32_t kGenericAlphaTestFlag = 0x80000;
inline constexpr uint32_t kGenericShadowFlag = 0x2;
inline constexpr int32_t kSortOpaque = 0;
// The creation flag the object classes serve, and the texture-kind bit
// that makes a texture row's value sRGB.
inline constexpr uint32_t kObjectCreationMask = 0x800;
inline constexpr uint32_t kSrgbTexture = 0x80000000u;
inline constexpr int32_t kSortTranslucent = 4;

class MatGeneric : public MatWorldClass {
 public:
  static constexpr uint32_t kSetCount = 24;
  static constexpr uint32_t kMaxInstances = 256;
  static constexpr uint32_t kTextureSlots = 16;

  struct Rows {
    uint32_t firstHidden, specular, specularMul, specularPow, alphaTest, alphaMul, blendMode,
        crossFade, uvSrcAlbedoMap, uvMatrix[4], extraMatrix, secondHidden, thirdHidden, variant;
  };
  static const Rows& GenericRows() { return rows_; }

  ~MatGeneric() override;

  void GetClassName(const char*& name) const override { name = "MatGeneric"; }
  bool IsKindOf(const char* name) const override;
  int32_t CreateDeviceResources(const TiXmlElement* settings) override { return 0; }
  void CreateShaders() override;
  void ReleaseResources() override;
  void FillDefaults(Material& material) override;
  // Clears the instance stream and binds the view; the view is kept for the
  // class's binds until the next pass begins.
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  // Forgets the view beside the world base's reset.
  void ResetRenderState(int32_t context) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  // Keeps the object and binds its transform (vertex slot 4) and scissor.
  void BindObject(int32_t context, const MaterialDrawObject* object) override;
  void DrawGeometry(int32_t context, const MaterialGeometry& geometry) override;
  void DrawInstances(int32_t context, const MaterialGeometry& geometry, const float* matrices,
                     uint32_t count) override;
  bool HasFeature(uint32_t flags) const override { return (creationMask_ & flags) != 0; }
  bool MatchesFilter(const MaterialFilter& filter) const override;
  uint32_t GetMaxInstances() const override { return kMaxInstances; }

  // Binds the pass's shaders of the vertex format and geometry variant:
  // the depth-write variants in depth passes, unlit in colour passes, lit
  // in the per-light pass; nothing in any other pass.
  void SetShaders(int32_t context, const Material& material, int32_t pass, uint32_t format,
                  uint32_t variant) const;

  // Stores the texture into the slot's row (nothing for a slot without one).
  virtual void SetTextureSlot(Material& material, Texture* texture, uint32_t slot, uint32_t flags);
  // The engine texture a texture row falls back to; null here.
  virtual Texture* GetDefaultTexture(uint32_t row) const { return nullptr; }

  // The item a draw of the pass goes through: prepared with this material,
  // then drawn per instance list.
  void PrepareMaterialItem(int32_t context, int32_t pass, const MaterialDrawObject* object,
                           Material& material, const MaterialGeometry& geometry);

  static WorldDepth DepthFor(int32_t pass, const Material& material);
  // The depth-write pixel variant of a depth pass; 0 outside depth passes.
  uint32_t DepthPixelVariant(int32_t pass, const Material& material) const;
  static void SortFromBlendMode(Material& material);

  // The lighting record of the view being drawn, which the pixel constants
  // of the lit classes read; the default record until a view hands one.
  void SetViewLighting(const WorldLighting& lighting) { lighting_ = lighting; }
  const WorldLighting& ViewLighting() const { return lighting_; }
  // Whether the class draws in the depth-only passes at all: a class built
  // without depth-write shaders skips such draws.
  bool HasDepthShaders() const { return hasDepthShaders_; }

  const ShaderSet& Set(uint32_t format, uint32_t variant) const {
    return sets_[format * 3 + variant];
  }
  ISuperShader* DepthPixelShader() const { return depthPixel_; }
  uint32_t CreationMask() const { return creationMask_; }
  int32_t TextureSlotRow(uint32_t slot) const { return slotRows_[slot]; }
  WorldDrawKind DrawKind() const { return drawKind_; }
  // The view of the pass begun last; null outside a pass.
  const RenderView* View() const { return view_; }

 protected:
  explicit MatGeneric(IMaterialSystem& owner);

  // What the derived classes build their shaders from.
  struct SetRow {
    uint32_t format;
    uint32_t variantMask;  // bit per variant built
  };
  struct ShaderSources {
    const char* vertex;
    const char* pixel;
    const SetRow* sets;
    uint32_t setCount;
    // The depth-write families and their switches; null names: none.
    const char* depthVertex = "world/vs_depthwrite";
    const char* const* depthVertexSwitches = kDepthVertexSwitches;
    const char* depthPixel = "world/ps_depthwrite";
    const char* const* depthPixelSwitches = kDepthPixelSwitches;
    // A define every vertex shader of the sets gets after the format's.
    const char* vertexDefine = nullptr;
    // A define of both pixel shaders and the depth-write pixel family, and
    // one more fixed define of the depth-write vertex families.
    const char* pixelDefine = nullptr;
    const char* depthVertexDefine = nullptr;
  };
  static constexpr const char* kDepthVertexSwitches[] = {"ALPHATEST", "CROSSFADE", nullptr};
  static constexpr const char* kDepthPixelSwitches[] = {"LINEAR", "ALPHATEST", "CROSSFADE",
                                                        nullptr};
  void BuildShaders(const ShaderSources& sources);
  // Leaves every set, shader and family empty.
  void ReleaseShaders();

  void SetCreationMask(uint32_t mask) { creationMask_ = mask; }
  void SetTextureSlotRow(uint32_t slot, int32_t row) { slotRows_[slot] = row; }
  void SetSkinned(bool skinned) { skinned_ = skinned; }
  void SetCrossFade(bool on) { crossFade_ = on; }
  void SetNoCullInPass3(bool on) { noCullInPass3_ = on; }
  void SetHasDepthShaders(bool on) { hasDepthShaders_ = on; }
  // Makes the shaders current for the colour and per-light passes; each
  // takes a reference of its own.
  void SetPixelShaders(RendererShader* unlit, RendererShader* lit);
  // Replaces one format and variant's set with the class's own.
  void ReplaceSet(uint32_t format, uint32_t variant, const ShaderSet& set) {
    sets_[format * 3 + variant] = set;
  }
  RendererShader* UnlitPixelShader() const { return unlitPixel_; }
  RendererShader* LitPixelShader() const { return litPixel_; }
  // The parameter rows the generic family's classes declare alike.
  uint32_t AddTextureRow(const char* name, uint32_t kind, const char* tooltip);
  uint32_t AddUvSourceRow(const char* name, const char* tooltip);
  // Gives an inherited row the meaning it has in this class.
  void SetRowTooltip(uint32_t row, const char* tooltip);
  // Hands a block to a constant slot of a stage (0 pixel, 1 vertex);
  // nothing for an empty block or without a renderer.
  void BindConstants(int32_t context, uint32_t stage, uint32_t slot,
                     const MaterialConstants& constants) const;
  // Sets an unset texture row to an engine texture variable.
  void DefaultTexture(Material& material, uint32_t row, uint32_t variable) const;
  void DrawInstancesOneByOne(int32_t context, const MaterialGeometry& geometry,
                             const float* matrices, uint32_t count);
  // One draw of the prepared kind; 0 instances: not instanced.
  void DrawOnce(int32_t context, const MaterialGeometry& geometry, uint32_t instances);

 private:
  void ApplyObjectScissor(int32_t context);
  void ClearScissor(int32_t context);
  // The transforms of `count` instances into the object constants.
  void BindTransforms(int32_t context, const float* matrices, uint32_t count) const;
  void BindDepth(int32_t context, WorldDepth depth) const;

  static Rows rows_;
  uint32_t creationMask_ = 0;
  bool noCullInPass3_ = true;
  bool scissorActive_ = false;
  bool crossFade_ = false;
  bool skinned_ = false;
  bool hasDepthShaders_ = true;
  WorldLighting lighting_;
  std::array<int32_t, kTextureSlots> slotRows_;
  std::array<ShaderSet, kSetCount> sets_{};
  RendererShader* unlitPixel_ = nullptr;
  RendererShader* litPixel_ = nullptr;
  ISuperShader* depthPixel_ = nullptr;
  WorldDrawKind drawKind_ = WorldDrawKind::kNothing;
  const RenderView* view_ = nullptr;
};

}  // namespace zrn
