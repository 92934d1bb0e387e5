#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/plain_static_object.h"
#include "landscape/visibility.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "tests/landscape/landscape_fixture.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "tools/model_builder/model_builder.h"

namespace {

// A World whose view settings see ground clutter and whose smoke is a list.
class SmokyWorld final : public LandscapeWorld {
 public:
  bool Exists() const override { return true; }
  float TerrainGrid() const override { return terrainGrid; }
  void ForEachCloudlet(const std::function<void(const Cloudlet&)>& visit) const override {
    for (const Cloudlet& cloudlet : cloudlets) visit(cloudlet);
  }
  float terrainGrid = 12.5f;
  std::vector<Cloudlet> cloudlets;
};

// A surface a shot goes through at the factor per metre.
class ShotSurface final : public Texture {
 public:
  explicit ShotSurface(float penetration) : Texture("shot_surface") { info_.penetrationFactor = penetration; }
  const SurfaceInfo* Surface() const override { return &info_; }

 private:
  SurfaceInfo info_;
};

// A wall whose densities a test sets, and that counts the line tests it
// is asked.
class SightWall final : public PlainStaticObject {
 public:
  SightWall(LODShape* shape, const Vector3& position) : PlainStaticObject(shape, {}) {
    Matrix4 at;
    at.SetIdentity();
    at.SetTranslation(position);
    SetTransform(at);
  }
  void IntersectLine(const ObjectVisualState& state, CollisionBuffer& result, const Vector3& start, const Vector3& end,
                     float radius, IntersectionLevel level, uint32_t flags,
                     IntersectionCallback* callback) const override {
    ++asked;
    PlainStaticObject::IntersectLine(state, result, start, end, radius, level, flags, callback);
  }
  float ViewDensity(int32_t) const override { return viewDensity; }
  float FireDensity() const override { return fireDensity; }
  float viewDensity = -100.0f;
  float fireDensity = 0.0f;
  mutable int asked = 0;
};

// A wall 0.5 m thick across x = 30, 4 m high, in each geometry kind.
Ref<LODShape> WallModel() {
  std::string levels;
  for (const char* level : {"geometry", "firegeometry", "viewgeometry"}) {
    if (!levels.empty()) levels += ", ";
    levels += std::string(R"({"resolution": ")") + level +
              R"(", "boxes": [{"min": [-0.25, 0, -5], "max": [0.25, 4, 5], "selection": "component01"}]})";
  }
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(R"({"levels": [)" + levels + "]}", "sight_wall", error);
  EXPECT_TRUE(model) << error;
  return model;
}

class VisibilityTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    previous_ = InstallLandscapeWorld(&world_);
    landscape_ = &NewLandscape();
    // Eight land cells of 64 m over terrain cells of 1 m, flat at 0.
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 512, 512, 64.0f));
  }
  void TearDown() override {
    for (const Ref<Object>& object : held_) landscape_->RemoveObject(*object);
    held_.clear();
    LandscapeFixture::TearDown();
    InstallLandscapeWorld(previous_);
  }
  Ref<SightWall> Wall(const Vector3& position) {
    if (!wallModel_) wallModel_ = WallModel();
    Ref<SightWall> wall(new SightWall(wallModel_.Get(), position));
    landscape_->AddObject(*wall, nullptr, nullptr, false);
    held_.push_back(Ref<Object>(wall.Get()));
    return wall;
  }
  // Clutter of density 1 on the terrain points x0 to x1 of the rows 9 and
  // 10 (the line below runs along z = 9.5).
  void Clutter(int x0, int x1) {
    for (int x = x0; x <= x1; ++x) {
      for (int z = 9; z <= 10; ++z) landscape_->_clutterMask(x, z) = 100;
    }
  }
  float Look(IntersectionLevel kind, bool smoke = false, float height = 1.0f) {
    return landscape_->Visible(0.0f, {5.0f, height, 9.5f}, {55.0f, height, 9.5f}, 0.5f, nullptr, nullptr, kind,
                               smoke);
  }

  SmokyWorld world_;
  LandscapeWorld* previous_ = nullptr;
  Landscape* landscape_ = nullptr;
  Ref<LODShape> wallModel_;
  std::vector<Ref<Object>> held_;
};

TEST_F(VisibilityTest, EqualPointsAreVisibleAndOpenGroundHidesNothing) {
  EXPECT_EQ(landscape_->Visible(0.0f, {5, 1, 5}, {5, 1, 5}, 0.0f, nullptr, nullptr, IntersectionLevel::View, true),
            1.0f);
  EXPECT_FLOAT_EQ(Look(IntersectionLevel::View), 1.0f);
  EXPECT_FLOAT_EQ(Look(IntersectionLevel::Fire), 1.0f);
}

