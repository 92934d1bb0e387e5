// Hits on the sample's pump, an AI entity with a motor (one fire-geometry
// component of its own) and a pipe that follows the whole damage: by
// position the hit points near the hit take their part, by component the
// component's hit point alone; the whole object takes the share they pass.

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/entity_type_classes.h"
#include "models/shape.h"
#include "objects/object_damage.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/support/source_tree.h"

namespace entities_test {
namespace {

class PumpDamageTest : public TypeModelTest {
 protected:
  void SetUp() override {
    const std::string config = vorn::test::ReadSourceFile("data/sample/source/outpost/config.cpp");
    const std::string model = vorn::test::ReadSourceFile("data/sample/models/pump.json");
    ASSERT_FALSE(config.empty() || model.empty()) << "the sample pump is missing";
    ASSERT_NE(EnterModel("structures\\pump", model.c_str()), nullptr);
    UseConfig(config);
    type_ = dynamic_cast<EntityAIType*>(BoundType("OutpostPump"));
    ASSERT_NE(type_, nullptr);
    motor_ = type_->FindHitPoint("HitMotor");
    pipe_ = type_->FindHitPoint("HitPipe");
    ASSERT_GE(motor_, 0);
    ASSERT_GE(pipe_, 0);
    ASSERT_EQ(type_->GetHitPoint(motor_).Components().Size(), 1);
    motorComponent_ = type_->GetHitPoint(motor_).Components()[0];
    pump_ = new EntityAI(type_->GetShape(), type_, CreationRecord{});
  }

  // The whole object's part of a direct hit of that radius on the pump.
  float DirectWhole(float damage, float radius) const {
    const float t = type_->GetShape()->geometrySphere;
    return (radius / t) * (radius / t) * damage;
  }
  float Entry(const DoDamageResult& result, int32_t index) const {
    return static_cast<size_t>(index) < result.componentDamage.size()
               ? result.componentDamage[static_cast<size_t>(index)]
               : 0.0f;
  }

  EntityAIType* type_ = nullptr;
  Ref<EntityAI> pump_;
  int32_t motor_ = -1;
  int32_t pipe_ = -1;
  int32_t motorComponent_ = -1;
};

TEST_F(PumpDamageTest, HitsSpreadOverTheHitPointsByPositionOrByComponent) {
  const HitPoint& motor = type_->GetHitPoint(motor_);
  const float structural = type_->InvArmorStructural();
  struct Case {
    const char* what;
    Vector3 position;
    float damage;
    float range;
    int32_t component;
    float motorEntry;  // < 0: only that it is above 0
    float pipeEntry;  // < 0: only that it lies above 0 and below the motor's
    float whole;  // < 0: only that it lies above 0 and below the structural part of the damage
  };
  const Case cases[] = {
      // On the motor's points: the motor takes the hit, the pipe 1.6 m
      // away less of it.
      {"position on the motor", {0.7f, 0.4f, 0.0f}, 20.0f, 0.5f, -1, -1.0f, -1.0f, -1.0f},
      // Its component: the motor alone, by its armour.
      {"motor component", {0.7f, 0.4f, 0.0f}, 0.6f, -0.4f, motorComponent_, 0.6f * motor.InvArmor(), 0.0f,
       DirectWhole(0.6f, 0.4f) * motor.PassThrough() * structural},
      // The body's component has no hit point: the whole takes it all.
      {"body component", {0.0f, 0.6f, 0.0f}, 0.6f, -0.4f, 1 - motorComponent_, 0.0f, 0.0f,
       DirectWhole(0.6f, 0.4f) * structural},
  };
  for (const Case& c : cases) {
    DoDamageResult result;
    pump_->DoHit(result, HitContext{c.position, nullptr}, c.damage, c.range, pump_.Get(), c.component);
    if (c.motorEntry < 0.0f) {
      EXPECT_GT(Entry(result, motor_), 0.0f) << c.what;
    } else {
      EXPECT_FLOAT_EQ(Entry(result, motor_), c.motorEntry) << c.what;
    }
    if (c.pipeEntry < 0.0f) {
      EXPECT_GT(Entry(result, pipe_), 0.0f) << c.what;
      EXPECT_LT(Entry(result, pipe_), Entry(result, motor_)) << c.what;
    } else {
      EXPECT_FLOAT_EQ(Entry(result, pipe_), c.pipeEntry) << c.what;
    }
    if (c.whole < 0.0f) {
      EXPECT_GT(result.damage, 0.0f) << c.what;
      EXPECT_LT(result.damage, c.damage * structural) << c.what;
    } else {
      EXPECT_FLOAT_EQ(result.damage, c.whole) << c.what;
    }
  }
}

TEST_F(PumpDamageTest, AppliedHitsReachTheMotorAndThePipeFollowsTheWhole) {
  DoDamageResult result;
  pump_->DoHit(result, HitContext{{0.7f, 0.4f, 0.0f}, nullptr}, 0.6f, -0.4f, pump_.Get(), motorComponent_);
  pump_->ApplyDamageResultNow(result, nullptr, nullptr);
  EXPECT_FLOAT_EQ(pump_->GetHitValue(motor_), result.componentDamage[static_cast<size_t>(motor_)]);
  EXPECT_GT(pump_->GetDamage(), 0.0f);
  EXPECT_GE(pump_->GetHitValue(pipe_), pump_->GetDamage());
}

TEST_F(PumpDamageTest, AHugeHitIsCappedAndNoHitCountsWhileDamageIsNotAllowed) {
  DoDamageResult huge;
  pump_->DoHit(huge, HitContext{{0.0f, 0.6f, 0.0f}, nullptr}, 1e9f, -50.0f, pump_.Get(), 1 - motorComponent_);
  pump_->DoDamage(huge, {0.0f, 0.6f, 0.0f}, 1e9f, -50.0f, nullptr, false);
  EXPECT_FLOAT_EQ(huge.damage, 2000.0f);

  pump_->SetAllowDamage(false);
  DoDamageResult none;
  pump_->DoHit(none, HitContext{{0.7f, 0.4f, 0.0f}, nullptr}, 0.6f, -0.4f, pump_.Get(), motorComponent_);
  pump_->DoDamage(none, {0.7f, 0.4f, 0.0f}, 0.6f, -0.4f, nullptr, false);
  EXPECT_FALSE(none.HasDamage());
}

}  // namespace
}  // namespace entities_test
