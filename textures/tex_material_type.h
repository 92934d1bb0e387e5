#pragma once
// Material types: the form a material is needed in (as authored, adapted
// for roads, or with world coordinates turned into those of one terrain
// segment). The bank keys materials by name and type; a material of a
// derived type is a copy of the plain one that its type converted.
//
// Types are immutable once made and shared by counting. Equality is by
// class and, for the derived classes, by equal base types and exactly equal
// origins; it is decided by double dispatch through the four hooks, so no
// comparison inspects a type's class at run time.

#include "core/math/vector3.h"
#include "core/ref_count.h"

class TexMaterial;
class TexMaterialTypeNormal;
class TexMaterialTypeRoad;
class TexMaterialTypeModelSpace;
class TexMaterialTypeSimpleTerrain;

class TexMaterialType : public RefCount {
 public:
  ~TexMaterialType() override = default;

  // Whether this type equals another of the hook's class; false unless a
  // class says otherwise.
  virtual bool IsEqualToNormal(const TexMaterialTypeNormal&) const { return false; }
  virtual bool IsEqualToRoad(const TexMaterialTypeRoad&) const { return false; }
  virtual bool IsEqualToModelSpace(const TexMaterialTypeModelSpace&) const { return false; }
  virtual bool IsEqualToSimpleTerrain(const TexMaterialTypeSimpleTerrain&) const { return false; }

  virtual bool IsEqual(const TexMaterialType& other) const = 0;
  // Adapts a material copied for this type; runs before anyone else sees it.
  virtual void Convert(TexMaterial& material) const = 0;
};

class TexMaterialTypeNormal final : public TexMaterialType {
 public:
  bool IsEqualToNormal(const TexMaterialTypeNormal&) const override { return true; }
  bool IsEqual(const TexMaterialType& other) const override { return other.IsEqualToNormal(*this); }
  void Convert(TexMaterial&) const override {}
};

class TexMaterialTypeDerived : public TexMaterialType {
 public:
  explicit TexMaterialTypeDerived(Ref<TexMaterialType> base) : base_(std::move(base)) {}
  const TexMaterialType& Base() const { return *base_; }

 private:
  Ref<TexMaterialType> base_;
};

// The form road meshes draw with: the shader turned into the road shaders,
// the stages they need filled in.
class TexMaterialTypeRoad final : public TexMaterialTypeDerived {
 public:
  using TexMaterialTypeDerived::TexMaterialTypeDerived;
  bool IsEqualToRoad(const TexMaterialTypeRoad& other) const override {
    return Base().IsEqual(other.Base());
  }
  bool IsEqual(const TexMaterialType& other) const override { return other.IsEqualToRoad(*this); }
  void Convert(TexMaterial& material) const override;
};

// Coordinates from world positions become coordinates from positions
// relative to the origin (a terrain segment's), giving the same values.
class TexMaterialTypeModelSpace : public TexMaterialTypeDerived {
 public:
  TexMaterialTypeModelSpace(Ref<TexMaterialType> base, const Vector3& origin)
      : TexMaterialTypeDerived(std::move(base)), origin_(origin) {}
  const Vector3& Origin() const { return origin_; }

  bool IsEqualToModelSpace(const TexMaterialTypeModelSpace& other) const override {
    return SameOriginAndBase(other);
  }
  bool IsEqual(const TexMaterialType& other) const override {
    return other.IsEqualToModelSpace(*this);
  }
  void Convert(TexMaterial& material) const override;

 protected:
  bool SameOriginAndBase(const TexMaterialTypeModelSpace& other) const;

 private:
  Vector3 origin_;
};

// The same shift for a segment's merged terrain material: a type of its
// own, so merged materials and model-space copies never share entries.
class TexMaterialTypeSimpleTerrain final : public TexMaterialTypeModelSpace {
 public:
  using TexMaterialTypeModelSpace::TexMaterialTypeModelSpace;
  bool IsEqualToModelSpace(const TexMaterialTypeModelSpace&) const override { return false; }
  bool IsEqualToSimpleTerrain(const TexMaterialTypeSimpleTerrain& other) const override {
    return SameOriginAndBase(other);
  }
  bool IsEqual(const TexMaterialType& other) const override {
    return other.IsEqualToSimpleTerrain(*this);
  }
};

// The two program-wide types: the normal one, and the road type over it.
const Ref<TexMaterialType>& NormalMaterialType();
const Ref<TexMaterialType>& RoadMaterialType();
