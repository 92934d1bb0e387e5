// Objects fitted to sloped terrain by their model's "placement", and the
// inverse a world file is written with.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_landscape.h"
#include "objects/object_variants.h"
#include "objects/object_visual_state.h"
#include "tests/objects/inert_object_landscape.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/model_builder/model_builder.h"

namespace surface_placement_test {

// A plane of terrain: height = base + sx x + sz z.
class PlaneLandscape final : public vorn::test::InertObjectLandscape {
 public:
  // The fifth world-space expectation of a test can be worked out by hand: with slopes 0.2 and 0.3
  // and base 1, the height at x 6, z 2 is 1 + 1.2 + 0.6 = 2.8.
  PlaneLandscape(float sx, float sz, float base = 0.0f) : sx_(sx), sz_(sz), base_(base) {}
  float SurfaceY(float x, float z) const override { return base_ + sx_ * x + sz_ * z; }
  // A plane has the same gradient everywhere, so the position is ignored and the expected tilt
  // does not depend on where the code under test samples the terrain.
  void SurfaceSlope(float, float, float& slopeX, float& slopeZ) const override {
    slopeX = sx_;
    slopeZ = sz_;
  }

 private:
  float sx_;
  float sz_;
  float base_;
};

// A 2 x 1 x 2 box whose geometry level carries the placement, with land
// contact points when given (each "[x,y,z]").
Ref<LODShape> PlacedModel(const std::string& placement, const std::string& contactPoints = "") {
  // The geometry object is left without its closing brace so that the properties can still be
  // appended to it.
  std::string geometry = R"({"resolution":"geometry","boxes":[{"min":[-1,-0.5,-1],"max":[1,0.5,1],"selection":"component01"}])";
  // An empty placement leaves the property out altogether; the model then stands for one that
  // names no placement, not one with an empty value.
  if (!placement.empty()) geometry += R"(,"properties":{"placement":")" + placement + "\"}";
  geometry += "}";
  std::string json = R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,-0.5,-1],"max":[1,0.5,1]}]},)" + geometry;
  // The points are pasted in as they come, so the caller must pass comma-separated triples.
  // Without them the model gets no landcontact level at all, which the failure test relies on.
  if (!contactPoints.empty()) json += R"(,{"resolution":"landcontact","points":{"contact":[)" + contactPoints + "]}}";
  json += "]}";
  std::string error;
  // The model name is part of the log line that LandContactFailuresAreReported expects, so the two
  // must change together.
  Ref<LODShape> model = model_builder::BuildModel(json, "placement\\thing.p3d", error);
  // A failed EXPECT does not stop the test: the build error is printed and the null model still
  // goes back to the caller.
  EXPECT_NE(model, nullptr) << error;
  return model;
}

// The position is assigned after the rotation, so nothing the rotation call writes into the matrix
// can displace it.
Matrix4 At(const Vector3& position, float yaw = 0.0f) {
  Matrix4 transform;
  transform.SetRotationY(yaw);
  transform.position = position;
  return transform;
}

// Where the model file's origin lies under the transform.
Vector3 Origin(const LODShape& model, const Matrix4& transform) { return transform.TransformPoint(-model.boundingCenter); }

// Bit that tests OR into a model's special flags. It makes a model without a placement eligible
// for fitting: the same model is refused without the bit and fitted with it.
constexpr uint32_t kKeepHeight = 0x800;

// With no yaw the object's x axis is the terrain's x axis, so the slope of 0.1 must appear as the
// y component of the x column: one unit along x rises by 0.1.
TEST(PlaceTransformOnSurface, KeepHeightModelClimbsWithTheSlope) {
  const Ref<LODShape> model = PlacedModel("");
  model->special |= kKeepHeight;
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  PlaneLandscape slope(0.1f, 0.0f);
  Matrix4 transform = At({10, 3, 5});
  // Taken before the call, because PlaceTransformOnSurface changes the transform in place.
  const float originHeight = Origin(*model, transform).y;
  ASSERT_TRUE(object->PlaceTransformOnSurface(slope, transform));
  EXPECT_NEAR(transform.orientation(1, 0), 0.1f, 1e-6f) << "the x column rises by the slope";
  EXPECT_NEAR(transform.orientation(1, 2), 0.0f, 1e-6f);
  EXPECT_NEAR(Origin(*model, transform).y, originHeight, 1e-5f) << "the origin keeps its height";
}

