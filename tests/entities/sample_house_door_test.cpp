// The sample house's door, as the server reads the built model: it turns
// about its hinge with its source, and its hit geometry goes with it.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "banks/streams/data_source_stream.h"
#include "banks/streams/output_stream.h"
#include "models/animation_context.h"
#include "models/binarized/model_file_range.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "modelanim/animation_holder.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace entities_test {
namespace {

// The raw string keeps the backslash as a plain character. The class gives the model without its
// extension, while the fixture registers the shape under the full name with ".p3d".
constexpr const char* kHouseConfig = R"(class CfgNonAIVehicles {
  class House { simulation = "alwayshide"; model = "structures\house_small"; };
};)";

class SampleHouseDoorTest : public TypeModelTest {
 protected:
  // Builds the model from its JSON source, saves it to memory and loads it back, so the tests run
  // on what survives the stored form and not on the builder's own shape.
  SampleHouseDoorTest() {
    UseConfig(kHouseConfig);
    const std::string folder = (vorn::test::SourceTree() / "data/sample/models").string();
    std::string error;
    Ref<LODShape> built = model_builder::BuildModel(vorn::test::ReadSourceFile("data/sample/models/house_small.json"),
                                                    "structures\\house_small.p3d", error, folder);
    EXPECT_TRUE(built) << error;
    // A fatal assertion cannot be used in a constructor, so a failed build is recorded and left
    // here. house_ then stays null, and the test stops at its first assertion.
    if (!built) return;
    QOStrStream out;
    EXPECT_TRUE(built->SaveBin(out));
    // The stream is local to the constructor, so its contents are copied into a member before the
    // file pointer is made over them.
    bytes_.assign(out.GetData(), out.GetTotal());
    file_ = new MemoryFilePointer(bytes_.data(), bytes_.size(), RString("structures\\house_small.p3d"));
    QIStreamDataSource in;
    OpenRange(in, *file_);
    house_ = new LODShape();
    house_->name = RString("structures\\house_small.p3d");
    EXPECT_TRUE(house_->LoadBin(in, *file_));
    house_->MakeLevelsPermanent();
    house_->bankName = InternedString("structures\\house_small.p3d");
    house_->bankFlags = 2;
    // Puts the loaded shape among the bank's names, so that the configured model can be met by
    // this very shape without a file on disk.
    GShapeBank().Names().Add(house_.Get());
    models_.push_back(house_);
  }

  // The turn of the "rotation" kind: right-handed by the angle about the
  // unit axis through the centre.
  static Vector3 Turned(const Vector3& p, const Vector3& centre, const Vector3& axis, float angle) {
    // Rodrigues' formula: the part of r along the axis stays and the rest turns. It holds only for
    // an axis of length 1. For the axis (0, 1, 0) and r = (1, 0, 0), a quarter turn gives (0, 0,
    // -1).
    const Vector3 r = p - centre;
    return centre + r * std::cos(angle) + axis.Cross(r) * std::sin(angle) +
           axis * (axis.Dot(r) * (1.0f - std::cos(angle)));
  }

  // Members are destroyed in reverse order, so these bytes, whose address file_ was given, go
  // after file_ and house_.
  std::string bytes_;
  Ref<QFBankPointer> file_;
  Ref<LODShape> house_;
};

TEST_F(SampleHouseDoorTest, TheDoorTurnsAboutItsHingeWithItsSourceAndItsHitGeometryFollows) {
  ASSERT_TRUE(house_);
  ASSERT_NE(house_->animationHolder, nullptr);
  const AnimationHolder& holder = *house_->animationHolder;
  ASSERT_EQ(holder.FindAnimation("door"), 0);
  const int32_t geometry = house_->geometryLevel;
  ASSERT_GE(geometry, 0);
  // A bone index below 0 would mean that the animation moves nothing at this level.
  EXPECT_GE(holder.animations[0]->GetBone(geometry), 0) << "the stored holder binds the hit geometry";

  ProbeEntity* const entity = MakeEntity(BoundType("House"));
  const Shape& level = *house_->LevelShape(geometry);
  const IndexSelection& door = level.namedSelections[level.FindNamedSel("door")].Points().Indices();
  // With an empty selection the loops below would check no point and still pass.
  ASSERT_GT(door.Size(), 0);
  const Vector3 hinge = house_->MemoryPoint("door_axis_begin", nullptr);
  const Vector3 top = house_->MemoryPoint("door_axis_end", nullptr);
  // The direction from begin to end sets the sense of the turn; swapping the two memory points
  // would swing the door the other way.
  const Vector3 axis = (top - hinge).Normalized();

  entity->SetAnimationSourcePhase("door", 0.0f);
  for (int32_t i = 0; i < door.Size(); ++i) {
    // Exact equality is meant: at phase 0 the points stay where they are stored, without even a
    // rounding difference.
    EXPECT_EQ(entity->AnimatePoint(geometry, door[i]), level.Data()->positions[door[i]]);
  }

  entity->SetAnimationSourcePhase("door", 1.0f);
  float farthestMove = 0.0f;
  for (int32_t i = 0; i < door.Size(); ++i) {
    const Vector3 stored = level.Data()->positions[door[i]];
    // Phase 1 is the full swing, a quarter turn (pi / 2) in the negative sense about the axis.
    const Vector3 expected = Turned(stored, hinge, axis, -1.5707964f);
    const Vector3 moved = entity->AnimatePoint(geometry, door[i]);
    EXPECT_NEAR((moved - expected).Size(), 0.0f, 1e-4f) << i;
    farthestMove = std::max(farthestMove, (moved - stored).Size());
  }
  // A point at distance d from the hinge moves d * 1.414 in a quarter turn, so this needs one more
  // than about 0.71 from the axis. It also rules out a pass where all points lie on the hinge.
  EXPECT_GT(farthestMove, 1.0f) << "the door's free edge swings by more than a metre";

  // Drawn or hit, the level's animated copy moves the door's component
  // and leaves the walls.
  AnimationContext context;
  entity->Animate(context, geometry, false, nullptr);
  // Once copied, the positions belong to the context and the shape's stored ones remain as the
  // reference for the comparison below.
  ASSERT_TRUE(context.positionsCopied);
  const Vector3 stored = level.Data()->positions[door[0]];
  EXPECT_NEAR((context.positions[door[0]] - Turned(stored, hinge, axis, -1.5707964f)).Size(), 0.0f, 1e-4f);
  const ConvexComponents* const components = house_->GetConvexComponents(geometry);
  ASSERT_NE(components, nullptr);
  const int32_t doorComponent = components->FindComponent(7);
  const int32_t wallComponent = components->FindComponent(1);
  ASSERT_GE(doorComponent, 0);
  // The context's components are set up first and then recalculated from the moved points; the
  // phase is still 1 from above. The door's centre must leave its stored place while the wall's
  // stays.
  context.InitConvexComponents(level, components, true);
  context.RecalculateConvexComponents(level, *components);
  EXPECT_GT((context.ComponentCenter(doorComponent) - (*components)[doorComponent]->center).Size(), 0.3f);
  EXPECT_NEAR((context.ComponentCenter(wallComponent) - (*components)[wallComponent]->center).Size(), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace entities_test
