// The camera entity's own answers steer the World's camera type choice.

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "app/difficulty.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "tests/world/world_fixture.h"
#include "tests/world/camera_view_fixture.h"
#include "world/world.h"
#include "world/world_brains.h"

namespace entity_camera_view_test {
namespace {

using T = WorldCameraType;

// An AI entity whose camera answers the test sets, recording the person
// each question named.
class CameraAI final : public EntityAI {
 public:
  // Both entities of the fixture are made this way, so each starts with every answer at no and
  // with the default transition speed until a test changes a field.
  explicit CameraAI(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}

  // The person is noted before the answer is given, into the same list ForcesGunnerView writes, so
  // one loop over asked can check both questions.
  bool HasInternalView(const ObjectVisualState&, const Entity* person) const override {
    asked.push_back(person);
    return internalView;
  }
  // The two flags answer for one type number each, 0 for the inside view and 2 for the outside
  // one. Type 1 gets false whatever the flags say.
  bool ForcesGunnerView(const Entity* person, int32_t type) const override {
    asked.push_back(person);
    return type == 0 ? forcesFromInside : type == 2 ? forcesFromOutside : false;
  }
  bool CanBlendCameraTypes(const Entity*, int32_t, int32_t) const override { return blends; }
  // At speed 0 the call falls through to EntityAI, so a test that leaves speed alone measures the
  // real default and not a number set here.
  float CameraTypeTransitionSpeed(const Entity* person, int32_t to, int32_t from) const override {
    return speed > 0.0f ? speed : EntityAI::CameraTypeTransitionSpeed(person, to, from);
  }
  void OnCameraTypeProgress(const Entity* person, int32_t, int32_t, float progress) override {
    progressed.emplace_back(person, progress);
  }
  void OnCameraTypeCut(Object*) override { ++cuts; }
  bool HasZoom() const override { return zoom; }
  void SetOpticsRefused(bool refused) override { opticsRefused = refused; }

  bool internalView = false;
  bool forcesFromInside = false;
  bool forcesFromOutside = false;
  bool blends = false;
  float speed = 0.0f;  // 0: the entity's own default
  bool zoom = false;
  bool opticsRefused = false;
  int cuts = 0;
  // Mutable because the questions that fill it are const methods.
  mutable std::vector<const Entity*> asked;
  std::vector<std::pair<const Entity*, float>> progressed;
};

using vorn::test::OneBrain;
using vorn::test::OutsideViewAllowed;

class EntityCameraViewTest : public ::testing::Test {
 protected:
  // The hooks are set by a static call and are not part of world_, so TearDown has to clear them
  // or they would stay set for the next test.
  void SetUp() override { DifficultySettings::SetHooks(nullptr, &OutsideViewAllowed); }
  void TearDown() override { DifficultySettings::SetHooks(nullptr, nullptr); }
  // Runs the choice once per frame. With the default step, seven frames make 0.7 s.
  void Frames(int count, float step = 0.1f) {
    for (int frame = 0; frame < count; ++frame) world_.SelectCameraType(step);
  }