// Refusal depends on the model's flag and animation type and on the kind of object. Animation type
// 1 is refused for a map object but accepted for a vehicle, while type 2 is refused for the
// vehicle.
TEST(PlaceTransformOnSurface, ModelsThatMayNotBeFitted) {
  PlaneLandscape slope(0.1f, 0.2f);
  struct RefusedCase {
    const char* name;
    uint32_t special;
    int32_t animation;
    bool primary;
    bool placed;
    // The call can write to the model itself: a vehicle with animation type 1 leaves it at 0, and
    // the other rows keep the value they started with.
    int32_t animationAfter;
  };
  const RefusedCase cases[] = {
      {"no placement and no keep-height", 0, 0, true, false, 0},
      {"keep-height map object", kKeepHeight, 0, true, true, 0},
      {"software-animated map object", kKeepHeight, 1, true, false, 1},
      {"skeletal vehicle", kKeepHeight, 2, false, false, 2},
      {"software-animated vehicle, placed from then on", kKeepHeight, 1, false, true, 0},
  };
  for (const RefusedCase& c : cases) {
    // A new model for each row, since both the test and the call change the model and one row's
    // animation type would otherwise carry over to the next.
    const Ref<LODShape> model = PlacedModel("");
    model->special |= c.special;
    model->animationType = c.animation;
    const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
    // A new object starts out as Primary, so only the vehicle rows set a kind; the assertion below
    // confirms both halves.
    if (!c.primary) object->SetKind(ObjectKind::Vehicle);
    ASSERT_EQ(object->GetObjectKind() == ObjectKind::Primary, c.primary) << c.name;
    const Matrix4 before = At({1, 2, 3});
    Matrix4 transform = before;
    EXPECT_EQ(object->PlaceTransformOnSurface(slope, transform), c.placed) << c.name;
    if (!c.placed) {
      // Compared exactly, without a tolerance: a refusal must not touch the transform, not even by
      // rounding.
      EXPECT_EQ(transform, before) << c.name;
    }
    EXPECT_EQ(model->animationType, c.animationAfter) << c.name;
  }
}

// The terrain rises only along z. The "slopex" model must therefore ignore it, while the "slopez"
// model takes the full 0.3 into its z column and nothing into its x column.
TEST(PlaceTransformOnSurface, SlopeAlongOneAxisOfTheObject) {
  PlaneLandscape alongZ(0.0f, 0.3f);
  const Ref<LODShape> slopeX = PlacedModel("slopex");
  const Ref<ObjectPlain> object(new ObjectPlain(slopeX.Get(), CreationRecord{}));
  Matrix4 transform = At({4, 1, 4});
  const Matrix3 orientation = transform.orientation;
  ASSERT_TRUE(object->PlaceTransformOnSurface(alongZ, transform));
  // Exact equality holds here because the slope along x is exactly zero.
  EXPECT_EQ(transform.orientation, orientation) << "a slope across the x axis leaves it";
  const Ref<LODShape> slopeZ = PlacedModel("slopez");
  const Ref<ObjectPlain> other(new ObjectPlain(slopeZ.Get(), CreationRecord{}));
  Matrix4 turned = At({4, 1, 4});
  ASSERT_TRUE(other->PlaceTransformOnSurface(alongZ, turned));
  EXPECT_NEAR(turned.orientation(1, 2), 0.3f, 1e-6f);
  EXPECT_NEAR(turned.orientation(1, 0), 0.0f, 1e-6f);
}