TEST_F(VisibilityTest, AHugeTargetOrEndsThatAreNoNumbersAreAnswered) {
  // A target far larger than the world: nothing hides it, and its band of
  // cells is the grid at most.
  EXPECT_FLOAT_EQ(landscape_->Visible(0.0f, {5, 1, 9.5f}, {55, 1, 9.5f}, 1e30f, nullptr, nullptr,
                                      IntersectionLevel::View, false),
                  1.0f);
  EXPECT_EQ(landscape_->Visible(0.0f, {5, 1, 9.5f}, {std::nanf(""), 1, 9.5f}, 1.0f, nullptr, nullptr,
                                IntersectionLevel::View, false),
            0.0f);
  EXPECT_EQ(landscape_->Visible(0.0f, {5, 1, 9.5f}, {55, 1, 9.5f}, std::nanf(""), nullptr, nullptr,
                                IntersectionLevel::Fire, false),
            0.0f);
}

TEST_F(VisibilityTest, ARidgeAboveTheTargetsAngularSizeHidesItBeforeAnyObjectIsAsked) {
  const Ref<SightWall> wall = Wall({30.0f, 0.0f, 9.5f});
  wall->viewDensity = -0.1f;
  // A ridge 3 m high across x = 20..22, the line at 1 m.
  for (int x = 20; x <= 22; ++x) {
    for (int z = 0; z < 512; ++z) landscape_->GetScenery().SetHeight(x, z, 3.0f);
  }
  EXPECT_EQ(Look(IntersectionLevel::View), 0.0f);
  EXPECT_EQ(Look(IntersectionLevel::IFire), 0.0f);
  EXPECT_EQ(wall->asked, 0);
  // A lower ridge takes part of the target: less than 1, more than 0.
  for (int x = 20; x <= 22; ++x) {
    for (int z = 0; z < 512; ++z) landscape_->GetScenery().SetHeight(x, z, 0.9f);
  }
  const float partly = Look(IntersectionLevel::IFire);
  EXPECT_GT(partly, 0.0f);
  EXPECT_LT(partly, 1.0f);
}

TEST_F(VisibilityTest, ClutterOverFourMetresOfTheLineKeepsExpMinusOneForEyesOnly) {
  // Full density on points 20 to 23: the 2 m layer stands above the line
  // (at 1 m) from 19.5 to 23.5.
  Clutter(20, 23);
  EXPECT_NEAR(Look(IntersectionLevel::View), std::exp(-1.0f), 1e-4f);
  EXPECT_FLOAT_EQ(Look(IntersectionLevel::Fire), 1.0f);
  // Above the layer it is not met.
  EXPECT_FLOAT_EQ(Look(IntersectionLevel::View, false, 2.5f), 1.0f);
  // The view settings' grid decides whether clutter is seen at all.
  world_.terrainGrid = 50.0f;
  EXPECT_FLOAT_EQ(Look(IntersectionLevel::View), 1.0f);
}

TEST_F(VisibilityTest, ClutterLeavingLessThanOneTwentiethHidesTheTargetWithoutTheObjectPass) {
  const Ref<SightWall> wall = Wall({45.0f, 0.0f, 9.5f});
  // 13 m in the layer: exp(-3.25) is below 0.05.
  Clutter(20, 32);
  EXPECT_EQ(Look(IntersectionLevel::View), 0.0f);
  EXPECT_EQ(wall->asked, 0);
  // 11 m: exp(-2.75) is kept, and the wall (clear to the eye) is asked.
  landscape_->ResetClutterMask();
  Clutter(20, 30);
  wall->viewDensity = 0.0f;
  EXPECT_NEAR(Look(IntersectionLevel::View), std::exp(-2.75f), 1e-4f);
  EXPECT_EQ(wall->asked, 1);
}

