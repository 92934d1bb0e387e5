#pragma once
// The material class that holds what the engine draws with outside any
// material: named "__EngineCommon__", it has no parameters and serves no
// material; the renderer and the pipeline find it by name and read its
// vertex declarations and shaders (shapes, colour fills and copies, clears,
// screen-space and widget programs, depth to linear, shadow combines).
//
// Every shader reference it holds is its own: a reload replaces each one
// and releases the one before; the destructor releases them in the reverse
// order of the members. Declarations belong to the renderer.

#include <cstdint>
#include <string_view>

#include "materials/material_class.h"

namespace zrn {

class ISuperShader;
class RendererShader;

class MatEngineCommon final : public MaterialClass {
 public:
  static constexpr std::string_view kName = "__EngineCommon__";

  // The single shaders, in member order.
  enum Shader : uint32_t {
    kColorPixel,
    kWidgetVertex,
    kScreenSpaceVertex,
    kShadowCombineVertex,
    kLightShadowCombineVertex,
    kClearVertex,
    kClearPixel,
    kShaderCount
  };
  // The shader families, in member order.
  enum Family : uint32_t {
    kShapesVertex,
    kShapesPixel,
    kCopyColor,
    kDepthToLinear,
    kShadowCombinePixel,
    kLightShadowCombinePixel,
    kFamilyCount
  };
  // The declarations, in the order they are made; the shadow-combine one
  // serves the light-shadow combine as well.
  enum Declaration : uint32_t {
    kShape0,
    kShape1,
    kShape2,
    kShape3,
    kPosition,
    kScreen,
    kIndexedPosition,
    kShadowCombine,
    kDeclarationCount
  };

  explicit MatEngineCommon(IMaterialSystem& owner) : MaterialClass(owner) {}
  ~MatEngineCommon() override;

  void GetClassName(const char*& name) const override { name = kName.data(); }
  bool IsKindOf(const char* className) const override {
    return className != nullptr && className == kName;
  }
  using MaterialClass::IsKindOf;

  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  void CreateShaders() override;

  RendererShader* GetShader(Shader shader) const { return shaders_[shader]; }
  ISuperShader* GetFamily(Family family) const { return families_[family]; }
  uint32_t GetDeclaration(Declaration declaration) const { return declarations_[declaration]; }
  uint32_t LightShadowCombineDeclaration() const { return declarations_[kShadowCombine]; }

 private:
  void ReplaceShader(Shader slot, RendererShader* shader);
  void ReplaceFamily(Family slot, ISuperShader* family);

  uint32_t declarations_[kDeclarationCount] = {};
  RendererShader* shaders_[kShaderCount] = {};
  ISuperShader* families_[kFamilyCount] = {};
};

}  // namespace zrn