// With two contacts 2 apart along x, the terrain heights under them differ by 0.4, giving a slope
// of 0.4 / 2 = 0.2. The z slope of 0.3 cannot be seen from that line and must not appear.
TEST(PlaceTransformOnSurface, LandContactPointsRestOnTheTerrain) {
  PlaneLandscape slope(0.2f, 0.3f, 1.0f);
  // Two points along x: the slope along their line, none across it.
  const Ref<LODShape> two = PlacedModel("slopelandcontact", "[-1,-0.5,0],[1,-0.5,0]");
  const Ref<ObjectPlain> object(new ObjectPlain(two.Get(), CreationRecord{}));
  Matrix4 transform = At({6, 0.5f, 2});
  ASSERT_TRUE(object->PlaceTransformOnSurface(slope, transform));
  EXPECT_NEAR(transform.orientation(1, 0), 0.2f, 1e-5f);
  EXPECT_NEAR(transform.orientation(1, 2), 0.0f, 1e-5f);
  // Three points span the plane: both slopes, and every point at the same
  // height above the terrain as the first.
  const Ref<LODShape> three = PlacedModel("slopelandcontact", "[-1,-0.5,-1],[1,-0.5,-1],[0,-0.5,1]");
  const Ref<ObjectPlain> tripod(new ObjectPlain(three.Get(), CreationRecord{}));
  // The yaw turns the object's axes away from the terrain's, so the slopes can no longer be read
  // straight from matrix elements and the test compares clearances instead.
  Matrix4 standing = At({6, 0.5f, 2}, 0.3f);
  ASSERT_TRUE(tripod->PlaceTransformOnSurface(slope, standing));
  // The contacts are read back from the built shape, so they are in the coordinates that the
  // transform applies to.
  const Shape* const contacts = three->LevelShape(three->landContactLevel);
  ASSERT_NE(contacts, nullptr);
  const AutoArray<Vector3>& points = contacts->Data()->positions;
  ASSERT_EQ(points.Size(), 3);
  const Vector3 first = standing.TransformPoint(points[0]);
  // Measured at the first point and not assumed to be zero: the test asks for equal clearance at
  // all three points, which means the object is parallel to the terrain.
  const float clearance = first.y - slope.SurfaceY(first.x, first.z);
  for (int32_t i = 1; i < 3; ++i) {
    const Vector3 p = standing.TransformPoint(points[i]);
    EXPECT_NEAR(p.y - slope.SurfaceY(p.x, p.z), clearance, 1e-4f) << "point " << i;
  }
}

TEST(PlaceTransformOnSurface, LandContactFailuresAreReported) {
  const bool silenced = LogsSilenced();
  // Logging must be on for the messages to reach the recorder. The old setting is restored on the
  // last line, so keep the checks in this test as EXPECT: a failing ASSERT would return before
  // that line.
  SetLogsSilenced(false);
  vorn::test::RecordingFrameFunctions recorder;
  PlaneLandscape slope(0.2f, 0.0f);
  // One, two and three contacts are accepted in the round-trip test; four is the first count that
  // is refused.
  const Ref<LODShape> four = PlacedModel("slopelandcontact", "[-1,-0.5,-1],[1,-0.5,-1],[1,-0.5,1],[-1,-0.5,1]");
  const Ref<ObjectPlain> object(new ObjectPlain(four.Get(), CreationRecord{}));
  Matrix4 transform = At({0, 0, 0});
  EXPECT_FALSE(object->PlaceTransformOnSurface(slope, transform));
  EXPECT_TRUE(recorder.Contains(vorn::test::Slot::LstF,
                                "Placement slopelandcontact failed on model placement\\thing.p3d. Too many (4) points "
                                "in landcontact."));
  // The placement asks for contacts, but the model has no landcontact level.
  const Ref<LODShape> none = PlacedModel("slopelandcontact");
  const Ref<ObjectPlain> bare(new ObjectPlain(none.Get(), CreationRecord{}));
  EXPECT_FALSE(bare->PlaceTransformOnSurface(slope, transform));
  EXPECT_TRUE(recorder.Contains(vorn::test::Slot::LstF, "Missing landcontact or no points in it."));
  // Both refused calls were given this same transform, so one comparison at the end covers them
  // both.
  EXPECT_EQ(transform, At({0, 0, 0}));
  SetLogsSilenced(silenced);
}

