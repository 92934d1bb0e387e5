#pragma once
// The per-segment variants of terrain materials: material types whose
// materials take their texture coordinates relative to an origin (a
// segment's centre) where the source took them from world positions, the
// merge of layered terrain materials into one, and the vocabulary of
// shader ids and render flags the terrain code tests.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "textures/tex_material.h"

class TexMaterialTypeModelSpace;
class TexMaterialTypeSimpleTerrain;

// The shader ids and the render flag the terrain tests.
struct TerrainShaders {
  // "Terrain1" to "Terrain15": the older layered shaders, the number the
  // mask of the layers used.
  static constexpr int32_t kTerrainFirst = 26;
  static constexpr int32_t kTerrainLast = 40;
  static constexpr int32_t kTerrainX = 104;
  static constexpr int32_t kTerrainSimpleX = 105;
  static constexpr int32_t kTerrainGrassX = 106;
  static constexpr int32_t kTerrainSNX = 122;
  static constexpr int32_t kTerrainVertex = 13;
  // "LandShadow" of the material's render flags.
  static constexpr uint32_t kLandShadow = 4;
  // The stage of the mid-detail texture.
  static constexpr int kMidDetailStage = 2;
};

// The names of the UV sources, by value ("None" to "TexShoreAnim"); null
// for a value outside them.
const char* UVSourceName(UVSource source);
// The name of a terrain shader id ("Terrain1".."Terrain15", "TerrainX",
// "TerrainSimpleX", "TerrainGrassX", "TerrainSNX"); null for another.
const char* TerrainPixelShaderName(int32_t id);

class TexMaterialType : public RefCount {
 public:
  ~TexMaterialType() override = default;
  virtual bool EqualsModelSpace(const TexMaterialTypeModelSpace&) const { return false; }
  virtual bool EqualsSimpleTerrain(const TexMaterialTypeSimpleTerrain&) const { return false; }
  // Whether materials of the two types are the same bank entry.
  virtual bool IsSameAs(const TexMaterialType& other) const = 0;
  // Adjusts a copy of the source material for this type.
  virtual void ApplyTo(TexMaterial& material) const = 0;
};

// The base type every material has; one shared instance.
class TexMaterialTypeNormal final : public TexMaterialType {
 public:
  static TexMaterialTypeNormal& Instance();
  bool IsSameAs(const TexMaterialType& other) const override { return &other == this; }
  void ApplyTo(TexMaterial&) const override {}
};

class TexMaterialTypeDerived : public TexMaterialType {
 public:
  explicit TexMaterialTypeDerived(Ref<TexMaterialType> base) : base_(std::move(base)) {}
  const TexMaterialType& Base() const { return *base_; }

 private:
  Ref<TexMaterialType> base_;
};

// Texture coordinates taken from positions relative to the origin.
class TexMaterialTypeModelSpace : public TexMaterialTypeDerived {
 public:
  TexMaterialTypeModelSpace(Ref<TexMaterialType> base, const Vector3& origin)
      : TexMaterialTypeDerived(std::move(base)), origin_(origin) {}
  const Vector3& Origin() const { return origin_; }
  bool EqualsModelSpace(const TexMaterialTypeModelSpace& other) const override;
  bool IsSameAs(const TexMaterialType& other) const override { return other.EqualsModelSpace(*this); }
  // Every stage taking its coordinates from world positions takes them
  // from positions relative to the origin, giving the same coordinates.
  void ApplyTo(TexMaterial& material) const override;
  bool SameOriginAndBase(const TexMaterialTypeModelSpace& other) const;

 private:
  Vector3 origin_;
};

// The same shift for a segment's merged terrain material: a kind of its
// own, so that merged materials and model-space copies never share entries.
class TexMaterialTypeSimpleTerrain final : public TexMaterialTypeModelSpace {
 public:
  using TexMaterialTypeModelSpace::TexMaterialTypeModelSpace;
  bool EqualsModelSpace(const TexMaterialTypeModelSpace&) const override { return false; }
  bool EqualsSimpleTerrain(const TexMaterialTypeSimpleTerrain& other) const override {
    return SameOriginAndBase(other);
  }
  bool IsSameAs(const TexMaterialType& other) const override { return other.EqualsSimpleTerrain(*this); }
};

// The variant of a material that road meshes draw with; one shared
// instance.
class TexMaterialTypeRoad final : public TexMaterialType {
 public:
  bool IsSameAs(const TexMaterialType& other) const override { return &other == this; }
  void ApplyTo(TexMaterial&) const override {}
};
TexMaterialTypeRoad& RoadMaterialType();

// The derived materials of sources: one entry per source name and type
// (types compared by IsSameAs), made from a copy of the source on the
// first request.
class DerivedMaterials {
 public:
  Ref<TexMaterial> Request(TexMaterial& source, const Ref<TexMaterialType>& type);
  size_t Size() const;

 private:
  struct Entry {
    Ref<TexMaterialType> type;
    Ref<TexMaterial> material;
  };
  std::map<std::string, std::vector<Entry>> entries_;
  std::vector<Entry> unnamed_;
};
DerivedMaterials& GetDerivedMaterials();

// The layers of source merged into target, both layered terrain materials.
// A five-layer target given a six-layer source is reported; the merge
// still happens.
void MergeTerrainMaterial(TexMaterial& target, TexMaterial& source);
// Sets "LandShadow" and puts the texture (may be null) in the mid-detail
// stage.
void AttachMidDetailTexture(Texture* texture, TexMaterial& material);
