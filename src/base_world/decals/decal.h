#pragma once
// The decal records: a textured patch laid on the surface of an entity's
// visual object. A static decal keeps its own clipped vertices, a dynamic
// decal names vertices of the (skinned) mesh it follows, and a landmark
// decal is a track drawn point by point. Records are recycled through the
// decal manager (decal_manager.h); while out of its pools a decal belongs
// to the group and the world list it is filed in.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "src/base_world/bounds.h"

namespace zrn {

class DecalGroup;
class Entity;
class Material;

enum class DecalKind : int32_t { kStatic = 0, kDynamic = 1, kLandMark = 2 };

struct DecalFlags {
  // From the creation flags: with a lifetime not above 0 the decal stays
  // until it is removed.
  static constexpr uint32_t kKeep = 0x1;
  // Its geometry is complete.
  static constexpr uint32_t kBuilt = 0x2;
  static constexpr uint32_t kDeleted = 0x80000000;
};

class Decal {
 public:
  static constexpr float kDefaultLifetime = 60.0f;

  virtual ~Decal() = default;
  Decal(const Decal&) = delete;
  Decal& operator=(const Decal&) = delete;

  // A fresh start for a new use: flags, owner and a use of material (the
  // old material's use is given back); no group, parent or links.
  virtual void Init(Material* newMaterial, Entity* newOwner, uint32_t newFlags);

  DecalKind Kind() const { return kind_; }
  bool IsDeleted() const { return (flags & DecalFlags::kDeleted) != 0; }
  bool IsBuilt() const { return (flags & DecalFlags::kBuilt) != 0; }
  // Kept in the world's permanent list, out of reach of group limits and
  // of the lifetime sweep.
  bool IsPermanent() const { return (flags & DecalFlags::kKeep) != 0 && lifetime <= 0; }
  // The decal, or its parent when it is a child, is marked deleted.
  void MarkDeleted();

  // Links of the group list the decal is filed in.
  Decal* next = nullptr;
  Decal* prev = nullptr;
  DecalGroup* group = nullptr;
  Decal* parent = nullptr;
  // Sorted by address, without duplicates.
  std::vector<Decal*> children;
  Entity* owner = nullptr;
  // One use of it is held while set.
  Material* material = nullptr;
  uint32_t flags = 0;
  float size = 0;
  float lifetime = kDefaultLifetime;
  float fadeTime = 2.0f;
  float fade = 1.0f;
  // The bounding sphere, in the space of the entity the decal lies on.
  float radius = 0;
  Vector3 centre;
  // World time when it went into the world's lists.
  double filedAt = 0;

 protected:
  explicit Decal(DecalKind kind) : kind_(kind) {}

 private:
  const DecalKind kind_;
};

struct DecalVertex {
  Vector3 position;
  float u = 0;
  float v = 0;
};

class StaticDecal : public Decal {
 public:
  StaticDecal(uint32_t vertexRoom, uint32_t indexRoom) : StaticDecal(DecalKind::kStatic, vertexRoom, indexRoom) {}
  void Init(Material* newMaterial, Entity* newOwner, uint32_t newFlags) override;

  uint32_t VertexCapacity() const { return vertexCapacity_; }
  uint32_t IndexCapacity() const { return indexCapacity_; }

  int32_t renderHandles[3] = {-1, -1, -1};
  uint32_t renderFlags = 0;
  // At most VertexCapacity() and IndexCapacity() of them.
  std::vector<DecalVertex> vertices;
  std::vector<uint16_t> indices;
  // Tangent, bitangent and normal, each normalised.
  Vector3 tangentFrame[3];

 protected:
  StaticDecal(DecalKind kind, uint32_t vertexRoom, uint32_t indexRoom);

 private:
  uint32_t vertexCapacity_;
  uint32_t indexCapacity_;
};

// A vertex of the mesh the decal follows, with the decal's texture
// coordinates.
struct DynamicDecalVertex {
  uint16_t meshIndex = 0;
  float u = 0;
  float v = 0;
};

class DynamicDecal final : public Decal {
 public:
  explicit DynamicDecal(uint32_t vertexRoom);
  void Init(Material* newMaterial, Entity* newOwner, uint32_t newFlags) override;

  uint32_t VertexCapacity() const { return vertexCapacity_; }

  // At most VertexCapacity() of them.
  std::vector<DynamicDecalVertex> vertices;

 private:
  uint32_t vertexCapacity_;
};

// One point of a track.
struct LandMarkPoint {
  Vector3 position;
  Vector3 normal;
  float alpha = 0;
};

class LandMarkDecal final : public StaticDecal {
 public:
  static constexpr uint32_t kPoints = 200;

  LandMarkDecal();
  void Init(Material* newMaterial, Entity* newOwner, uint32_t newFlags) override;
  // Minimum +3.4028235e38, maximum -3.4028235e38.
  void SetBoxEmpty();

  LandMarkPoint points[kPoints];
  uint32_t pointCount = 0;
  Bounds box;
  // The last point, in the owner's space.
  Vector3 lastPoint;
  Vector3 direction;
  // The running value of the trail's texture, and what each point adds.
  float trailValue = 0;
  float trailStep = 0;
  // Set while the trail is being extended.
  bool extending = false;
};

}  // namespace zrn