  // The order of the members matters: world_ takes the address of the clock in seams_, and brain_
  // takes both entities. Destruction runs backwards, so brain_ goes before the entities and world_
  // before its clock.
  vorn::test::WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<CameraAI> tank_{new CameraAI(type_.Get())};
  Ref<CameraAI> gunner_{new CameraAI(type_.Get())};
  OneBrain brain_{tank_.Get(), gunner_.Get()};
};

TEST_F(EntityCameraViewTest, OpticsWithoutAnInsideViewAreRefusedToTheCommandingPerson) {
  gunner_->zoom = true;
  world_.SwitchCameraTo(tank_.Get(), T::kGunner, false);
  Frames(1);
  EXPECT_EQ(world_.CameraType(), T::kGunner) << "the asked type is kept";
  EXPECT_EQ(world_.CurrentCameraType(), T::kExternal) << "asking the optics prefers the outside";
  EXPECT_TRUE(gunner_->opticsRefused);
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(tank_->asked.empty());
  for (const Entity* person : tank_->asked) EXPECT_EQ(person, gunner_.Get());

  // No new switch is made here. The asked type was kept, so one frame with an inside view is
  // enough to show the optics and lift the refusal.
  tank_->internalView = true;
  Frames(1);
  EXPECT_EQ(world_.CurrentCameraType(), T::kGunner);
  EXPECT_FALSE(gunner_->opticsRefused);
}

TEST_F(EntityCameraViewTest, AnEntityCutsByDefaultAndBlendsWhenItCan) {
  // Asked outside, shown through the optics the entity forces.
  tank_->internalView = true;
  tank_->forcesFromOutside = true;
  world_.SwitchCameraTo(tank_.Get(), T::kExternal, false);
  Frames(1);  // begins the cut
  EXPECT_EQ(world_.CurrentCameraType(), T::kGunner);
  // The default cut runs at 1.5 a second: its middle is passed at 0.6,
  // it is done after 0.7 s, and the midpoint is told once.
  Frames(3);
  // Each step adds 0.15. The three steps after the starting frame reach 0.45, short of the middle,
  // and the fourth reaches 0.6.
  EXPECT_EQ(tank_->cuts, 0);
  Frames(1);
  EXPECT_EQ(tank_->cuts, 1);
  Frames(2);
  // Six steps reach 0.9, so the old type is still held as the previous one. The seventh passes 1
  // and the previous type becomes the current one.
  EXPECT_EQ(world_.PreviousCameraType(), T::kExternal);
  Frames(1);
  EXPECT_EQ(world_.PreviousCameraType(), T::kGunner);
  EXPECT_EQ(tank_->cuts, 1);
  EXPECT_TRUE(tank_->progressed.empty()) << "a cut reports no progress";

  // Back out of the optics, blending at 2 a second.
  tank_->forcesFromOutside = false;
  tank_->blends = true;
  tank_->speed = 2.0f;
  Frames(1);  // begins the blend
  EXPECT_EQ(world_.CurrentCameraType(), T::kExternal);
  // The frame that begins a transition adds no progress of its own.
  EXPECT_FLOAT_EQ(world_.CameraTypeBlend(), 0.0f);
  // 0.125 s at 2 a second adds 0.25 a frame. These fractions are exact in a float, so the pair
  // below can be compared with plain equality.
  Frames(2, 0.125f);
  EXPECT_FLOAT_EQ(world_.CameraTypeBlend(), 0.5f);
  ASSERT_EQ(tank_->progressed.size(), 2u);
  EXPECT_EQ(tank_->progressed.back(), (std::pair<const Entity*, float>{gunner_.Get(), 0.5f}));
  Frames(2, 0.125f);
  EXPECT_EQ(world_.PreviousCameraType(), T::kExternal);
}

TEST_F(EntityCameraViewTest, WithoutABrainTheOutsidePreferenceDecidesAtOnce) {
  world_.SwitchCameraTo(tank_.Get(), T::kGunner, false);
  // The brain goes after the switch, so the optics were asked for while it still existed. The
  // inside view is then allowed, which rules out its absence as the reason for the outside view.
  // Here the asked type changes too, where the first test keeps it.
  brain_.Release();
  tank_->internalView = true;
  Frames(1);
  EXPECT_EQ(world_.CameraType(), T::kExternal);
  EXPECT_EQ(world_.CurrentCameraType(), T::kExternal);
  EXPECT_EQ(world_.PreviousCameraType(), T::kExternal);
}

TEST_F(EntityCameraViewTest, AnEntityThatForcesTheOpticsTurnsTheInsideViewIntoThem) {
  struct Case {
    bool forcesFromInside;
    bool forcesFromOutside;
    T switchedTo;
    T asked;
  };
  const Case cases[] = {
      {true, false, T::kInternal, T::kGunner},
      {false, true, T::kInternal, T::kInternal},
      {true, true, T::kExternal, T::kExternal},  // only the inside view is turned
  };
  for (const Case& c : cases) {
    tank_->forcesFromInside = c.forcesFromInside;
    tank_->forcesFromOutside = c.forcesFromOutside;
    // The camera leaves the tank between cases, so each switch below arrives at it anew with that
    // case's flags.
    world_.SwitchCameraTo(nullptr, T::kExternal, false);
    world_.SwitchCameraTo(tank_.Get(), c.switchedTo, false);
    // No frame is run before this check: the switch itself turns the asked type.
    EXPECT_EQ(world_.CameraType(), c.asked) << c.forcesFromInside << c.forcesFromOutside;
  }
}

TEST_F(EntityCameraViewTest, LeavingTheOpticsGoesWhereTheEntityDoesNotForceThemBack) {
  world_.SetPlayerOn(gunner_.Get());
  struct Case {
    bool external;
    bool forcesFromInside;
    bool forcesFromOutside;
    T asked;
    bool externalAfter;
  };
  // The view goes back to the side it was on before the optics, unless the entity forces the
  // optics from that side; then the other side is taken. If both sides force them, as in the last
  // row, the outside is chosen.
  const Case cases[] = {
      {false, false, false, T::kInternal, false},
      {false, true, false, T::kExternal, true},
      {true, false, false, T::kExternal, true},
      {true, false, true, T::kInternal, false},
      {true, true, true, T::kExternal, true},
  };
  for (const Case& c : cases) {
    tank_->forcesFromInside = c.forcesFromInside;
    tank_->forcesFromOutside = c.forcesFromOutside;
    world_.SwitchCameraTo(nullptr, T::kInternal, false);
    world_.SwitchCameraTo(tank_.Get(), c.external ? T::kExternal : T::kInternal, false);
    // The side in use before this call still counts: rows one and three differ only in external
    // and end in different views.
    world_.SetCameraType(T::kGunner);
    world_.LeaveGunnerView(tank_.Get());  // not the player: nothing
    EXPECT_EQ(world_.CameraType(), T::kGunner);
    world_.LeaveGunnerView(gunner_.Get());
    EXPECT_EQ(world_.CameraType(), c.asked) << c.external << c.forcesFromInside << c.forcesFromOutside;
    EXPECT_EQ(world_.CameraExternal(), c.externalAfter);
  }
  // gunner_ is destroyed before world_, so the player is cleared while both still exist.
  world_.SetPlayerOn(nullptr);
}

}  // namespace
}  // namespace entity_camera_view_test
