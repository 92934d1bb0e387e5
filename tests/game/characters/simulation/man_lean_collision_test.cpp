// A character's lean is cut where its leaning head meets something: the
// survivor, with its eye point following the spine, leans on a move whose
// actions lean it, beside a wall the line from the upright to the leaned
// eye may cross.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "models/shape_bank.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/objects/inert_object_landscape.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace man_lean_collision_test {
namespace {

// A wall across the world's x axis at `x` (none while unset): the first
// point of a segment that crosses it; the character is never ignored
// wrongly.
class WallLandscape final : public vorn::test::InertObjectLandscape {
 public:
  WallLandscape() { InstallObjectLandscape(this); }
  ~WallLandscape() override { InstallObjectLandscape(nullptr); }
  bool FirstObjectHitOnLine(const Vector3& from, const Vector3& to, const Object* ignoreA, const Object*,
                            Vector3& hit) const override {
    ++lineTests;
    ignored = ignoreA;
    if (!x || (from.x - *x) * (to.x - *x) > 0.0f || from.x == to.x) return false;
    hit = from + (to - from) * ((*x - from.x) / (to.x - from.x));
    return true;
  }
  std::optional<float> x;
  mutable int lineTests = 0;
  mutable const Object* ignored = nullptr;
};

class ManLeanCollisionTest : public man_type_test::ManTypeTest {
 protected:
  void SetUp() override {
    EnterLeaner();
    moveActionMaps = R"(
      class LeanActions: NoActions { upDegree = 10; Default = "Stand";
                                     leanRRot = 30; leanRShift = 0.1; leanLRot = 30; leanLShift = 0.1; };)";
    UseMen(R"(class Leaner: ManBase { model = "test\leaner"; };)", "",
           R"(class Stand: Default { Actions = "LeanActions"; leaning = "aimingDefault";
                                     leaningFactorBeg = 1; leaningFactorEnd = 1; };)");
    type_ = static_cast<ManType*>(BoundType("Leaner"));
    ASSERT_NE(type_, nullptr);
    ASSERT_TRUE(type_->moveType);
    ASSERT_GE(type_->pilotPointIndex, 0);
    man_ = man_test::MakeTestMan(*type_);
    ManVisualState& state = man_->ManState();
    state.movesState.primary.move = type_->moveType->GetMoveId("Stand");
    state.movesState.primaryFactor = 1.0f;
    state.SetTransform(kIdentityMatrix4);
  }
  void TearDown() override { man_.Free(); }

  // The sample survivor whose eye (pilot) point is carried by the spine,
  // which the move's leaning weights.
  void EnterLeaner() {
    const std::string folder = (vorn::test::SourceTree() / "data/sample/models").string();
    std::string json = vorn::test::ReadSourceFile("data/sample/models/survivor_sample.json");
    const std::string memory = "\"resolution\": \"memory\",";
    const size_t at = json.find(memory);
    ASSERT_NE(at, std::string::npos);
    json.insert(at + memory.size(), R"( "weights": {"spine": {"selection": "pilot"}},)");
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, "test\\leaner.p3d", error, folder);
    ASSERT_TRUE(model) << error;
    model->bankName = InternedString("test\\leaner.p3d");
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
  }
  Vector3 EyeAt(float lean) {
    man_->leanZRot = lean;
    man_->UpdateLeanAdjustment();
    return man_->EyePoint(man_->ManState().Transform());
  }

  WallLandscape landscape_;
  ManType* type_ = nullptr;
  Ref<man_test::TestMan> man_;
};

TEST_F(ManLeanCollisionTest, TheLeanStopsWhereTheLeaningEyeMeetsAWall) {
  const Vector3 upright = EyeAt(0.0f);
  const Vector3 right = EyeAt(1.0f);
  const Vector3 left = EyeAt(-1.0f);
  ASSERT_GT(std::fabs(right.x - upright.x), 0.05f) << "the lean carries the eye sideways";
  ASSERT_GT(std::fabs(left.x - upright.x), 0.05f);
  struct Case {
    float wanted;
    std::optional<float> wallAt;  // the fraction of that side's way the wall stands
    float limited;
  };
  for (const Case c : {Case{1.0f, 0.5f, 0.5f}, Case{0.3f, 0.5f, 0.3f}, Case{0.8f, 0.25f, 0.25f},
                       Case{1.0f, std::nullopt, 1.0f}, Case{1.0f, 1.5f, 1.0f}, Case{-1.0f, 0.5f, -0.5f},
                       Case{-0.2f, 0.5f, -0.2f}}) {
    // Both ends of the test are held 0.35 m along the body's x axis, to the
    // side of the lean's sign.
    const float side = c.wanted > 0.0f ? 0.35f : -0.35f;
    const float from = upright.x + side;
    const float to = (c.wanted > 0.0f ? right.x : left.x) + side;
    landscape_.x.reset();
    if (c.wallAt) landscape_.x = from + (to - from) * *c.wallAt;
    const float limited = man_->LimitLeanByCollision(c.wanted, 0.35f, 0.0f, false);
    EXPECT_NEAR(limited, c.limited, 1e-4f) << "wanted " << c.wanted << " wall at " << c.wallAt.value_or(-1.0f);
    EXPECT_EQ(man_->leanZRot, c.wanted > 0.0f ? 1.0f : -1.0f) << "the lean is left at its sign for the caller";
    EXPECT_EQ(landscape_.ignored, man_.Get()) << "the character does not stop itself";
  }
}

TEST_F(ManLeanCollisionTest, TheLeanStepKeepsTheLeanLimitedByTheWall) {
  const Vector3 upright = EyeAt(0.0f);
  const Vector3 right = EyeAt(1.0f);
  const float side = 0.35f;
  landscape_.x = upright.x + side + (right.x - upright.x) * 0.4f;
  man_->leanZRot = 1.0f;
  man_->LimitLeanByCollision();
  EXPECT_NEAR(man_->leanZRot, 0.4f, 1e-4f);
}

}  // namespace
}  // namespace man_lean_collision_test
