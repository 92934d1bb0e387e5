/*
 * Exercises decal creation from the caller's side: a request names an entity, the entity's visual
 * object lays the decal on its triangles, and the result is filed in the world and in the visual
 * object's group. Tests read the projectors the visual recorded to see whether and how it was
 * asked. Landmark decals, started afresh or from a previous one and later finalized, have their
 * own tests. A decal pushed out by the limit or left by its entity is only marked deleted, and its
 * record stays readable until a world step sweeps it.
 */
#include "src/base_world/decals/decal_creation.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/base_world/base_world.h"
#include "tests/src/base_world/decals/decal_fixtures.h"
#include "tests/src/base_world/support/placed_entity.h"

namespace zrn {
namespace decal_creation_test {

using test::PlacedEntity;
using test::TestMaterial;
using test::TriangleVisual;

// An entity showing a triangle visual whose two triangles form a square on
// the ground (y = 0) facing up, 4 m across around its own origin.
class TriangleResource final : public VisualResource {
 public:
  std::unique_ptr<VisualObject> CreateVisualObject(Entity&, const char*) override {
    auto visual = std::make_unique<TriangleVisual>();
    // The corner order decides the facing: (0, 0, 4) cross (4, 0, 4) is (0, 16, 0), whose dot
    // product with a downward direction is -16, so TriangleVisual keeps the triangle. Swapping two
    // corners would make it back-facing, and it would be passed over.
    visual->AddTriangle({-2, 0, -2}, {-2, 0, 2}, {2, 0, 2});
    visual->AddTriangle({-2, 0, -2}, {2, 0, 2}, {2, 0, -2});
    made = visual.get();
    return visual;
  }
  TriangleVisual* made = nullptr;
};

class DecalCreationTest : public test::DecalFixture {
 protected:
  // Decals go first, while the visual objects holding their groups still exist; then the entities
  // leave the world before entities_ is destroyed. An entity that was never added is skipped by
  // the World() check.
  ~DecalCreationTest() override {
    ClearWorldDecals(world_);
    for (auto& entity : entities_)
      if (entity->World() == &world_) world_.RemoveEntity(*entity);
  }

  PlacedEntity& Shown(TriangleVisual** visual = nullptr) {
    entities_.push_back(std::make_unique<PlacedEntity>());
    PlacedEntity& entity = *entities_.back();
    world_.AddEntity(entity, {});
    entity.SetVisualObject(&resource_, "");
    if (visual != nullptr) *visual = resource_.made;
    return entity;
  }

  // Projects straight down from half a metre above the ground with size 1, well inside the 4 m
  // square. The lifetime is 30 and no flags are set.
  Decal* Make(Entity& entity, Material* material = TestMaterial(0)) {
    return CreateDecal(world_, entity, {0.5f, 0.5f, 0}, {0, -1, 0}, 0, 1, 2, *material, 30, 0);
  }

