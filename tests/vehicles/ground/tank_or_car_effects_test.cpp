// The land vehicle's presentation effects: which of a side's sets is
// stepped by what lies under its back wheel, with which values, and what
// the exhausts' smoke takes.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/param_entry.h"
#include "entities/entity_effects_link.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/ground/tank_or_car.h"

namespace {

using ground_test::TankOrCarTest;

struct SteppedEffect {
  std::string set;
  std::vector<float> values;
};

// Effect sets that note each step under the name of their class.
class RecordingEffects final : public EntityEffectsFactory {
 public:
  RecordingEffects() : previous_(InstallEntityEffectsFactory(this)) {}
  ~RecordingEffects() override { InstallEntityEffectsFactory(previous_); }

  std::unique_ptr<EntityEffectsLink> Create(const ParamEntryPtr& effects, int32_t) override {
    return std::make_unique<Set>(*this, effects->GetName().CStr());
  }
  std::vector<SteppedEffect> steps;

 private:
  class Set final : public EntityEffectsLink {
   public:
    Set(RecordingEffects& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    void Simulate(Entity&, float, std::span<const float> values, bool) override {
      owner_.steps.push_back({name_, std::vector<float>(values.begin(), values.end())});
    }

   private:
    RecordingEffects& owner_;
    std::string name_;
  };
  EntityEffectsFactory* previous_;
};

class TankOrCarEffectsTest : public TankOrCarTest {
 protected:
  TankOrCarEffectsTest() {
    EnterModel("data\\land");
    UseConfig(std::string("class CfgVehicles {") + vehicles_test::VehicleBaseClasses() + ground_test::kTankOrCarBase +
              " class Jeep : TankOrCarBase { scope = 2; model = \"data\\land\"; };"
              " class Tracked : Jeep { tracksSpeed = 2; selectionRightOffset = \"body\";"
              "   selectionLeftOffset = \"engine_visual\"; };"
              " class Wheeled : Tracked { tracksSpeed = 0; }; };"
              " class LeftDust {}; class RightDust {}; class LeftWater {}; class RightWater {};");
    jeep_ = MakeLand("Jeep");
  }

  void Drive(float forward) {
    jeep_->SetLandContact(true);
    jeep_->CurrentState().SetModelSpeed(Vector3(0.0f, 0.0f, forward));
  }

