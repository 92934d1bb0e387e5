// The walkable surface: roadway faces of the objects at a position against
// the terrain, water sections, the sea over low ground, the highest water
// and the roadway check.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "landscape/landscape.h"
#include "tests/landscape/roadway_fixture.h"
#include "textures/tex_material.h"

namespace roadway_surface_test {

using vorn::test::DescribedSurface;

// Checks the surface queries of a Landscape on small scenes whose heights are known in advance:
// flat, curved or low terrain with one or two objects built from a roadway quad. Each test sets up
// its scene through the base fixture, asks for the height at a point and compares the height,
// slopes, surface and object it gets back. Several outputs start from values that no query would
// return, so an output left unwritten fails its check. BridgeTest and PondTest build their scenes
// in SetUp, so that different queries can be compared over the same layout.
class RoadwaySurfaceTest : public vorn::test::RoadwayFixture {};

TEST_F(RoadwaySurfaceTest, AwayFromObjectsTheRoadIsTheTerrainWithItsSlopesAndNoObject) {
  // The rise along x is the same in each cell, 0.5 m per 10 m, but along z it grows with the row:
  // from row 4 to row 5 the height goes from 4 m to 6.25 m. A slope taken from the wrong row would
  // therefore show.
  Landscape& landscape = Terrain([](int x, int z) { return 0.5f * static_cast<float>(x) + 0.25f * z * z; });
  const Ref<LODShape> deck = QuadModel(-3, -3, 3, 3, 0, "test\\deck.p3d");
  // The deck covers 247 to 253 on both axes, far from the three points, so the landscape has an
  // object but none at a tested position.
  Place(landscape, *deck, Vector3(250, 60, 250));
  // The second point lies below the ground and the third outside the 320 m square. The terrain is
  // the answer for both, as the point's height and the border play no part in the comparison.
  const Vector3 points[] = {{33.3f, 100.0f, 47.1f}, {120.0f, -50.0f, 5.0f}, {-20.0f, 0.0f, 400.0f}};
  for (const Vector3& p : points) {
    float terrainSlopeX = 0, terrainSlopeZ = 0;
    // The three marker pointers are only compared, never dereferenced. They differ from each
    // other, so the surfaces cannot match if neither query writes its output.
    const Texture* terrainSurface = reinterpret_cast<const Texture*>(1);
    const float terrain = landscape.SurfaceYWithSlope(p.x, p.z, &terrainSlopeX, &terrainSlopeZ, &terrainSurface);
    float slopeX = -1, slopeZ = -1;
    const Texture* surface = reinterpret_cast<const Texture*>(2);
    const Object* object = reinterpret_cast<const Object*>(3);
    EXPECT_EQ(landscape.RoadSurfaceY(p, &slopeX, &slopeZ, &surface, 0, &object, nullptr), terrain);
    EXPECT_EQ(slopeX, terrainSlopeX);
    EXPECT_EQ(slopeZ, terrainSlopeZ);
    EXPECT_EQ(surface, terrainSurface);
    EXPECT_EQ(object, nullptr);
    // The form without a height must agree, and it must accept null for the outputs the caller
    // does not want.
    EXPECT_EQ(landscape.RoadSurfaceY(p.x, p.z, nullptr, nullptr, nullptr, 0, nullptr), terrain);
  }
}

// A road 5 cm above flat ground and a bridge deck 5 m above it.
class BridgeTest : public RoadwaySurfaceTest {
 protected:
  // Both models share the origin (100, 0, 100). The road covers x 90 to 110 and z 97 to 103, the
  // deck x 97 to 103 and z 88 to 112, so the two faces overlap only in the 6 m square around the
  // origin.
  void SetUp() override {
    RoadwaySurfaceTest::SetUp();
    landscape_ = &Flat(0.0f);
    road_ = QuadModel(-10, -3, 10, 3, 0.05f, "test\\road.p3d");
    deck_ = QuadModel(-3, -12, 3, 12, 5.0f, "test\\deck.p3d");
    roadObject_ = Place(*landscape_, *road_, Vector3(100, 0, 100));
    deckObject_ = Place(*landscape_, *deck_, Vector3(100, 0, 100));
  }
  Landscape* landscape_ = nullptr;
  Ref<LODShape> road_;
  Ref<LODShape> deck_;
  Ref<Object> roadObject_;
  Ref<Object> deckObject_;
};

TEST_F(BridgeTest, APointFindsTheHighestFaceAtOrBelowItsHeight) {
  struct Case {
    float y;
    float height;
    bool deck;
  };
  // The limit is inclusive: a point at exactly 5.0 still stands on the deck, while one at 4.99 is
  // under it and gets the road at 0.05.
  const Case cases[] = {{6.0f, 5.0f, true}, {5.0f, 5.0f, true}, {4.99f, 0.05f, false}, {1.0f, 0.05f, false}};
  for (const Case& c : cases) {
    const Object* object = nullptr;
    EXPECT_NEAR(landscape_->RoadSurfaceY(Vector3(101, c.y, 99), nullptr, nullptr, nullptr, 0, &object, nullptr),
                c.height, 1e-4f)
        << c.y;
    EXPECT_EQ(object, c.deck ? deckObject_.Get() : roadObject_.Get()) << c.y;
  }
  // The form without a height takes the deck whatever the point's height,
  // and the ignored object is passed over.
  EXPECT_NEAR(landscape_->RoadSurfaceY(101, 99, nullptr, nullptr, nullptr, 0, nullptr), 5.0f, 1e-4f);
  const Object* object = nullptr;
  // At a height of 6 the deck would win, so getting the road here shows that the ignored object is
  // skipped and the search goes on to the next face.
  EXPECT_NEAR(landscape_->RoadSurfaceY(Vector3(101, 6, 99), nullptr, nullptr, nullptr, 0, &object, deckObject_.Get()),
              0.05f, 1e-4f);
  EXPECT_EQ(object, roadObject_.Get());
  // Off the road but under the deck only the deck or the ground remain.
  EXPECT_NEAR(landscape_->RoadSurfaceY(Vector3(101, 1, 110), nullptr, nullptr, nullptr, 0, nullptr, nullptr), 0.0f,
              1e-6f);
}

TEST_F(BridgeTest, WithoutWaterTheFacesCountAndOverOpenTerrainThereIsNone) {
  EXPECT_NEAR(landscape_->RoadSurfaceYwoutWater(Vector3(101, 6, 99), 0.0f, 0), 5.0f, 1e-4f);
  // This query does not fall back to the terrain. With no face at the point it returns the lowest
  // finite float, which callers have to tell apart from a real height.
  EXPECT_EQ(landscape_->RoadSurfaceYwoutWater(Vector3(200, 6, 200), 0.0f, 0), -3.4028235e38f);
  const Object* object = nullptr;
  // The point is above the road but below the deck, so the deck's face does not count.
  EXPECT_NEAR(landscape_->SurfaceYwRoadwoutWater(Vector3(101, 2, 99), nullptr, nullptr, nullptr, 0, &object), 0.05f,
              1e-4f);
  EXPECT_EQ(object, roadObject_.Get());
}

TEST_F(BridgeTest, TheRoadwayCheckIgnoresADeckMoreThanOneAndAHalfMetresAbove) {
  // The check answers with the material of the face it finds. The deck's section needs one of its
  // own, or a found face could not be told from none.
  const Ref<TexMaterial> material(new TexMaterial(MaterialRequest("deck"), true));
  Shape& level = *deck_->LevelShape(deck_->roadwayLevel);
  level.Sections()[0].material = material;
  // Only the deck is handed in, so the road under the same point cannot answer in its place.
  Object* const objects[] = {deckObject_.Get()};
  // The deck is at 5 m. From 3.4 it is 1.6 m above the point and ignored, from 3.6 it is 1.4 m
  // above and counts.
  EXPECT_EQ(landscape_->CheckRoadway(objects, Vector3(101, 3.4f, 99)), nullptr);
  EXPECT_EQ(landscape_->CheckRoadway(objects, Vector3(101, 3.6f, 99)), material.Get());
  EXPECT_EQ(landscape_->CheckRoadway(objects, Vector3(101, 7.0f, 99)), material.Get());
  // At the deck's own height but 7 m past its edge at x = 103, so only the position can rule it
  // out.
  EXPECT_EQ(landscape_->CheckRoadway(objects, Vector3(110, 5.0f, 99)), nullptr);
  // A terrain-following level counts at any height.
  level.special |= 0x100;
  EXPECT_EQ(landscape_->CheckRoadway(objects, Vector3(101, -20.0f, 99)), material.Get());
}

TEST_F(RoadwaySurfaceTest, ARoadwayFaceBelowTheTerrainLosesToIt) {
  Landscape& landscape = Flat(10.0f);
  const Ref<LODShape> sunk = QuadModel(-5, -5, 5, 5, 8.0f, "test\\sunk.p3d");
  Place(landscape, *sunk, Vector3(150, 0, 150));
  // The face at 8 m is found below the point but loses to the ground at 10 m. The object then has
  // to be reset to null, not left as it was or set to the losing object.
  const Object* object = reinterpret_cast<const Object*>(1);
  EXPECT_FLOAT_EQ(landscape.RoadSurfaceY(Vector3(151, 12, 151), nullptr, nullptr, nullptr, 0, &object, nullptr),
                  10.0f);
  EXPECT_EQ(object, nullptr);
  EXPECT_FLOAT_EQ(landscape.RoadSurfaceY(151, 151, nullptr, nullptr, nullptr, 0, nullptr), 10.0f);
}

TEST_F(RoadwaySurfaceTest, ATiltedTurnedRampGivesWorldSlopesThatMatchItsHeights) {
  Landscape& landscape = Flat(0.0f);
  std::string error;
  // Rises 0.5 m per metre along the model's x.
  const Ref<LODShape> ramp = model_builder::BuildModel(
      R"({"levels": [{"resolution": "roadway", "quads": [{"corners": [[-4, 3, -4], [-4, 3, 4], [4, 7, 4], [4, 7, -4]]}]}]})",
      "test\\ramp.p3d", error);
  ASSERT_TRUE(ramp) << error;
  // The turn spreads the model's slope along x over both world axes, so slopes returned in model
  // space would not match the heights measured below.
  const Ref<Object> object = landscape.CreateObjectFromShape(Vector3(160, 0, 160), 30.0f, ramp.Get());
  // Less than a metre from the ramp's origin, so the 5 cm steps stay on the same face, and at 20 m
  // well above its highest corner at 7 m.
  const Vector3 at(160.5f, 20.0f, 160.3f);
  float slopeX = 0, slopeZ = 0;
  const float height = landscape.RoadSurfaceY(at, &slopeX, &slopeZ, nullptr, 0, nullptr, nullptr);
  const float step = 0.05f;
  const float alongX = landscape.RoadSurfaceY(at + Vector3(step, 0, 0), nullptr, nullptr, nullptr, 0, nullptr, nullptr);
  const float alongZ = landscape.RoadSurfaceY(at + Vector3(0, 0, step), nullptr, nullptr, nullptr, 0, nullptr, nullptr);
  // On a plane the height difference over the step equals the slope apart from float rounding,
  // which the division by 0.05 magnifies. The tolerance allows for that.
  EXPECT_NEAR(slopeX, (alongX - height) / step, 2e-3f);
  EXPECT_NEAR(slopeZ, (alongZ - height) / step, 2e-3f);
  // Guards against a flat result passing both checks above. A slope of 0.5 has components whose
  // absolute values add up to at least 0.5 whatever the turn.
  EXPECT_GT(std::fabs(slopeX) + std::fabs(slopeZ), 0.4f);
}

// A pond whose water lies 3 m above the sea over ground 2 m below it.
class PondTest : public RoadwaySurfaceTest {
 protected:
  // The pond covers 192 to 208 on both axes, with its face at 3 m, the ground at -2 m and the sea
  // at 0.
  void SetUp() override {
    RoadwaySurfaceTest::SetUp();
    landscape_ = &Flat(-2.0f);
    pond_ = QuadModel(-8, -8, 8, 8, 3.0f, "test\\pond.p3d");
    SetRoadwaySurface(*pond_, water_.Get());
    pondObject_ = Place(*landscape_, *pond_, Vector3(200, 0, 200));
  }
  // Initialised with the member, so it exists before SetUp gives it to the model.
  const Ref<Texture> water_{new DescribedSurface("water", true, 0.0f)};
  Landscape* landscape_ = nullptr;
  Ref<LODShape> pond_;
  Ref<Object> pondObject_;
};

TEST_F(PondTest, TheWaterSectionIsARoadForOneQueryAndNotForTheOther) {
  const Texture* surface = nullptr;
  const Object* object = nullptr;
  EXPECT_NEAR(landscape_->RoadSurfaceY(Vector3(201, 5, 202), nullptr, nullptr, &surface, 0, &object, nullptr), 3.0f,
              1e-4f);
  EXPECT_EQ(surface, water_.Get());
  EXPECT_EQ(object, pondObject_.Get());
  // The object still points at the pond from the query above, so null shows that this query resets
  // it when it passes over the water and settles on the ground.
  EXPECT_FLOAT_EQ(landscape_->SurfaceYwRoadwoutWater(Vector3(201, 5, 202), nullptr, nullptr, nullptr, 0, &object),
                  -2.0f);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(landscape_->RoadSurfaceYwoutWater(Vector3(201, 5, 202), 0.0f, 0), -3.4028235e38f);
}

TEST_F(PondTest, TheHighestWaterIsThePondsFaceOverItAndTheSeaElsewhere) {
  // Two of these heights are under the pond's face. Unlike the road query, this one finds the face
  // above the point too.
  for (const float y : {-1.0f, 2.9f, 10.0f}) {
    EXPECT_NEAR(landscape_->WaterSurfaceY(Vector3(203, y, 197)), 3.0f, 1e-4f) << y;
  }
  EXPECT_EQ(landscape_->WaterSurfaceY(Vector3(50, 0, 50)), landscape_->SeaSurfaceY(50, 50));
  // The point is 7 m past the pond's edge at x = 208, so the sea is what remains.
  EXPECT_EQ(landscape_->WaterSurfaceY(Vector3(215, 0, 200)), 0.0f);
}

TEST_F(PondTest, OverLowGroundTheSeaIsTheSurfaceAboveWater) {
  const Ref<Texture> seaTexture(new DescribedSurface("sea", true, 0.0f));
  landscape_->_seaTexture = seaTexture;
  // The outputs start away from the expected values, so the flat sea has to write its zero slopes
  // and clear the object.
  float slopeX = 1, slopeZ = 1;
  const Texture* surface = nullptr;
  const Object* object = reinterpret_cast<const Object*>(1);
  EXPECT_EQ(landscape_->RoadSurfaceYAboveWater(Vector3(50, 3, 50), &slopeX, &slopeZ, &surface, 0, &object, nullptr),
            0.0f);
  EXPECT_EQ(surface, seaTexture.Get());
  EXPECT_EQ(slopeX, 0.0f);
  EXPECT_EQ(slopeZ, 0.0f);
  EXPECT_EQ(landscape_->RoadSurfaceYAboveWater(50, 50, nullptr, nullptr, nullptr, 0, nullptr), 0.0f);
  // The pond's water is above the sea: it stays.
  EXPECT_NEAR(landscape_->RoadSurfaceYAboveWater(Vector3(201, 5, 202), nullptr, nullptr, nullptr, 0, nullptr, nullptr),
              3.0f, 1e-4f);
}

TEST_F(RoadwaySurfaceTest, TheRoughnessOffsetIsTheFoundSurfacesAndNotAddedToTheHeight) {
  Landscape& landscape = Flat(0.0f);
  const Ref<Texture> gravel(new DescribedSurface("gravel", false, 0.8f));
  const Ref<LODShape> road = QuadModel(-10, -10, 10, 10, 1.0f, "test\\gravel.p3d");
  SetRoadwaySurface(*road, gravel.Get());
  Place(landscape, *road, Vector3(120, 0, 120));
  const Vector3 p(121.3f, 2.0f, 118.6f);
  float offset = -5.0f;
  const Texture* surface = nullptr;
  // The height stays that of the face, 1.0. The offset is handed back separately, and adding it is
  // left to the caller.
  EXPECT_NEAR(landscape.RoadSurfaceYWithRoughness(p, nullptr, nullptr, &surface, 0.5f, &offset), 1.0f, 1e-4f);
  EXPECT_EQ(surface, gravel.Get());
  // The offset for the position and the 0.5 passed in is scaled by the roughness of the surface
  // found, here 0.8.
  EXPECT_FLOAT_EQ(offset, Landscape::RoughnessOffset(p.x, p.z, 0.5f) * 0.8f);
  // Over open ground without a surface description the offset is 0.
  EXPECT_FLOAT_EQ(landscape.RoadSurfaceYWithRoughness(Vector3(30, 2, 30), nullptr, nullptr, nullptr, 0.5f, &offset),
                  0.0f);
  // The variable still held the gravel's offset, so the query has to write the zero.
  EXPECT_EQ(offset, 0.0f);
}

}  // namespace roadway_surface_test
