#pragma once
// The simple material classes: unlit primitives with 16-bit integer
// positions, one optional colour texture, a colour, an alpha test, a blend
// mode and two depth switches. MatSimplePix draws pixel positions,
// MatSimplePixLine adds a normal per vertex for lines; each keeps three
// default materials ("Def<class>_<mode>"), one per basic blend mode.
//
// The rows are declared in the same order on every construction, so the
// row indices below hold for every simple class; a class holds one
// reference to each of its default materials until ReleaseResources.

#include <array>
#include <cstdint>

#include "materials/material_class.h"

namespace zrn {

class ISuperShader;

// The creation flag that asks for a simple material.
inline constexpr uint32_t kSimpleMaterialFlag = 0x1000;
// Material flags the simple classes derive from their rows.
inline constexpr uint32_t kMatSimpleZWrite = 1u << 17;
inline constexpr uint32_t kMatSimpleZEnable = 1u << 18;
inline constexpr uint32_t kMatSimpleAlphaTest = 1u << 19;

class MatSimple : public MaterialClass {
 public:
  enum Row : uint32_t { kColorMap, kColor, kAlphaTest, kBlendMode, kZEnable, kZWrite };
  // The blend states the BlendMode choices stand for, in choice order.
  enum BlendState : int32_t {
    kNone,
    kColorModulate,
    kAlphaBlend,
    kAdditive,
    kReplaceAlphaModulate
  };
  static constexpr uint32_t kMaxInstances = 256;

  ~MatSimple() override;

  using MaterialClass::GetClassName;
  using MaterialClass::IsKindOf;
  void GetClassName(const char*& name) const override { name = "MatSimple"; }
  bool IsKindOf(const char* name) const override;
  bool IsAbstract() const override { return true; }
  void ReleaseResources() override;
  void FillDefaults(Material& material) override;
  bool HasFeature(uint32_t flags) const override { return (flags & kSimpleMaterialFlag) != 0; }
  bool MatchesFilter(const MaterialFilter& filter) const override;
  uint32_t GetMaxInstances() const override { return kMaxInstances; }

  // The default material of a mode: 0 none, 1 alpha-blended, 2 additive.
  Material* DefaultMaterial(uint32_t mode) const { return defaults_[mode]; }
  uint32_t PixelSizeMode() const { return pixelSizeMode_; }

 protected:
  MatSimple(IMaterialSystem& owner, uint32_t pixelSizeMode);
  // Finds or makes the three default materials named after className, of
  // this class, and keeps them (giving back what was kept before).
  void MakeDefaultMaterials(const char* className);

 private:
  std::array<Material*, 3> defaults_{};
  uint32_t pixelSizeMode_;
};

class MatSimplePix : public MatSimple {
 public:
  explicit MatSimplePix(IMaterialSystem& owner);
  ~MatSimplePix() override;

  void GetClassName(const char*& name) const override { name = "MatSimplePix"; }
  bool IsKindOf(const char* name) const override;
  bool IsAbstract() const override { return false; }
  void CreateShaders() override;

  // The renderer's declarations of 4-, 8- and 12-byte vertices (8, 12 and
  // 16 bytes with the line normal); 0 until the shaders are made.
  uint32_t Declaration(uint32_t index) const { return declarations_[index]; }
  ISuperShader* VertexFamily() const { return vertexFamily_; }
  ISuperShader* PixelFamily() const { return pixelFamily_; }

 protected:
  MatSimplePix(IMaterialSystem& owner, bool withNormal);

 private:
  void ReleaseFamilies();

  const bool withNormal_;
  std::array<uint32_t, 3> declarations_{};
  ISuperShader* vertexFamily_ = nullptr;
  ISuperShader* pixelFamily_ = nullptr;
};

class MatSimplePixLine final : public MatSimplePix {
 public:
  explicit MatSimplePixLine(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatSimplePixLine"; }
  bool IsKindOf(const char* name) const override;
};

}  // namespace zrn
