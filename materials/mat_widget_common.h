#pragma once
// The material class the widget render interface draws with: named
// "__WidgetCommon__", it makes the widget, video and font programs with the
// switches and fixed defines each is compiled in.

#include <cstdint>
#include <span>
#include <string_view>

#include "src/system/material_classes.h"

namespace zrn {

enum class ShaderStage : uint8_t { kPixel, kVertex };

struct MaterialShader {
  const char* name;
  ShaderStage stage;
  // The switches of the shader's variants; null entries end the list.
  const char* switches[3];
  // The define every variant is compiled with, or null.
  const char* fixedDefine;
};

// Where a material class makes its shaders: each is loaded right after it
// is made.
class MaterialShaderMaker {
 public:
  virtual ~MaterialShaderMaker() = default;
  virtual void Make(const MaterialShader& shader) = 0;
  virtual void Load(const MaterialShader& shader) = 0;
};

class MatWidgetCommon final : public MaterialClass {
 public:
  static constexpr std::string_view kName = "__WidgetCommon__";

  MatWidgetCommon() : MaterialClass(kName, "Widget material") {}

  using MaterialClass::IsKindOf;
  bool IsKindOf(std::string_view className) const override { return className == kName; }

  // The shaders in the order they are made: the "SRGBRT" variants draw
  // into sRGB targets.
  static std::span<const MaterialShader> Shaders();
  void CreateShaders(MaterialShaderMaker& maker) const;
};

// Makes the class of the engine's row "MatWidgetCommon" from now on.
void InstallWidgetMaterialClass();

}  // namespace zrn