// The slopes differ in size and sign, the base is not zero and the object is yawed, so a swapped
// axis or a lost sign in the inverse would show up in the comparison.
TEST(RemoveSurfacePlacement, UndoesThePlacement) {
  PlaneLandscape slope(0.15f, -0.25f, 2.0f);
  struct RoundTrip {
    const char* placement;
    const char* contacts;
    uint32_t special;
  };
  // Covers the keep-height flag, the three slope placements and landcontact with one, two and
  // three points, each count fitting the object differently.
  const RoundTrip cases[] = {
      {"", "", kKeepHeight},
      {"slope", "", 0},
      {"slopex", "", 0},
      {"slopez", "", 0},
      {"slopelandcontact", "[0,-0.5,0]", 0},
      {"slopelandcontact", "[-1,-0.5,0],[1,-0.5,0.5]", 0},
      {"slopelandcontact", "[-1,-0.5,-1],[1,-0.5,-1],[0,-0.5,1]", 0},
  };
  for (const RoundTrip& c : cases) {
    const Ref<LODShape> model = PlacedModel(c.placement, c.contacts);
    model->special |= c.special;
    const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
    const Matrix4 first = At({12, 7, -3}, 0.7f);
    Matrix4 transform = first;
    ASSERT_TRUE(object->PlaceTransformOnSurface(slope, transform)) << c.placement << " " << c.contacts;
    // Only an output argument here; its value is checked in the next test.
    float offset = -1.0f;
    // Takes the fitted transform and overwrites it with the unfitted one, using the same terrain
    // as the fit. Another landscape would give another slope to remove.
    object->RemoveSurfacePlacement(slope, transform, offset);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        EXPECT_NEAR(transform.orientation(row, column), first.orientation(row, column), 1e-5f)
            << c.placement << " " << c.contacts;
      }
    }
    for (int axis = 0; axis < 3; ++axis) {
      // Positions get a wider tolerance than the orientation, 1e-4 against 1e-5, as their values
      // are larger and lose more to float rounding.
      EXPECT_NEAR(transform.position[axis], first.position[axis], 1e-4f) << c.placement << " " << c.contacts;
    }
  }
}

// With neither a placement nor the keep-height bit there is no tilt to undo, and the offset is the
// height of the model origin above the terrain. For an origin at the object's position, the
// terrain is 1 + 0.1 * 10 = 2 and the offset is 5 - 2 = 3.
TEST(RemoveSurfacePlacement, OffsetOfAModelThatIsNotFitted) {
  PlaneLandscape slope(0.1f, 0.0f, 1.0f);
  const Ref<LODShape> model = PlacedModel("");
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  Matrix4 transform = At({10, 5, 0});
  float offset = 0.0f;
  object->RemoveSurfacePlacement(slope, transform, offset);
  const Vector3 origin = Origin(*model, transform);
  EXPECT_NEAR(offset, origin.y - slope.SurfaceY(origin.x, origin.z), 1e-5f);
  // The transform must come back exactly as it went in, since no fit was applied to it.
  EXPECT_EQ(transform, At({10, 5, 0}));
}

// Here the object's own transform is fitted, so it has to be set first, and the result is read
// from the visual state instead of a local matrix.
TEST(FitToSurface, AppliesTheFitToTheObject) {
  PlaneLandscape slope(0.1f, 0.0f);
  const Ref<LODShape> model = PlacedModel("slope");
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  object->SetTransform(At({3, 1, 3}));
  object->FitToSurface(slope);
  EXPECT_NEAR(object->GetVisualState().Orientation()(1, 0), 0.1f, 1e-6f);
}

}  // namespace surface_placement_test