TEST_F(VisibilityTest, ACloudletCentredOnTheLineWithFullOpacityHalvesIt) {
  world_.cloudlets.push_back({{30.0f, 1.0f, 9.5f}, 3.0f, 1.0f});
  EXPECT_FLOAT_EQ(Look(IntersectionLevel::View, true), 0.5f);
  // Without the smoke flag, or for shots, smoke is not looked at.
  EXPECT_FLOAT_EQ(Look(IntersectionLevel::View, false), 1.0f);
  EXPECT_FLOAT_EQ(Look(IntersectionLevel::Fire, true), 1.0f);
  // Half way out of its radius and at half opacity: a factor of 7/8.
  world_.cloudlets[0] = {{30.0f, 2.5f, 9.5f}, 3.0f, -0.5f};
  EXPECT_FLOAT_EQ(Look(IntersectionLevel::View, true), 0.875f);
  // Enough of them hide it.
  world_.cloudlets.assign(20, {{30.0f, 1.0f, 9.5f}, 3.0f, 1.0f});
  EXPECT_EQ(Look(IntersectionLevel::View, true), 0.0f);
}

TEST_F(VisibilityTest, WallsAttenuateByTheirKindsRule) {
  const Ref<SightWall> wall = Wall({30.0f, 0.0f, 9.5f});
  ASSERT_NE(wallModel_->GetConvexComponents(wallModel_->fireGeometryLevel), nullptr);
  // Fire: a part without a penetration factor stops the shot.
  EXPECT_EQ(Look(IntersectionLevel::Fire), 0.0f);
  EXPECT_EQ(wall->asked, 1);
  ConvexComponent& part = *(*wallModel_->GetConvexComponents(wallModel_->fireGeometryLevel))[0];
  part.texture = new ShotSurface(10.0f);
  EXPECT_FLOAT_EQ(Look(IntersectionLevel::Fire), 1.0f);
  part.texture = new ShotSurface(500.0f);
  EXPECT_EQ(Look(IntersectionLevel::Fire), 0.0f) << "0.5 m at 500 reaches 200";
  // Indirect fire: exp(-density x length through the wall).
  wall->fireDensity = 2.0f;
  EXPECT_NEAR(Look(IntersectionLevel::IFire), std::exp(-1.0f), 1e-4f);
  // Eyes: exp(density x length), an opaque density hides it.
  wall->viewDensity = -1.0f;
  EXPECT_NEAR(Look(IntersectionLevel::View), std::exp(-0.5f), 1e-4f);
  wall->viewDensity = -9.0f;
  EXPECT_EQ(Look(IntersectionLevel::View), 0.0f);
  // The viewer and the target are never in the way.
  EXPECT_FLOAT_EQ(landscape_->Visible(0.0f, {5.0f, 1.0f, 9.5f}, {55.0f, 1.0f, 9.5f}, 0.5f, wall.Get(), nullptr,
                                      IntersectionLevel::View, false),
                  1.0f);
}

TEST(TerrainRiseAboveRay, MeasuresTheEndsAndTheDiagonalAndTheLengthBelow) {
  // A cell of 1 m whose far corner is raised: the upper triangle rises.
  CellCorners corners;
  corners.h11 = 2.0f;
  float inside = -1.0f;
  // Along the cell's diagonal from (0, 0.5, 0) to (1, 0.5, 1): below the
  // surface past the diagonal crossing where the height is 0.
  const Vector3 direction = Vector3(1.0f, 0.0f, 1.0f) * (1.0f / std::sqrt(2.0f));
  const float rise =
      TerrainRiseAboveRay({0.0f, 0.5f, 0.0f}, direction, 0.0f, std::sqrt(2.0f), 0, 0, 1.0f, corners, &inside);
  EXPECT_NEAR(rise, 1.5f / std::sqrt(2.0f), 1e-4f);
  // From the crossing the surface goes from 0 to 2, the ray is at 0.5:
  // below over the last three quarters of that half.
  EXPECT_NEAR(inside, 0.75f * std::sqrt(2.0f) / 2.0f, 1e-4f);
  // Every corner below the ray: nothing.
  EXPECT_EQ(TerrainRiseAboveRay({0.0f, 3.0f, 0.0f}, direction, 0.0f, 1.0f, 0, 0, 1.0f, corners, &inside), 0.0f);
  EXPECT_EQ(inside, 0.0f);
}

TEST(SegmentLengthBelowSurface, IsTheSubmergedPart) {
  EXPECT_FLOAT_EQ(SegmentLengthBelowSurface(4.0f, 1.0f, 2.0f), 4.0f);
  EXPECT_FLOAT_EQ(SegmentLengthBelowSurface(4.0f, -1.0f, -2.0f), 0.0f);
  EXPECT_FLOAT_EQ(SegmentLengthBelowSurface(4.0f, -1.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(SegmentLengthBelowSurface(4.0f, 1.0f, -3.0f), 1.0f);
}

}  // namespace
