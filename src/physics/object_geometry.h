#pragma once
// Collision geometry: the shapes a model or a mesh carries, each part a
// collision shape with its place, material and layers, and for more than
// one part (or one off the origin) a compound over all of them. Bodies are
// built from its parts; the geometry owns the shapes, and a body made from
// it holds a reference to it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/zrn/module.h"
#include "src/physics/geometry_element.h"

class btCollisionShape;
class btCompoundShape;

namespace zrn {

class BulletManager;
class PhysicsMaterial;

// The channel of the physics' log lines.
inline constexpr uint32_t kPhysicsLogChannel = 8;

// Takes over the reference a maker handed out.
template <class T>
Ref<T> AdoptRef(T* object) {
  Ref<T> held(object);
  if (object != nullptr) object->Release();
  return held;
}

struct GeometryPart {
  static constexpr int32_t kFallbackBox = 0;
  static constexpr int32_t kConvexHull = 1;
  static constexpr int32_t kBox = 2;
  static constexpr int32_t kSphere = 3;
  static constexpr int32_t kCapsule = 4;
  static constexpr int32_t kTriangleMesh = 5;
  static constexpr int32_t kCylinder = 6;

  int32_t kind = kFallbackBox;
  std::string name;
  PhysicsTransform transform;
  // A mesh record's flags (255 read as 0); 0 for model parts.
  int32_t flags = 0;
  Ref<PhysicsMaterial> material;
  // The part's interaction layers: -1 for mesh parts, the caller's mask
  // for model parts, 128 for the roadway mesh.
  int32_t collisionGroup = -1;
  // Owned by the geometry once the part is added.
  btCollisionShape* shape = nullptr;
};

class ObjectGeometry : public Item {
 public:
  static const TypeInfo kTypeInfo;

  ObjectGeometry() = default;
  ObjectGeometry(std::string_view name, const Vector3& centre) : Item(name), centre_(centre) {}

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo || Item::IsKindOf(type); }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ObjectGeometry"; }

  // The point part transforms are made relative to.
  const Vector3& Centre() const { return centre_; }
  // One element per part, with the part's shape, transform, flags,
  // material and layers.
  virtual void GetElements(std::vector<GeometryElement>& elements) const {}
  virtual int32_t PartCount() const { return 0; }
  virtual const GeometryPart* Part(int32_t index) const { return nullptr; }

 private:
  Vector3 centre_;
};

class BulletObjectGeometry : public ObjectGeometry {
 public:
  static const TypeInfo kTypeInfo;

  BulletObjectGeometry(BulletManager& manager, std::string_view name, const Vector3& centre);
  ~BulletObjectGeometry() override;
  BulletObjectGeometry(const BulletObjectGeometry&) = delete;
  BulletObjectGeometry& operator=(const BulletObjectGeometry&) = delete;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ObjectGeometry::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletObjectGeometry"; }

  void GetElements(std::vector<GeometryElement>& elements) const override;
  int32_t PartCount() const override { return static_cast<int32_t>(parts_.size()); }
  const GeometryPart* Part(int32_t index) const override;

  // The geometry takes the part's shape.
  void AddPart(GeometryPart part);
  // The compound over every part, placed relative to the centre, each
  // child in the caller's layers and its part's; a tree above 25 parts.
  void BuildCompound(int32_t layerMask);
  btCompoundShape* Compound() const { return compound_.get(); }
  // The layers of each compound child.
  const std::vector<uint32_t>& CompoundLayers() const { return compoundLayers_; }
  // Null once the manager is gone.
  BulletManager* Manager() const { return manager_; }
  // The manager goes before the geometry (a cached resource may hold one
  // past the physics module): the shapes it made go now, with the parts
  // and the compound, and the geometry is left empty.
  void DetachFromManager();

 private:
  BulletManager* manager_;
  std::vector<GeometryPart> parts_;
  std::unique_ptr<btCompoundShape> compound_;
  std::vector<uint32_t> compoundLayers_;
};

// Fire geometry: the parts grouped by the skeleton bone that moves them.
class FireGeometry final : public BulletObjectGeometry {
 public:
  static const TypeInfo kTypeInfo;

  struct BoneBucket {
    int32_t bone = -1;
    std::vector<int32_t> parts;
  };

  FireGeometry(BulletManager& manager, std::string_view name, const Vector3& centre)
      : BulletObjectGeometry(manager, name, centre) {}

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BulletObjectGeometry::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "FireGeometry"; }

  // The part joins the bucket of its bone (-1 for none, also listed among
  // the unboned parts).
  void AddPart(GeometryPart part, int32_t bone);
  // Sorted by bone.
  const std::vector<BoneBucket>& Buckets() const { return buckets_; }
  const std::vector<int32_t>& UnbonedParts() const { return unboned_; }
  bool HasUnbonedParts() const { return hasUnboned_; }

 private:
  std::vector<BoneBucket> buckets_;
  std::vector<int32_t> unboned_;
  bool hasUnboned_ = false;
};

}  // namespace zrn
