// The box an object covers in the world and how far it reaches: the
// collision box carried with the object, the radius's cube without one,
// and the reach grown only where the box falls short of the position
// widened by the margin.

#include "objects/object_world_box.h"

#include <gtest/gtest.h>

#include "objects/object_variants.h"
#include "tests/objects/object_fixtures.h"

namespace object_world_box_test {

Matrix4 At(const Vector3& position) {
  Matrix4 transform = kIdentityMatrix4;
  transform.position = position;
  return transform;
}

TEST(ObjectWorldBox, TheCollisionBoxMovesWithTheObjectAndTheReachGrowsOnlyWhereItFallsShort) {
  const Ref<LODShape> model = objects_test::BuildModel(objects_test::Named("structures\\box.p3d"));
  ASSERT_NE(model, nullptr);
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  object->SetTransform(At(Vector3(10.0f, 5.0f, -4.0f)));
  ObjectBox local;
  ASSERT_TRUE(object->GetCollisionBox(local));
  const ObjectBox world = ObjectWorldBox(*object);
  EXPECT_EQ(world[0], object->PositionModelToWorld(local[0]));
  EXPECT_EQ(world[1], object->PositionModelToWorld(local[1]));

  // A small margin leaves every side the box already covers; a side that
  // ends closer to the position than the margin moves out to it.
  const ObjectBox reach = ObjectReachBox(*object, 0.25f);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_FLOAT_EQ(reach[0][axis], std::min(world[0][axis], object->GetVisualState().Position()[axis] - 0.25f));
    EXPECT_FLOAT_EQ(reach[1][axis], std::max(world[1][axis], object->GetVisualState().Position()[axis] + 0.25f));
  }
  const ObjectBox wide = ObjectReachBox(*object, 50.0f);
  EXPECT_EQ(wide[0], Vector3(-40.0f, -45.0f, -54.0f));
  EXPECT_EQ(wide[1], Vector3(60.0f, 55.0f, 46.0f));
}

TEST(ObjectWorldBox, AnObjectWithoutACollisionBoxCoversItsRadiusAboutItsPosition) {
  const Ref<ObjectPlain> object(new ObjectPlain(nullptr, CreationRecord{}));
  object->SetTransform(At(Vector3(3.0f, 0.0f, 0.0f)));
  const float radius = object->GetRadius();
  const ObjectBox world = ObjectWorldBox(*object);
  EXPECT_EQ(world[0], Vector3(3.0f - radius, -radius, -radius));
  EXPECT_EQ(world[1], Vector3(3.0f + radius, radius, radius));
}

TEST(ObjectWorldBox, BoxesMeetWhenTheyShareAPointOnEveryAxis) {
  const ObjectBox unit{Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f)};
  struct Case {
    const char* what;
    ObjectBox other;
    bool meet;
  };
  const Case cases[] = {
      {"inside", {Vector3(0.25f, 0.25f, 0.25f), Vector3(0.5f, 0.5f, 0.5f)}, true},
      {"touching a face", {Vector3(1.0f, 0.0f, 0.0f), Vector3(2.0f, 1.0f, 1.0f)}, true},
      {"apart on x only", {Vector3(1.01f, 0.0f, 0.0f), Vector3(2.0f, 1.0f, 1.0f)}, false},
      {"apart on y only", {Vector3(0.0f, -2.0f, 0.0f), Vector3(1.0f, -0.01f, 1.0f)}, false},
      {"apart on z only", {Vector3(0.0f, 0.0f, 3.0f), Vector3(1.0f, 1.0f, 4.0f)}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ObjectBoxesMeet(unit, c.other), c.meet) << c.what;
    EXPECT_EQ(ObjectBoxesMeet(c.other, unit), c.meet) << c.what << ", the other way";
  }
}

}  // namespace object_world_box_test