  RecordingEffects effects_;
  Ref<TankOrCar> jeep_;
};

// A dry back-left wheel on ground of dust 0.5 at 36 km/h raises dust of
// 0.36 with 2.5; a wading right one sprays, leaning with thrust and turn.
TEST_F(TankOrCarEffectsTest, EachSideStepsItsDustOrSprayByWhatLiesUnderItsBackWheel) {
  ASSERT_TRUE(jeep_);
  Drive(10.0f);
  WheelSurface dry;
  dry.dust = 0.5f;
  dry.trackPoint = Vector3(-1.0f, 0.0f, -1.5f);
  WheelSurface under;
  under.water = 2;
  jeep_->SimulateDustAndSpray(0.05f, dry, under, 0.0f, 0.0f);
  ASSERT_EQ(effects_.steps.size(), 1u) << "nothing rises from a wheel under water";
  EXPECT_EQ(effects_.steps[0].set, "LeftDust");
  ASSERT_EQ(effects_.steps[0].values.size(), 8u);
  EXPECT_FLOAT_EQ(effects_.steps[0].values[0], 0.36f);
  EXPECT_FLOAT_EQ(effects_.steps[0].values[1], 2.5f);
  // Behind the track point by the speed, raised a little.
  EXPECT_FLOAT_EQ(effects_.steps[0].values[2], -1.0f);
  EXPECT_FLOAT_EQ(effects_.steps[0].values[3], 0.15f);
  EXPECT_FLOAT_EQ(effects_.steps[0].values[4], -1.5f + 1.5f - 0.1f);

  // Slowly through water at full throttle turning right: the left side
  // sprays by its speed alone, the right one fully.
  effects_.steps.clear();
  Drive(2.0f);
  WheelSurface wading;
  wading.water = 1;
  jeep_->SimulateDustAndSpray(0.05f, wading, wading, 1.0f, 1.0f);
  ASSERT_EQ(effects_.steps.size(), 2u);
  EXPECT_EQ(effects_.steps[0].set, "LeftWater");
  EXPECT_FLOAT_EQ(effects_.steps[0].values[0], 0.6f);
  EXPECT_FLOAT_EQ(effects_.steps[0].values[1], 0.1f);
  EXPECT_EQ(effects_.steps[1].set, "RightWater");
  EXPECT_FLOAT_EQ(effects_.steps[1].values[0], 1.0f);
}

TEST_F(TankOrCarEffectsTest, NothingRisesOffTheGroundOrBelowTheLeastSpeed) {
  ASSERT_TRUE(jeep_);
  WheelSurface dry;
  dry.dust = 1.0f;
  struct Case {
    const char* name;
    bool onLand;
    float forward;
  };
  // 1.3 m/s is 0.0936 on the measure; 1.4 m/s 0.1008.
  for (const Case& c : {Case{"in the air", false, 10.0f}, Case{"too slow", true, 1.3f}, Case{"reversing", true, -1.4f}}) {
    effects_.steps.clear();
    Drive(c.forward);
    jeep_->SetLandContact(c.onLand);
    jeep_->SimulateDustAndSpray(0.05f, dry, dry, 0.0f, 0.0f);
    EXPECT_EQ(effects_.steps.size(), c.onLand && c.forward < 0.0f ? 2u : 0u) << c.name;
  }
}

// The smoke's intensity grows with damage and a shift, and it leaves along
// the exhaust's direction in the world, added to the vehicle's speed.
TEST_F(TankOrCarEffectsTest, TheExhaustSmokeTakesDamageShiftsAndTheVehiclesSpeed) {
  ASSERT_TRUE(jeep_);
  ExhaustInfo exhaust;
  exhaust.position = Vector3(0.5f, 0.2f, -2.0f);
  exhaust.direction = Vector3(0.0f, 0.0f, -1.0f);
  jeep_->CurrentState().SetSpeed(Vector3(1.0f, 0.0f, 0.0f));
  struct Case {
    float damage;
    bool shifting;
    float intensity;
  };
  for (const Case c : {Case{0.0f, false, 0.1f}, Case{0.5f, false, 0.3f}, Case{0.5f, true, 1.65f}}) {
    jeep_->SetDamageRaw(c.damage);
    const std::array<float, 8> values = jeep_->ExhaustValues(exhaust, c.shifting);
    EXPECT_FLOAT_EQ(values[0], c.intensity) << c.damage << " " << c.shifting;
    EXPECT_FLOAT_EQ(values[1], c.damage);
    EXPECT_FLOAT_EQ(values[2], 0.5f);
    EXPECT_FLOAT_EQ(values[4], -2.0f);
    // A 100 kg model blows at 100 / (16000 / 0.3) of the full 9 m/s.
    EXPECT_FLOAT_EQ(values[5], 1.0f);
    EXPECT_FLOAT_EQ(values[7], -100.0f * 0.3f / 16000.0f * 9.0f);
  }
  // With the engine off, or on a machine without a camera, no smoke.
  jeep_->SimulateExhausts(0.05f);
  EXPECT_TRUE(effects_.steps.empty());
}

// The tracks' textures roll back by tracksSpeed per wheel turn of their
// side, as the drawn state has turned; a speed of 0 writes no offset.
TEST_F(TankOrCarEffectsTest, TheTrackTexturesRollWithTheWheelsUnlessTheirSpeedIsZero) {
  const Ref<TankOrCar> tracked = MakeLand("Tracked");
  const Ref<TankOrCar> wheeled = MakeLand("Wheeled");
  ASSERT_TRUE(tracked && wheeled);
  LODShape* const model = models_.back().Get();
  Shape& level = *model->LevelShape(0);
  int32_t right = -1;
  int32_t left = -1;
  for (int32_t i = 0; i < level.namedSelections.Size(); ++i) {
    NamedSelection& selection = level.namedSelections[i];
    if (selection.Sections().Empty()) selection.ComputeSections(level);
    if (selection.GetName() == InternedString("body")) right = selection.Sections()[0];
    if (selection.GetName() == InternedString("engine_visual")) left = selection.Sections()[0];
  }
  ASSERT_GE(right, 0);
  ASSERT_GE(left, 0);
  ASSERT_NE(right, left);
  auto& drawn = static_cast<TankOrCarVisualState&>(tracked->RenderState());
  drawn.wheelPhaseR = 0.3f;
  drawn.wheelPhaseL = 1.2f;
  AnimationContext context;
  tracked->Animate(context, 0, false, nullptr);
  ASSERT_TRUE(context.uvOffsetsMade);
  EXPECT_TRUE(context.uvOffsets[right].set);
  EXPECT_FLOAT_EQ(context.uvOffsets[right].v, std::fmod(-0.6f, 1.0f));
  EXPECT_FLOAT_EQ(context.uvOffsets[left].v, std::fmod(-2.4f, 1.0f));
  EXPECT_FLOAT_EQ(context.uvOffsets[left].u, 0.0f);

  static_cast<TankOrCarVisualState&>(wheeled->RenderState()).wheelPhaseR = 0.3f;
  AnimationContext still;
  wheeled->Animate(still, 0, false, nullptr);
  EXPECT_FALSE(still.uvOffsetsMade);
}

}  // namespace
