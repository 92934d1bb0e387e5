/*
 * Walks a World's camera through switching, selecting, toggling and being taken over by an effect,
 * then reads back the entity, the type and the calls it caused. The fixture builds the recording
 * seams first, the World on their clock second and the landscape on that World last, so each test
 * starts with an empty history. Tests own their entities through local Refs and hand the World raw
 * pointers. Entities answer the World through virtual calls, which the vehicle and the effect here
 * record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entities/entity_ai_type.h"
#include "tests/world/camera_view_fixture.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/world.h"

namespace vorn::test {
namespace {

using T = WorldCameraType;

// The entity stands unrotated on the x axis, so the distance between two of them is the difference
// of their x values.
Ref<TestEntity> At(float x) {
  Ref<TestEntity> entity(new TestEntity());
  Matrix4 transform;
  transform.SetIdentity();
  transform.position = {x, 0.0f, 0.0f};
  entity->Move(transform);
  return entity;
}

// An effect attached to an object, looking from its inside or not.
class AttachedEffect final : public CameraEffect {
 public:
  AttachedEffect(Object* object, bool inside) : CameraEffect(object), inside_(inside) {}
  int32_t GetType() const override { return kStatic; }
  bool IsInside() const override { return inside_; }
  // Keeping each step's length, not just a count, lets a test tell a step of 0 seconds from a
  // frame's step.
  void Simulate(float deltaT) override { steps.push_back(deltaT); }

  std::vector<float> steps;

 private:
  bool inside_;
};

class WorldCameraTest : public ::testing::Test {
 protected:
  // The log is not cleared within a test, so the result is a running total and expectations
  // compare against the total so far.
  int Switches() const {
    return static_cast<int>(std::count(seams_.log.begin(), seams_.log.end(), std::string("OnCameraSwitched")));
  }

  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  WorldOnLandscape landscape_{world_};
};

TEST_F(WorldCameraTest, SwitchingToTheSameEntityAndTypeOnlyRedistributesAgain) {
  const Ref<TestEntity> soldier = At(0.0f);
  world_.SwitchCameraTo(soldier.Get(), T::kExternal, false);
  EXPECT_EQ(world_.GetCameraOn(), soldier.Get());
  EXPECT_TRUE(world_.CameraExternal());
  EXPECT_EQ(world_.CurrentCameraType(), T::kExternal);
  EXPECT_EQ(world_.CameraLocalPosition(), (Vector3{0.0f, 2.0f, -20.0f}));
  EXPECT_EQ(Switches(), 1);
  // This switch did happen but was asked for with false, so nothing is cut. The later switch to
  // the inside view passes true and does cut.
  EXPECT_FALSE(world_.EyeAccommodationCut());

  world_.SwitchCameraTo(soldier.Get(), T::kExternal, true);
  EXPECT_EQ(Switches(), 1);
  EXPECT_FALSE(world_.EyeAccommodationCut());  // nothing switched, nothing cut
  world_.SwitchCameraTo(soldier.Get(), T::kInternal, true);
  EXPECT_EQ(Switches(), 2);
  EXPECT_FALSE(world_.CameraExternal());
  EXPECT_TRUE(world_.EyeAccommodationCut());
}

// A vehicle under the camera that forces its optics from outside and
// counts the World's word of each newly shown camera type.
class ViewedVehicle final : public EntityAI {
 public:
  explicit ViewedVehicle(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  // Entities see kExternal as 2, so the gunner's view is forced just while the camera is set
  // outside.
  bool ForcesGunnerView(const Entity*, int32_t type) const override { return type == 2 && forcesFromOutside; }
  bool HasInternalView(const ObjectVisualState&, const Entity*) const override { return true; }
  void OnCameraTypeChanged(Entity* unit) override { changedFor.push_back(unit); }

  bool forcesFromOutside = true;
  std::vector<Entity*> changedFor;
};

TEST_F(WorldCameraTest, TheVehicleUnderTheCameraHearsOfEachNewlyShownTypeWithThePlayersPerson) {
  // The hooks are static and would outlast this fixture, so the test puts them back to null at its
  // end.
  DifficultySettings::SetHooks(nullptr, &OutsideViewAllowed);
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<ViewedVehicle> tank(new ViewedVehicle(type.Get()));
  const Ref<TestEntity> player = At(0.0f);
  world_.SetRealPlayer(player.Get());
  const OneBrain brain(tank.Get(), player.Get());
  world_.SwitchCameraTo(tank.Get(), T::kExternal, false);
  // A step of 0 seconds is enough for the forced optics to be selected and reported once.
  world_.SelectCameraType(0.0f);
  ASSERT_EQ(tank->changedFor.size(), 1u) << "the optics begin to show";
  EXPECT_EQ(tank->changedFor[0], player.Get());
  for (int frame = 0; frame < 10; ++frame) world_.SelectCameraType(0.1f);
  EXPECT_EQ(tank->changedFor.size(), 1u) << "the same type carries on";
  tank->forcesFromOutside = false;
  world_.SelectCameraType(0.1f);
  EXPECT_EQ(tank->changedFor.size(), 2u) << "back outside";
  // The World outlives this test's local Refs, so it lets go of the tank and the player before
  // they are released.
  world_.SwitchCameraTo(nullptr, T::kInternal, false);
  world_.SetRealPlayer(nullptr);
  DifficultySettings::SetHooks(nullptr, nullptr);
}

TEST_F(WorldCameraTest, EntitiesSeeTheShownTypesSwitch) {
  world_.SetCameraType(T::kGunner);
  const CameraSwitch shown = CurrentEntityWorld().GetCameraSwitch();
  // Old and new type agree at full progress: a type set directly leaves no transition running.
  EXPECT_EQ(shown.oldType, 1);
  EXPECT_EQ(shown.newType, 1);
  EXPECT_FLOAT_EQ(shown.progress, 1.0f);
  world_.SetCameraType(T::kExternal);
  EXPECT_EQ(CurrentEntityWorld().GetCameraSwitch().newType, 2);
}

TEST_F(WorldCameraTest, OnlyAJumpOfMoreThanFourHundredMetresPreloads) {
  const Ref<TestEntity> start = At(0.0f);
  const Ref<TestEntity> exactly = At(400.0f);
  const Ref<TestEntity> farther = At(801.0f);
  world_.SwitchCameraTo(start.Get(), T::kInternal, false);
  // A reference, so each later expectation reads the current count. The jumps are 400 m, which is
  // not more than the limit, and then 801 - 400 = 401 m, which is.
  const int& preloads = landscape_.view.preloads;
  EXPECT_EQ(preloads, 1);  // from no camera entity at all
  world_.SwitchCameraTo(exactly.Get(), T::kInternal, false);
  EXPECT_EQ(preloads, 1);
  world_.SwitchCameraTo(farther.Get(), T::kInternal, false);
  EXPECT_EQ(preloads, 2);
}

TEST_F(WorldCameraTest, AnEffectTakesTheCameraOverAndFollowsItsObject) {
  const Ref<TestEntity> soldier = At(0.0f);
  const Ref<TestEntity> car = At(5.0f);
  const Ref<TestEntity> wreck = At(5.0f);
  world_.SwitchCameraTo(soldier.Get(), T::kInternal, false);
  EXPECT_EQ(world_.GetInternalCameraObject(), soldier.Get());

  Ref<AttachedEffect> effect(new AttachedEffect(car.Get(), false));
  world_.SetCameraEffect(effect);
  EXPECT_TRUE(world_.PlayerSuspended());
  EXPECT_EQ(world_.GetCameraEntity(), car.Get());
  // The soldier was seen from inside, but the effect now decides, and this one does not look from
  // within its object.
  EXPECT_EQ(world_.GetInternalCameraObject(), nullptr);

  world_.MoveCameraEffect(soldier.Get(), wreck.Get());  // not its object
  EXPECT_EQ(world_.GetCameraEntity(), car.Get());
  world_.MoveCameraEffect(car.Get(), wreck.Get());
  EXPECT_EQ(world_.GetCameraEntity(), wreck.Get());
  // One step of 0 seconds covers the takeover and both moves: the effect is placed anew without
  // time passing for it.
  EXPECT_EQ(effect->steps, std::vector<float>{0.0f});

  // An empty Ref ends the effect, and the camera falls back to the entity switched to before it.
  world_.SetCameraEffect({});
  EXPECT_FALSE(world_.PlayerSuspended());
  EXPECT_EQ(world_.GetCameraEntity(), soldier.Get());
  world_.SwitchCameraTo(soldier.Get(), T::kExternal, false);
  EXPECT_EQ(world_.GetInternalCameraObject(), nullptr);
}

TEST_F(WorldCameraTest, TheFrameStepsTheCameraEffect) {
  Ref<AttachedEffect> effect(new AttachedEffect(nullptr, false));
  world_.SetCameraEffect(effect);
  world_.SimulateCamera(0.25f);
  EXPECT_EQ(effect->steps, std::vector<float>{0.25f});
  // An effect without an object leaves no camera entity, so the inside view's ray meets nothing
  // and returns its full 40.
  EXPECT_EQ(world_.GetCameraEntity(), nullptr);
  EXPECT_FLOAT_EQ(world_.InsideViewRayTest({}, {0.0f, 0.0f, 1.0f}, 0.0f, 40.0f), 40.0f);
}

TEST_F(WorldCameraTest, TheViewKeyCountsTimeOnlyWhereThisIsNoServer) {
  world_.SwitchCameraTo(nullptr, T::kInternal, false);  // the inside view preferred
  ASSERT_FALSE(world_.CameraExternal());
  // With authority the key still changes the type, but the switch is not counted. The same key
  // without authority raises the count to 1.
  seams_.network.authority = true;
  world_.ToggleCameraView();
  EXPECT_EQ(world_.CameraType(), T::kExternal);
  EXPECT_EQ(world_.CameraViewToggleStats().switches, 0);
  seams_.network.authority = false;
  world_.ToggleCameraView();
  EXPECT_EQ(world_.CameraType(), T::kInternal);
  EXPECT_EQ(world_.CameraViewToggleStats().switches, 1);
}

}  // namespace
}  // namespace vorn::test
