#pragma once
// What the decal tests stand on: materials that count their uses and give
// a fixed draw distance, a mesh-like visual object made of triangles that
// lays decals as the mesh side does, and a fixture that installs a decal
// manager and the materials and clears the world's decals at its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include "src/base_world/decals/decal.h"
#include "src/base_world/decals/decal_filing.h"
#include "src/base_world/decals/decal_manager.h"
#include "src/base_world/decals/decal_materials.h"
#include "src/base_world/decals/decal_projector.h"
#include "src/base_world/visual_object.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn::test {

// Materials are only ever addressed; these stand for distinct ones.
inline Material* TestMaterial(int n) {
  static char materials[8];
  return reinterpret_cast<Material*>(&materials[n]);
}

class CountingMaterials final : public DecalMaterials {
 public:
  void AddUse(Material& material) override { ++uses[&material]; }
  void ReleaseUse(Material& material) override { --uses[&material]; }
  float DrawDistance(const Material&) const override { return drawDistance; }
  uint8_t SortByte(const Material&) const override { return 7; }
  bool IsLoaded(const Material& material) const override {
    return unloaded.count(const_cast<Material*>(&material)) == 0;
  }
  bool Load(Material& material) override {
    if (unloadable.count(&material) != 0) return false;
    unloaded.erase(&material);
    return true;
  }
  int UsesOf(int n) const {
    const auto found = uses.find(TestMaterial(n));
    return found != uses.end() ? found->second : 0;
  }

  std::map<Material*, int> uses;
  std::set<Material*> unloaded;
  std::set<Material*> unloadable;
  float drawDistance = 50;
};

// Triangles in the object's own space. Decals are laid as the mesh side
// lays them: back-facing triangles and those wholly outside the
// projector's box are passed over, a rigid object clips (a static decal,
// limit 64), a skinned one keeps touching triangles whole (a dynamic decal,
// limit 8); the decal is filed in the object's group in its owner's world.
class TriangleVisual final : public VisualObject {
 public:
  int32_t Animate(float, int32_t, float (*)[3]) override { return 0; }
  Bounds LocalBounds() const override { return bounds; }
  uint32_t CameraMask() const override { return 0; }
  void SetCameraMask(uint32_t) override {}
  bool TraceLine(MTrace&) override { return false; }
  const char* ResourceName() const override { return "triangles"; }
  bool TakesDecals() const override { return takesDecals; }
  Decal* CreateDecal(DecalProjector& projector, Entity& owner) override;

  void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    const auto base = static_cast<uint16_t>(points.size());
    points.insert(points.end(), {a, b, c});
    triangles.push_back({base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
  }

  std::vector<Vector3> points;
  std::vector<std::array<uint16_t, 3>> triangles;
  Bounds bounds{{-100, -100, -100}, {100, 100, 100}};
  bool takesDecals = true;
  bool skinned = false;
  DecalGroup group;
  // What the last request carried.
  std::vector<DecalProjector> projectors;
};

inline Decal* TriangleVisual::CreateDecal(DecalProjector& projector, Entity& owner) {
  projectors.push_back(projector);
  const Bounds box = GetProjectorBounds(projector);
  DecalBuildBuffer buffer;
  for (const auto& triangle : triangles) {
    const Vector3 corner[3] = {points[triangle[0]], points[triangle[1]], points[triangle[2]]};
    if ((corner[1] - corner[0]).Cross(corner[2] - corner[0]).Dot(projector.direction) > -0.0001f)
      continue;
    bool outside = false;
    for (int axis = 0; axis < 3 && !outside; ++axis) {
      outside = std::all_of(std::begin(corner), std::end(corner),
                            [&](const Vector3& p) { return p[axis] < box.mins[axis]; }) ||
                std::all_of(std::begin(corner), std::end(corner),
                            [&](const Vector3& p) { return p[axis] > box.maxs[axis]; });
    }
    if (outside) continue;
    if (skinned)
      AddTouchingTriangle(buffer, projector, corner, triangle.data(), 3);
    else
      AddClippedPolygon(buffer, projector, corner, 3);
  }
  Decal* const made = skinned ? static_cast<Decal*>(MakeDynamicDecal(buffer, projector))
                              : static_cast<Decal*>(MakeStaticDecal(buffer, projector));
  if (made != nullptr && owner.World() != nullptr)
    FileDecal(*made, *owner.World(), group, skinned ? 8 : 64);
  return made;
}

class DecalFixture : public ::testing::Test {
 protected:
  DecalFixture() { previous_ = InstallDecalMaterials(&materials_); }
  ~DecalFixture() override {
    // The decals go before the materials they hold uses of.
    ClearWorldDecals(world_);
    manager_.reset();
    InstallDecalMaterials(previous_);
  }

  // A static decal made built at centre, as a mesh would leave it.
  StaticDecal& NewStatic(const Vector3& centre, int material = 0, float size = 1) {
    auto* const decal = static_cast<StaticDecal*>(
        manager_->Acquire(0, TestMaterial(material), nullptr, 0, 4, 6));
    decal->centre = centre;
    decal->size = size;
    decal->flags |= DecalFlags::kBuilt;
    return *decal;
  }

  CountingMaterials materials_;
  DecalMaterials* previous_ = nullptr;
  std::unique_ptr<DecalManager> manager_ = std::make_unique<DecalManager>();
  TestWorld world_;
};

}  // namespace zrn::test