  TriangleResource resource_;
  std::vector<std::unique_ptr<PlacedEntity>> entities_;
};

TEST_F(DecalCreationTest, EveryMissingPieceAnswersNull) {
  TriangleVisual* visual = nullptr;
  PlacedEntity& shown = Shown(&visual);
  entities_.push_back(std::make_unique<PlacedEntity>());
  PlacedEntity& bare = *entities_.back();

  EXPECT_EQ(Make(bare), nullptr) << "no visual object";
  visual->takesDecals = false;
  EXPECT_EQ(Make(shown), nullptr) << "a visual object that takes no decals";
  visual->takesDecals = true;
  // Both sets are needed: unloaded makes IsLoaded answer false, and unloadable makes the Load that
  // follows fail.
  materials_.unloaded.insert(TestMaterial(1));
  materials_.unloadable.insert(TestMaterial(1));
  EXPECT_EQ(Make(shown, TestMaterial(1)), nullptr) << "a material that does not load";
  EXPECT_EQ(CreateDecal(world_, shown, {0, 1, 0}, {0, -1, 0}, 0, 0, 2, *TestMaterial(0), 30, 0),
            nullptr)
      << "no size";
  EXPECT_EQ(CreateDecal(world_, shown, {0, 1, 0}, {0, -1, 0}, std::nanf(""), 1, 2, *TestMaterial(0),
                        30, 0),
            nullptr)
      << "a broken angle";
  // TriangleVisual stores a projector for each call it gets, so an empty list shows that the
  // refusals above came before it was reached.
  EXPECT_TRUE(visual->projectors.empty()) << "the visual object was never asked";
  // Has to come last, since without a manager the requests above would be null for this reason
  // instead.
  manager_.reset();
  EXPECT_EQ(Make(shown), nullptr) << "no decal manager";
}

TEST_F(DecalCreationTest, AMaterialNotLoadedIsLoadedFirst) {
  PlacedEntity& shown = Shown();
  materials_.unloaded.insert(TestMaterial(2));
  EXPECT_NE(Make(shown, TestMaterial(2)), nullptr);
  EXPECT_TRUE(materials_.unloaded.empty());
}

TEST_F(DecalCreationTest, TheDecalIsLaidInTheEntitysSpaceAndFiledInTheWorld) {
  TriangleVisual* visual = nullptr;
  PlacedEntity& shown = Shown(&visual);
  shown.SetWorldOrigin({10, 0, 0});
  // The point is given in world space: 10.5 minus the entity's origin at 10 leaves the 0.5 checked
  // on the projector.
  Decal* const decal =
      CreateDecal(world_, shown, {10.5f, 0.5f, 0}, {0, -1, 0}, 0, 1, 2, *TestMaterial(0), 30, 0x1);
  ASSERT_NE(decal, nullptr);
  ASSERT_EQ(visual->projectors.size(), 1u);
  const DecalProjector& projector = visual->projectors[0];
  EXPECT_EQ(projector.position, (Vector3{0.5f, 0.5f, 0})) << "in the entity's own space";
  EXPECT_EQ(projector.planeCount, 6u);
  EXPECT_EQ(projector.entity, &shown);
  EXPECT_EQ(decal->Kind(), DecalKind::kStatic);
  EXPECT_EQ(decal->lifetime, 30.0f);
  EXPECT_EQ(decal->flags & DecalFlags::kKeep, 0x1u);
  // The keep flag alone does not make a decal permanent; a lifetime of 30 still lets it expire.
  EXPECT_FALSE(decal->IsPermanent()) << "it has a lifetime";
  EXPECT_TRUE(world_.OwnsDecal(decal));
  EXPECT_EQ(visual->group.Count(), 1u);
  EXPECT_GT(static_cast<StaticDecal*>(decal)->indices.size(), 0u);
  for (const DecalVertex& vertex : static_cast<StaticDecal*>(decal)->vertices) {
    EXPECT_GE(vertex.u, -1e-4f);
    EXPECT_LE(vertex.u, 1 + 1e-4f);
  }

  RemoveDecal(world_, *decal);
  EXPECT_FALSE(world_.OwnsDecal(decal));
  EXPECT_EQ(visual->group.Count(), 0u) << "released decals leave their group";
  EXPECT_EQ(materials_.UsesOf(0), 0);
}

TEST_F(DecalCreationTest, AChildWhoseBoxTheProjectorMeetsTakesTheDecalFirst) {
  TriangleVisual* parentVisual = nullptr;
  TriangleVisual* farVisual = nullptr;
  TriangleVisual* nearVisual = nullptr;
  PlacedEntity& parent = Shown(&parentVisual);
  PlacedEntity& farChild = Shown(&farVisual);
  PlacedEntity& nearChild = Shown(&nearVisual);
  // The projector sits near the origin with size 1, so a box starting at 50 is out of its reach
  // while one from -3 to 3 is not.
  farVisual->bounds = {{50, -1, 50}, {60, 1, 60}};
  nearVisual->bounds = {{-3, -1, -3}, {3, 1, 3}};
  ASSERT_TRUE(Entity::AddChild(parent, farChild, 0));
  ASSERT_TRUE(Entity::AddChild(parent, nearChild, 0));
  Decal* const decal = Make(parent);
  ASSERT_NE(decal, nullptr);
  EXPECT_TRUE(farVisual->projectors.empty()) << "its box is out of reach";
  EXPECT_EQ(nearVisual->projectors.size(), 1u);
  EXPECT_TRUE(parentVisual->projectors.empty()) << "the child's decal is the answer";
  EXPECT_EQ(decal->owner, &nearChild);
  parent.DetachHierarchy();
}

TEST_F(DecalCreationTest, ASkinnedObjectGivesADynamicDecalUnderItsLimitOfEight) {
  TriangleVisual* visual = nullptr;
  PlacedEntity& shown = Shown(&visual);
  visual->skinned = true;
  std::vector<Decal*> made;
  // TriangleVisual files skinned decals with a limit of 8. All nine share place and material, yet
  // just one is removed: the ninth filing takes out the first and leaves 8 in the group.
  for (int n = 0; n < 9; ++n) made.push_back(Make(shown));
  for (Decal* decal : made) ASSERT_NE(decal, nullptr);
  EXPECT_EQ(made[0]->Kind(), DecalKind::kDynamic);
  EXPECT_TRUE(made[0]->IsDeleted()) << "the ninth pushed the oldest out";
  EXPECT_FALSE(made[1]->IsDeleted());
  EXPECT_EQ(visual->group.Count(), 8u);
  // From here on made[0] may already be back in the pool, so it is used only as an address.
  world_.Step(0.01, 10);
  EXPECT_FALSE(world_.OwnsDecal(made[0])) << "the sweep released it";
  EXPECT_EQ(world_.Decals().size(), 8u);
}

TEST_F(DecalCreationTest, LandmarksStartFreshAndAFailedContinuationGivesItsRecordBack) {
  PlacedEntity& wheel = Shown();
  wheel.SetWorldOrigin({1, 2, 3});
  LandMarkDecal* const first = CreateLandMarkDecal(world_, wheel, 0.5f, 40, *TestMaterial(0), nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(world_.OwnsDecal(first));
  EXPECT_EQ(first->size, 0.5f);
  EXPECT_EQ(first->lifetime, 40.0f);
  EXPECT_EQ(first->trailValue, 0.0f);
  EXPECT_EQ(GetLastLandMarkPoint(*first), (Vector3{1, 2, 3})) << "the owner's transform";
  EXPECT_GT(first->box.mins[0], first->box.maxs[0]);

  LandMarkDecal* const second = CreateLandMarkDecal(world_, wheel, 0.5f, 40, *TestMaterial(0), first);
  ASSERT_NE(second, nullptr) << "a previous landmark without points starts a fresh one";

  // Written by hand to make first look like a track under way; with a pointCount of 0 it would
  // again lead to a fresh start, as it did for second.
  first->pointCount = 1;
  first->trailValue = 10;
  // The count can rise by one because no landmark is pooled yet: the failed call makes a new
  // record and then pools it. A record taken from the pool and put back would leave the count
  // unchanged.
  const uint32_t pooled = manager_->PoolCount(DecalKind::kLandMark);
  EXPECT_EQ(CreateLandMarkDecal(world_, wheel, 0.5f, 40, *TestMaterial(0), first), nullptr);
  EXPECT_EQ(manager_->PoolCount(DecalKind::kLandMark), pooled + 1) << "the record went back";
  EXPECT_EQ(world_.Decals().size(), 2u);
}

TEST_F(DecalCreationTest, FinalizingReleasesAnEmptyLandmarkAndClosesOneWithPoints) {
  PlacedEntity& wheel = Shown();
  LandMarkDecal* const empty = CreateLandMarkDecal(world_, wheel, 1, 40, *TestMaterial(0), nullptr);
  EXPECT_FALSE(FinalizeLandMarkDecal(world_, *empty, true));
  EXPECT_FALSE(world_.OwnsDecal(empty));

  LandMarkDecal* const track = CreateLandMarkDecal(world_, wheel, 1, 40, *TestMaterial(0), nullptr);
  track->points[0].position = {1, 0, 0};
  track->points[1].position = {2, 0, 5};
  track->pointCount = 2;
  track->renderHandles[0] = 4;
  EXPECT_TRUE(FinalizeLandMarkDecal(world_, *track, true));
  EXPECT_TRUE(track->IsBuilt());
  EXPECT_EQ(track->renderHandles[0], -1);
  EXPECT_EQ(GetLastLandMarkPoint(*track), (Vector3{2, 0, 5}));

  LandMarkState state;
  ASSERT_TRUE(world_.LandMark(track, state));
  EXPECT_TRUE(state.finalized);
  EXPECT_EQ(state.entity, &wheel);
  EXPECT_EQ(state.lastPoint[2], 5.0f);
}

TEST_F(DecalCreationTest, AnEntityThatLeavesTheWorldLeavesNoDecalPointingAtIt) {
  PlacedEntity& wheel = Shown();
  LandMarkDecal* const track = CreateLandMarkDecal(world_, wheel, 1, 40, *TestMaterial(0), nullptr);
  world_.RemoveEntity(wheel);
  // No step has run since the entity left, so the track is marked but still listed, and LandMark
  // can answer with a null entity.
  EXPECT_EQ(track->owner, nullptr);
  EXPECT_TRUE(track->IsDeleted());
  LandMarkState state;
  ASSERT_TRUE(world_.LandMark(track, state));
  EXPECT_EQ(state.entity, nullptr);
}

TEST_F(DecalCreationTest, TheWorldsDecalOperationsReachTheDecalsOfThisWorldOnly) {
  PlacedEntity& shown = Shown();
  const float origin[3] = {0.5f, 0.5f, 0};
  const float direction[3] = {0, -1, 0};
  Decal* const decal = world_.CreateDecal(shown, origin, direction, 1, 0, 30, *TestMaterial(0), 0x1, 0);
  ASSERT_NE(decal, nullptr);
  test::TestWorld other;
  EXPECT_FALSE(other.OwnsDecal(decal));
  other.RemoveDecal(decal);
  EXPECT_TRUE(world_.OwnsDecal(decal)) << "another world cannot remove it";
  LandMarkState state;
  EXPECT_FALSE(world_.LandMark(decal, state)) << "not a landmark";
  world_.RemoveDecal(decal);
  EXPECT_FALSE(world_.OwnsDecal(decal));
}

}  // namespace decal_creation_test
}  // namespace zrn
