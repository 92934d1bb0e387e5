#pragma once
// The engine's class of the terrain's ray-cast shadows,
// "__HeightMapRayCaster__": it owns the ray caster's and the mask filter's
// shaders and the one internal material "__RayCastedShadows__" the pipeline
// draws that effect with. Not for material files: it has no parameters.
//
// The internal material is found or made at construction (a second
// registration finds it and leaves its sort settings) and held until
// ReleaseResources; the shaders are remade at each shader reload.

#include <cstdint>

#include "materials/material_class.h"

namespace zrn {

class RendererShader;

class MatHeightMapShadowCaster final : public MaterialClass {
 public:
  static constexpr const char* kClassName = "__HeightMapRayCaster__";
  static constexpr const char* kMaterialName = "__RayCastedShadows__";
  static constexpr int32_t kSortBias = -15;

  explicit MatHeightMapShadowCaster(IMaterialSystem& owner);
  ~MatHeightMapShadowCaster() override;

  using MaterialClass::GetClassName;
  using MaterialClass::IsKindOf;
  void GetClassName(const char*& name) const override { name = kClassName; }
  bool IsKindOf(const char* name) const override;
  void ReleaseResources() override;
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  void CreateShaders() override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  void DrawGeometry(int32_t context, const MaterialGeometry& geometry) override;

  Material* InternalMaterial() const { return material_; }
  RendererShader* RayCasterPixel() const { return rayCasterPixel_; }
  RendererShader* FilterPixel() const { return filterPixel_; }
  RendererShader* RayCasterVertex() const { return rayCasterVertex_; }
  uint32_t Declaration() const { return declaration_; }

 private:
  void ReleaseShaders();

  RendererShader* rayCasterPixel_ = nullptr;
  RendererShader* filterPixel_ = nullptr;
  RendererShader* rayCasterVertex_ = nullptr;
  uint32_t declaration_ = 0;
  Material* material_ = nullptr;
  int32_t pass_ = -1;
};

}  // namespace zrn
