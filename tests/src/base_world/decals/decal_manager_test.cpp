/*
 * Checks the life of a decal record: Acquire takes one from the pool of its kind or makes a new
 * one and adds a material use, and Release gives the use back and pools the record up to a limit.
 * Kinds 0, 1 and 2 give static, dynamic and landmark decals. Which manager is current matters too,
 * because ReleaseDecal works through that one and not through the manager that made the record.
 */
#include "src/base_world/decals/decal_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/src/base_world/decals/decal_fixtures.h"

namespace zrn {
namespace decal_manager_test {

using test::TestMaterial;

class DecalManagerTest : public test::DecalFixture {};

TEST_F(DecalManagerTest, ReleasedRecordsArePooledUpToThirtyTwoAndTheRestDeleted) {
  std::vector<Decal*> taken;
  // All 33 are taken before any goes back, since a release in between would let the pool serve the
  // next request and it would never fill.
  for (int n = 0; n < 33; ++n) taken.push_back(manager_->Acquire(0, TestMaterial(0), nullptr, 0, 4, 6));
  for (Decal* decal : taken) manager_->Release(decal);
  // The 33rd went (a leak would show under the address sanitizer).
  EXPECT_EQ(manager_->PoolCount(DecalKind::kStatic), 32u);
  EXPECT_EQ(manager_->PoolCount(DecalKind::kDynamic), 0u) << "each kind has its own pool";
  EXPECT_EQ(materials_.UsesOf(0), 0) << "every use was given back";
}

TEST_F(DecalManagerTest, APooledRecordServesOnlyRequestsThatFitIt) {
  Decal* const roomy = manager_->Acquire(0, TestMaterial(0), nullptr, 0, 100, 100);
  manager_->Release(roomy);
  const struct {
    const char* what;
    int32_t kind;
    uint32_t vertices;
    uint32_t indices;
    bool reused;
  } cases[] = {
      {"101 indices", 0, 90, 101, false},
      {"101 vertices", 0, 101, 10, false},
      {"another kind", 1, 10, 0, false},
      {"90 and 100", 0, 90, 100, true},
  };
  for (const auto& row : cases) {
    // Records made for earlier rows go back to the pool and are still there for later ones. In the
    // last row the one with room for 90 and 101 would fit too, so the row also relies on roomy,
    // pooled before it, being the one taken.
    Decal* const decal = manager_->Acquire(row.kind, TestMaterial(1), nullptr, 0, row.vertices, row.indices);
    ASSERT_NE(decal, nullptr) << row.what;
    EXPECT_EQ(decal == roomy, row.reused) << row.what;
    if (!row.reused && decal->Kind() == DecalKind::kStatic) {
      const auto& made = static_cast<const StaticDecal&>(*decal);
      EXPECT_EQ(made.VertexCapacity(), row.vertices) << "a new record has exactly the room asked";
      EXPECT_EQ(made.IndexCapacity(), row.indices);
    }
    manager_->Release(decal);
  }
  EXPECT_EQ(manager_->Acquire(3, TestMaterial(0), nullptr, 0, 1, 1), nullptr) << "no kind 3";
  EXPECT_EQ(manager_->Acquire(-1, TestMaterial(0), nullptr, 0, 1, 1), nullptr);
}

TEST_F(DecalManagerTest, AReusedRecordStartsAfresh) {
  auto* const first = static_cast<StaticDecal*>(manager_->Acquire(0, TestMaterial(0), nullptr, 0, 4, 6));
  first->vertices.push_back({});
  first->indices.push_back(0);
  first->flags |= DecalFlags::kBuilt | DecalFlags::kDeleted;
  first->lifetime = 5;
  first->fade = 0.25f;
  first->radius = 3;
  first->renderHandles[1] = 9;
  EXPECT_EQ(materials_.UsesOf(0), 1);
  manager_->Release(first);
  EXPECT_EQ(materials_.UsesOf(0), 0);

  // Serves as an address alone: the test compares it and must not follow it.
  Entity* const owner = reinterpret_cast<Entity*>(&materials_);
  auto* const again = static_cast<StaticDecal*>(manager_->Acquire(0, TestMaterial(1), owner, 0x1, 4, 6));
  ASSERT_EQ(again, first);
  // An exact comparison: the built and deleted bits set before the release must be gone, leaving
  // just the flag asked for.
  EXPECT_EQ(again->flags, 0x1u);
  EXPECT_EQ(again->material, TestMaterial(1));
  EXPECT_EQ(materials_.UsesOf(1), 1);
  EXPECT_EQ(again->owner, owner);
  EXPECT_EQ(again->lifetime, 60.0f);
  EXPECT_EQ(again->fade, 1.0f);
  EXPECT_EQ(again->radius, 0.0f);
  EXPECT_EQ(again->renderHandles[1], -1);
  EXPECT_TRUE(again->vertices.empty());
  EXPECT_TRUE(again->indices.empty());
  manager_->Release(again);
}

TEST_F(DecalManagerTest, ReleasingAParentReleasesItsChildrenAndLeavesTheGroup) {
  DecalGroup group;
  Decal* const parent = manager_->Acquire(0, TestMaterial(0), nullptr, 0, 4, 6);
  Decal* const child = manager_->Acquire(1, TestMaterial(0), nullptr, 0, 4, 0);
  AddChildDecal(*parent, *child);
  AddChildDecal(*parent, *child);
  EXPECT_EQ(parent->children.size(), 1u) << "a child is added once";
  group.Append(*parent);
  group.Append(*child);
  // The child must not be released separately, as that would hand the same record back twice.
  manager_->Release(parent);
  EXPECT_EQ(group.Count(), 0u);
  EXPECT_EQ(group.Oldest(), nullptr);
  EXPECT_EQ(manager_->PoolCount(DecalKind::kDynamic), 1u) << "the child went back with it";
  EXPECT_EQ(materials_.UsesOf(0), 0);
}

TEST_F(DecalManagerTest, LandmarksHaveTheirFixedRoomAndAnEmptyBox) {
  auto* const mark = static_cast<LandMarkDecal*>(manager_->Acquire(2, TestMaterial(0), nullptr, 0, 1, 1));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->VertexCapacity(), 200u);
  EXPECT_EQ(mark->IndexCapacity(), 200u);
  EXPECT_GT(mark->box.mins[0], mark->box.maxs[0]);
  manager_->Release(mark);
  // The request for 500 gets a record with room for 200, so a caller has to go by the capacity and
  // not by what it asked for.
  EXPECT_EQ(manager_->Acquire(2, TestMaterial(0), nullptr, 0, 500, 500), mark)
      << "any pooled landmark serves";
  manager_->Release(mark);
}

TEST_F(DecalManagerTest, TheLastManagerMadeOrAttachedIsCurrentUntilItGoes) {
  EXPECT_EQ(CurrentDecalManager(), manager_.get());
  {
    DecalManager second;
    EXPECT_EQ(CurrentDecalManager(), &second);
    // Attaching makes the older manager current again, so the end of second no longer clears the
    // current one.
    manager_->OnAttach();
    EXPECT_EQ(CurrentDecalManager(), manager_.get());
  }
  EXPECT_EQ(CurrentDecalManager(), manager_.get()) << "a manager that was not current leaves it";
  EXPECT_TRUE(manager_->IsKindOf(&DecalManager::Type()));
  manager_.reset();
  EXPECT_EQ(CurrentDecalManager(), nullptr);

  // Without a manager a released decal is taken apart and deleted.
  DecalManager maker;
  Decal* const decal = maker.Acquire(0, TestMaterial(2), nullptr, 0, 4, 6);
  {
    // Takes over as current and leaves none when it ends; maker does not come back by itself. The
    // release below thus bypasses maker's pool, while the material use is still given back.
    DecalManager other;
  }
  ASSERT_EQ(CurrentDecalManager(), nullptr);
  ReleaseDecal(decal);
  EXPECT_EQ(materials_.UsesOf(2), 0);
  EXPECT_EQ(maker.PoolCount(DecalKind::kStatic), 0u);
}

}  // namespace decal_manager_test
}  // namespace zrn
