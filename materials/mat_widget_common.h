#pragma once
// The material class the widget render interface draws with: named
// "__WidgetCommon__", it makes the widget, video and font programs with the
// switches and fixed defines each is compiled in.

#include <cstdint>
#include <span>
#include <string_view>

#include "materials/material_class.h"

namespace zrn {

enum class MaterialShaderStage : uint8_t { kPixel, kVertex };

struct MaterialShader {
  const char* name;
  MaterialShaderStage stage;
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

  explicit MatWidgetCommon(IMaterialSystem& owner) : MaterialClass(owner) {}

  using MaterialClass::IsKindOf;
  void GetClassName(const char*& name) const override { name = kName.data(); }
  void GetDescription(const char*& text) const override { text = "Widget material"; }
  bool IsKindOf(const char* className) const override {
    return className != nullptr && className == kName;
  }

  // The shaders in the order they are made: the "SRGBRT" variants draw
  // into sRGB targets.
  static std::span<const MaterialShader> Shaders();
  using MaterialClass::CreateShaders;
  void CreateShaders(MaterialShaderMaker& maker) const;
};

}  // namespace zrn
