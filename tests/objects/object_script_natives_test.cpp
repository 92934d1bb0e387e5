/*
 * Runs the script functions that look up an object's memory points, list its selections, turn
 * points between local and world space and set the object on the ground. Most tests use one built
 * box model and also an object without a model, for which lookups and lists have to come back
 * empty. The ground test installs a sloping landscape for its own length.
 */
#include "objects/object_script_natives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/math/matrix4.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_landscape.h"
#include "objects/object_variants.h"
#include "src/base_world/entity_flags.h"
#include "tests/objects/inert_object_landscape.h"
#include "tools/model_builder/model_builder.h"

namespace object_script_natives_test {

// A 4 m box off its origin; "door" is both a memory point and a geometry
// selection, and the geometry asks to be fitted to slopes.
Ref<LODShape> Model() {
  // The build error goes into the test's message, so a broken recipe is told apart from a failing
  // check.
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels":[{"resolution":1,"boxes":[{"min":[0,-0.5,-1],"max":[4,0.5,1]}]},
          {"resolution":"geometry","boxes":[{"min":[0,-0.5,-1],"max":[4,0.5,1],"selection":"door"}],
           "properties":{"placement":"slope"}},
          {"resolution":"memory","points":{"door":[[0,1,0]],"lamp":[[1,1,0]]}}]})",
      "natives\\box.p3d", error);
  EXPECT_NE(model, nullptr) << error;
  return model;
}

// The plane y = 0.1x + 0.2z. The two slopes are its gradient, so height and slope have to be
// changed together.
class PlaneLandscape final : public vorn::test::InertObjectLandscape {
 public:
  float SurfaceY(float x, float z) const override { return 0.1f * x + 0.2f * z; }
  void SurfaceSlope(float, float, float& slopeX, float& slopeZ) const override {
    slopeX = 0.1f;
    slopeZ = 0.2f;
  }
};

// Empty and null names count as not found, a name is matched whatever its case, and an object
// without a model finds nothing.
TEST(ObjectMemoryPointIndex, EmptyNamesNeverReachTheModel) {
  const Ref<LODShape> model = Model();
  const Ref<Object> object(new ObjectPlain(model.Get(), CreationRecord{}));
  const Ref<Object> bare(new ObjectPlain(nullptr, CreationRecord{}));
  struct Case {
    const Object* object;
    const char* name;
    bool found;
  };
  for (const Case& c : {Case{object.Get(), "", false}, Case{object.Get(), nullptr, false},
                        Case{object.Get(), "lamp", true}, Case{object.Get(), "DOOR", true},
                        Case{object.Get(), "nowhere", false}, Case{bare.Get(), "door", false}}) {
    const int32_t index = ObjectGetMemoryPointIndex(*c.object, c.name);
    EXPECT_EQ(index >= 0, c.found) << (c.name != nullptr ? c.name : "(null)");
  }
  // Being found is not enough: two names must not lead to the same point.
  EXPECT_NE(ObjectGetMemoryPointIndex(*object, "lamp"), ObjectGetMemoryPointIndex(*object, "door"));
}

TEST(ObjectSelectionList, ListsEachSpecialLevelsNamesMemoryFirst) {
  const Ref<LODShape> model = Model();
  const Ref<Object> object(new ObjectPlain(model.Get(), CreationRecord{}));
  // The list starts filled, to show that the function replaces its content and doesn't append.
  std::vector<RString> names{RString("stale")};
  ObjectGetSelectionList(*object, names);
  std::vector<std::string> texts;
  for (const RString& name : names) texts.emplace_back(name.CStr());
  // Once as a memory point and once as a geometry selection: equal names of different levels are
  // not merged.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "door"), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "lamp"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "stale"), 0);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "door") << "the geometry level comes after the memory points";
  const Ref<Object> bare(new ObjectPlain(nullptr, CreationRecord{}));
  ObjectGetSelectionList(*bare, names);
  EXPECT_TRUE(names.empty());
}

TEST(ObjectCoordinates, LocalOfGlobalGivesThePointBack) {
  const Ref<Object> object(new ObjectPlain(nullptr, CreationRecord{}));
  Matrix4 turned;
  turned.SetRotationY(0.7f);
  turned.position = {10, 2, -4};
  Matrix4 scaled = turned;
  // Doubles the axes but not the position, so the inverse has to undo a scale as well as a turn.
  scaled.orientation.ScaleInPlace(2.0f);
  struct Case {
    Matrix4 transform;
    bool flagged;
  };
  for (const Case& c : {Case{turned, false}, Case{scaled, true}}) {
    object->SetTransform(c.transform);
    // The conversion back looks at this flag, not at the matrix, to decide whether a scale has to
    // be undone.
    if (c.flagged) object->SetFlags(zrn::EntityFlags::kScaledTransform, false);
    for (const Vector3& point : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-5, 0.5f, 7}}) {
      const Vector3 back = ObjectGetLocalPos(*object, ObjectGetGlobalPos(*object, point));
      EXPECT_NEAR(back.x, point.x, 1e-4f);
      EXPECT_NEAR(back.y, point.y, 1e-4f);
      EXPECT_NEAR(back.z, point.z, 1e-4f);
    }
  }
  // Without the flag a scaled transform is only rotated back.
  object->ClearFlags(zrn::EntityFlags::kScaledTransform, false);
  const Vector3 unscaled = ObjectGetLocalPos(*object, ObjectGetGlobalPos(*object, {1, 0, 0}));
  // The way out doubles (1, 0, 0) to a length of 2, and turning back with the still scaled axes
  // doubles it again: 4 where 1 went in.
  EXPECT_NEAR(unscaled.x, 4.0f, 1e-4f);
}

TEST(ObjectPlaceOnSurface, OnASlopeOnlyTheHeightChanges) {
  PlaneLandscape slope;
  InstallObjectLandscape(&slope);
  const Ref<LODShape> model = Model();
  const Ref<Object> object(new ObjectPlain(model.Get(), CreationRecord{}));
  Matrix4 start;
  start.SetRotationY(0.3f);
  // The plane is at 0.1 * 10 + 0.2 * 5 = 2 under the object's origin, well below its height of 9.
  start.position = {10, 9, 5};
  object->SetTransform(start);
  ObjectPlaceOnSurface(*object);
  const Matrix4 placed = object->CopyTransform();
  EXPECT_EQ(placed.orientation, start.orientation);
  EXPECT_FLOAT_EQ(placed.position.x, 10.0f);
  EXPECT_FLOAT_EQ(placed.position.z, 5.0f);
  // The fit keeps the model's origin where it was: the position moves
  // with the slope under the off-centre box, and only in height.
  EXPECT_NE(placed.position.y, 9.0f);
  Matrix4 fitted = start;
  // The same start put through the plain fit does tilt. So the unchanged orientation above is the
  // work of `ObjectPlaceOnSurface`, not of flat ground.
  ASSERT_TRUE(object->PlaceTransformOnGround(fitted));
  EXPECT_NE(fitted.orientation, start.orientation) << "the fit alone would tilt the object";
  InstallObjectLandscape(nullptr);
}

}  // namespace object_script_natives_test
