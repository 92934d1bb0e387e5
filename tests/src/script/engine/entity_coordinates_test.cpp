// The engine entity's coordinate natives ("CoordToParent", "CoordToLocal")
// on a world object answer as the object's own "GetGlobalPos" and
// "GetLocalPos", the scaled-transform flag choosing the full inverse.

#include <gtest/gtest.h>

#include <string>

#include "core/math/matrix4.h"
#include "objects/object.h"
#include "objects/object_script_natives.h"
#include "objects/object_variants.h"
#include "src/base_world/entity_flags.h"
#include "src/script/engine/world_native_groups.h"
#include "src/script/vm/script_context.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace entity_coordinates_test {

using Handler = void (*)(Instance*, void**, Variable*);

// Holds the two helpers that reach a native without running a script: one looks up its handler in
// a class, the other calls that handler with hand-built arguments.
class EntityCoordinatesTest : public test::HostFixture {
 protected:
  // The handler the entity methods bind under that name.
  Handler Bound(const char* name) {
    Class* const entityClass = context_->DeclareClass("CoordinatesProbe", 0);
    EXPECT_NE(entityClass, nullptr);
    if (entityClass == nullptr) return nullptr;
    BindEntityMethods(*context_, *entityClass);
    const int32_t index = entityClass->FindFunctionIndex(name);
    // A missing name shows as a negative index. EXPECT records the failure without leaving the
    // helper, so null goes back and the test's ASSERT_NE stops before the handler is called.
    EXPECT_GE(index, 0) << name;
    if (index < 0) return nullptr;
    return reinterpret_cast<Handler>(entityClass->Functions()[static_cast<size_t>(index)]->code);
  }

  // Lays out one vector argument as the handler takes it: arguments[0] is the address of a pointer
  // to three floats. The result slot must point at storage before the call, because the answer is
  // read from out afterwards; a handler that writes nothing would give (0, 0, 0).
  static Vector3 Call(Handler handler, Object& object, const Vector3& point) {
    const float in[3] = {point.x, point.y, point.z};
    const float* inAddress = in;
    void* arguments[] = {&inAddress};
    float out[3] = {};
    Variable result{};
    result.value.p = out;
    handler(&object, arguments, &result);
    return {out[0], out[1], out[2]};
  }
};

void ExpectNear(const Vector3& got, const Vector3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(EntityCoordinatesTest, EntityNativesAnswerAsTheObjectsOwnOnEveryKindOfTransform) {
  const Handler toParent = Bound("CoordToParent");
  const Handler toLocal = Bound("CoordToLocal");
  ASSERT_NE(toParent, nullptr);
  ASSERT_NE(toLocal, nullptr);

  Matrix4 turned;
  turned.SetRotationY(0.7f);
  turned.position = {10, 2, -4};
  // Twice a rotation still has orthogonal rows, but its transpose is not its inverse: multiplying
  // by both would bring (1, 2, 3) back as (4, 8, 12).
  Matrix4 uniform = turned;
  uniform.orientation.ScaleInPlace(2.0f);
  // Axes of different lengths under a turn: the rows are not orthogonal,
  // so only a general inverse brings a point back.
  Matrix4 stretched;
  Matrix3 scale;
  scale.SetScale(1.0f, 2.0f, 3.0f);
  Matrix3 tilt;
  tilt.SetRotationX(0.4f);
  stretched.orientation = Matrix33Multiply(Matrix33Multiply(turned.orientation, tilt), scale);
  stretched.position = {-3, 5, 1};
  struct Case {
    const char* name;
    Matrix4 transform;
    bool flagged;
    // False where the native must still match the object's own answer, but that answer is not
    // expected to be the starting point.
    bool returnsPoint;
  };
  const Case cases[] = {
      {"turned", turned, false, true},
      {"uniform scale, flagged", uniform, true, true},
      {"stretched, flagged", stretched, true, true},
      {"uniform scale, unflagged", uniform, false, false},
  };
  const Ref<Object> object(new ObjectPlain(nullptr, CreationRecord{}));
  for (const Case& c : cases) {
    object->SetTransform(c.transform);
    // One object serves all cases, so the flag is written both ways; otherwise the last, unflagged
    // case would inherit it from the stretched one.
    if (c.flagged) {
      object->SetFlags(EntityFlags::kScaledTransform, false);
    } else {
      object->ClearFlags(EntityFlags::kScaledTransform, false);
    }
    for (const Vector3& point : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-5, 0.5f, 7}}) {
      const Vector3 global = ObjectGetGlobalPos(*object, point);
      ExpectNear(Call(toParent, *object, point), global, std::string(c.name) + ": to parent");
      ExpectNear(Call(toLocal, *object, global), ObjectGetLocalPos(*object, global),
                 std::string(c.name) + ": to local");
      // Agreement with the object's own functions would hold even if both were wrong, so the round
      // trip checks against the known point.
      if (c.returnsPoint) {
        ExpectNear(Call(toLocal, *object, global), point, std::string(c.name) + ": round trip");
      }
    }
  }
}

}  // namespace entity_coordinates_test
}  // namespace zrn
