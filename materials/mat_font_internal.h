#pragma once
// The class of the one material text is drawn with, "__InternalFontMaterial":
// it has no parameters and hands each draw over to the installed font
// renderer (material_font.h). The class holds one reference to the material
// until ReleaseResources.

#include <cstdint>

#include "materials/material_class.h"

namespace zrn {

class MatFontInternall final : public MaterialClass {
 public:
  static constexpr const char* kMaterialName = "__InternalFontMaterial";

  explicit MatFontInternall(IMaterialSystem& owner);
  ~MatFontInternall() override;

  using MaterialClass::GetClassName;
  using MaterialClass::IsKindOf;
  void GetClassName(const char*& name) const override { name = "MatFontInternall"; }
  bool IsKindOf(const char* name) const override;
  void ReleaseResources() override;
  // Text is never drawn with the material's special flag (bit 21).
  void FillDefaults(Material& material) override;
  void DrawGeometry(int32_t context, const MaterialGeometry& geometry) override;
  uint32_t GetMaxInstances() const override { return 1; }

  Material* FontMaterial() const { return material_; }

 private:
  Material* material_ = nullptr;
};

}  // namespace zrn
